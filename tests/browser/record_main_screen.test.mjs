// Record screens on the product's main screen after a real log-in, over a
// SQLite database with the fixtures: refused searches say why and keep the grid, two
// sessions that save a new supplier at once both keep theirs, and the
// suppliers screen validates its name and stamps its audit columns.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import {
  WAIT_MS, answered, click, closeMessage, enterMainScreen, messageShown, messageText, openRecordScreen, productOverFixtures,
  screenControl, selector, watchedMainScreen,
} from './lib/main_screen.mjs';

const product = productOverFixtures('sqlite');

const sql = (query) => execFileSync('sqlite3', ['-separator', '|', product.server.databaseFile, query],
  { encoding: 'utf8' }).split('\n').filter((line) => line !== '');

const mainScreen = (t) => watchedMainScreen(product, t);

const gridText = (page) => page.evaluate(() => window.MainForm.dbgSearchCRUD.el.textContent);
const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';

test('a search the field cannot take is refused with its reason and the grid stays', async (t) => {
  const page = await mainScreen(t);
  await openRecordScreen(page, 'Funcionários', 'ANA EXEMPLO');
  const listed = await gridText(page);
  for (const [field, operator, typed, reason] of [
    ['CÓDIGO', 'Contém', 'abc', 'Conteúdo da pesquisa deve ser númerico(a).'],
    ['NOME', 'Maior que', 'ANA', 'OPERADOR não permitido para esse tipo de campo.'],
  ]) {
    // The filter panel slides in (and each search slides it out again).
    await clickAsPerson(page, await screenControl(page, 'btnSearch'));
    await page.waitForFunction(() => {
      const panel = window.MainForm.paSearchFilters.el;
      return panel.getBoundingClientRect().left >= 0 && panel.offsetWidth > 0 && !window.gsap.isTweening(panel);
    }, null, { timeout: WAIT_MS });
    await page.selectOption(await inputOf(page, 'cbxSearchCRUDField1'), { label: field });
    await page.selectOption(await inputOf(page, 'cbxSearchCRUDOpt1'), { label: operator });
    await page.fill(await inputOf(page, 'edSearchCRUD1'), typed);
    await click(page, 'btnSearchCRUD');
    await messageShown(page);
    assert.ok((await messageText(page)).includes(reason), `${field} ${operator} ${typed}: ${reason}`);
    await closeMessage(page);
    assert.equal(await gridText(page), listed);
  }
});

// New on the suppliers screen, the name typed; gives the key New showed.
async function newSupplier(page, name) {
  await answered(page, () => click(page, 'btnNewReg'));
  await page.fill(await inputOf(page, 'edNOME'), name);
  return page.inputValue(await inputOf(page, 'edCODIGO'));
}

test('two sessions that save a new supplier at once both keep it, under different keys', async (t) => {
  const pages = await Promise.all([mainScreen(t), mainScreen(t)]);
  for (const page of pages) await openRecordScreen(page, 'Fornecedores', 'FORNECEDOR EXEMPLO ALFA');
  const names = ['FORNECEDOR DA SESSAO A', 'FORNECEDOR DA SESSAO B'];
  const offered = [];
  for (const [i, page] of pages.entries()) offered.push(await newSupplier(page, names[i]));
  // Neither has its key yet: both take the next one as they save.
  assert.deepEqual(offered, ['-1', '-1']);

  await Promise.all(pages.map((page) => answered(page, () => click(page, 'btnSaveReg'))));
  const saved = sql(`select codigo, nome from fornecedores where nome like 'FORNECEDOR DA SESSAO %' order by nome`);
  assert.equal(saved.length, 2, saved.join('\n'));
  const keys = saved.map((row) => row.split('|')[0]);
  assert.notEqual(keys[0], keys[1]);
  for (const [i, page] of pages.entries())
    await page.waitForFunction((n) => window.MainForm.dbgSearchCRUD.el.textContent.includes(n), names[i],
      { timeout: WAIT_MS });
});

test('the suppliers screen refuses a blank name and stamps the audit columns on save', async (t) => {
  const page = await mainScreen(t);
  await openRecordScreen(page, 'Fornecedores', 'FORNECEDOR EXEMPLO ALFA');
  const stored = sql('select count(*) from fornecedores');
  await newSupplier(page, '');
  await answered(page, () => click(page, 'btnSaveReg'));
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  assert.match(await page.textContent('.swal2-html-container'), /\[Nome\]/);
  assert.deepEqual(sql('select count(*) from fornecedores'), stored);
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });

  const before = Date.now();
  await page.fill(await inputOf(page, 'edNOME'), 'FORNECEDOR AUDITADO');
  await answered(page, () => click(page, 'btnSaveReg'));
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.textContent.includes('FORNECEDOR AUDITADO'), null,
    { timeout: WAIT_MS });
  const [row] = sql(`select codigo, date_update, date_access, hour_access from fornecedores
    where nome = 'FORNECEDOR AUDITADO'`);
  assert.ok(row, 'the supplier is stored');
  const [code, update, access, hour] = row.split('|');
  assert.match(code, /^\d+$/);
  // The server's clock is this machine's: the stamps are of this save.
  const day = (ms) => new Date(ms - new Date(ms).getTimezoneOffset() * 60_000).toISOString().slice(0, 10);
  assert.ok([day(before), day(Date.now())].includes(access), `date_access ${access}`);
  assert.ok(update.startsWith(access), `date_update ${update}`);
  assert.match(hour, /^\d\d:\d\d:\d\d/);
});

// The title bar's exit icon, title and state text side by side at a desktop
// width and on a phone held either way (upright the state text is hidden).
test('the title bar keeps the state text clear of the exit icon and inside the bar', async (t) => {
  for (const viewport of [{ width: 1360, height: 768 }, { width: 844, height: 390 }, { width: 390, height: 844 }]) {
    const page = await enterMainScreen(product.browsers, t, product.server, { contextOptions: { viewport } });
    t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
    await openRecordScreen(page, 'Feriados', 'TIRADENTES');
    const boxes = await page.evaluate(() => {
      const box = (name) => {
        const key = Object.keys(window).find((k) => window[k]?.config?.name === name && window[k].el &&
          window.MainForm.pgGeneral.el.contains(window[k].el));
        const r = window[key].el.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, shown: r.width > 0 && r.height > 0 };
      };
      return Object.fromEntries(['paBaseTopTitle', 'labExit', 'labTitleForm', 'labState'].map((n) => [n, box(n)]));
    });
    const { paBaseTopTitle: bar, labExit: exit, labTitleForm: title, labState: state } = boxes;
    const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    const at = `${viewport.width}x${viewport.height}: ${JSON.stringify(boxes)}`;
    assert.ok(exit.shown && title.shown, at);
    assert.ok(apart(exit, title), at);
    assert.equal(state.shown, viewport.width > viewport.height, at);
    if (!state.shown) continue;
    assert.ok(apart(state, exit) && apart(state, title), at);
    assert.ok(state.left >= bar.left && state.right <= bar.right, at);
  }
});
