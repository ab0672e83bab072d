// Record screens on the product's main screen after a real log-in, over a
// SQLite database with the fixtures: the delete button in a grid row, a refused delete with the superior's
// release, the check box and switches of the holidays record, and closing
// every tab while one screen is editing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { ADMIN, FIXTURE_USER, startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, click, configureLayout, enterMainScreen, messageShown, openMenuEntry, selector,
} from './lib/main_screen.mjs';

let server;
let browsers;

const sql = (query) => execFileSync('sqlite3', [server.databaseFile, query], { encoding: 'utf8', timeout: 10_000 })
  .split('\n').filter((line) => line !== '');

before(async () => {
  server = await startServerWithFixtures('sqlite');
  configureLayout(server, 'menu_type=3\r\n');
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

async function mainScreen(t, user = ADMIN) {
  const page = await enterMainScreen(browsers, t, server,
    { user, contextOptions: { viewport: { width: 1360, height: 800 } } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  return page;
}

// The rows of the grid on show: several screens' grids share their names.
const gridRows = (page) => page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row');
const rowTexts = (page) => gridRows(page).allTextContents();
// A row's button of the grid action column, by the button's target.
const rowButton = (row, target) => row.locator(`button[name^="ov-actbtn-${target}"]`);

// Opens a menu entry's record screen and waits for its grid rows (a grid
// whose only column is the hidden key shows its rows empty).
async function openScreen(page, caption) {
  await openMenuEntry(page, caption);
  await page.locator('.ov-DBGrid tr.ov-dbgrid-row').first().waitFor({ state: 'attached', timeout: WAIT_MS });
}
const stateText = (page) => page.evaluate(() => window.MainForm.labState.el.textContent.trim());
const waitState = (page, pattern) => page.waitForFunction((p) =>
  new RegExp(p).test(window.MainForm.labState.el.textContent), pattern.source, { timeout: WAIT_MS });

// The message form: a question's Yes is its Ok button.
async function answer(page, button) {
  await messageShown(page);
  await click(page, button, 'frmMessage');
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
}

// The text of the sweet alert on show, closed afterwards.
async function alertText(page) {
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  const text = await page.evaluate(() => document.querySelector('.swal2-html-container').textContent);
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-popup', { state: 'detached', timeout: WAIT_MS });
  return text;
}

test('the delete button of row 3 asks first: No keeps the row, Yes removes that row only', async (t) => {
  const page = await mainScreen(t);
  await openScreen(page, 'Feriados');
  const rows = gridRows(page);
  const before = await rowTexts(page);
  const count = Number(sql('select count(*) from feriados')[0]);
  assert.equal(before.length, count);
  // Listed by description, as the screen orders it.
  const third = Number(sql('select codigo from feriados order by descricao')[2]);
  const [thirdName] = sql(`select descricao from feriados where codigo = ${third}`);
  assert.ok(before[2].includes(thirdName), before[2]);

  // Row 1 is the selected one. The click reaches the button alone, not its
  // row, so the browser selects nothing: the server makes the button's row
  // the current one.
  const clickDelete = async () => {
    await clickAsPerson(page, rows.nth(0).locator('td').nth(1));
    const button = rowButton(rows.nth(2), 'btnDeleteReg');
    await button.evaluate((b) => b.addEventListener('click', (e) => e.stopPropagation()));
    await clickAsPerson(page, button);
  };
  await clickDelete();
  await answer(page, 'btnNo');
  assert.deepEqual(await rowTexts(page), before);
  assert.equal(Number(sql('select count(*) from feriados')[0]), count);

  await clickDelete();
  await answer(page, 'btnOk');
  await page.waitForFunction((n) => window.MainForm.dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row').length === n,
    count - 1, { timeout: WAIT_MS });
  assert.deepEqual(sql(`select codigo from feriados where codigo = ${third}`), []);
  assert.equal(Number(sql('select count(*) from feriados')[0]), count - 1);
  assert.deepEqual(await rowTexts(page), before.filter((_, i) => i !== 2));
});

test('a user who may not delete employees is refused; the superior\'s password releases the delete', async (t) => {
  sql("insert into funcionarios (codigo, codiemp, nome, ativo, vendedor, tipo) values (60, 1, 'EVA AVULSA', 'S', 'N', 'E')");
  const employees = Number(sql('select count(*) from funcionarios')[0]);
  const page = await mainScreen(t, FIXTURE_USER);
  await openScreen(page, 'Funcionários');
  await answered(page, () => clickAsPerson(page, gridRows(page).filter({ hasText: 'EVA AVULSA' }).locator('td').first()));

  // Asks for the superior: a wrong password, then the administrator's.
  const release = async (email, password) => {
    await click(page, 'btnDeleteReg');
    assert.equal(await alertText(page), 'Você não tem acesso A EXCLUSÃO DE FUNCIONÁRIOS !');
    await page.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => window.frmInputBox.labTitleForm.el.textContent), 'Permissão Superior');
    await page.fill((await selector(page, 'ed1', 'frmInputBox')) + '-inputEl', email);
    await page.fill((await selector(page, 'ed2', 'frmInputBox')) + '-inputEl', password);
    await click(page, 'btnOk', 'frmInputBox');
  };
  await release(ADMIN.email, 'wrong');
  assert.match(await alertText(page), /^Você não tem acesso /);
  assert.deepEqual(sql('select nome from funcionarios where codigo = 60'), ['EVA AVULSA']);

  await release(ADMIN.email, ADMIN.password);
  await answer(page, 'btnOk');
  await page.waitForFunction(() => !window.MainForm.dbgSearchCRUD.el.textContent.includes('EVA AVULSA'),
    null, { timeout: WAIT_MS });
  assert.deepEqual(sql('select nome from funcionarios where codigo = 60'), []);
  assert.equal(Number(sql('select count(*) from funcionarios')[0]), employees - 1);
  await page.waitForFunction(() => !window.frmInputBox, null, { timeout: WAIT_MS });
});

test('the check box writes S and N only while editing; a switch posted for codigo writes its own field', async (t) => {
  const page = await mainScreen(t);
  await openScreen(page, 'Feriados');
  const code = 1;
  const record = () => sql(`select codigo, facultativo, municipal from feriados where codigo = ${code}`)[0];
  const checkbox = (name) => page.evaluate((n) => {
    const input = window.MainForm[n].el.querySelector('input');
    return { checked: input.checked, disabled: input.disabled };
  }, name);
  const toggle = async (name) => {
    const before = await checkbox(name);
    // The box a person sees is its label's, drawn over the hidden input.
    await clickAsPerson(page, `${await selector(page, name)} label`);
    await page.waitForFunction(([n, b]) => window.MainForm[n].el.querySelector('input').checked !== b,
      [name, before.checked], { timeout: WAIT_MS });
  };
  // Posts to the main screen's event frame as the widget's own script does.
  const post = (event, params) => answered(page, () => page.evaluate(([e, p]) =>
    window.ajaxRequest(window.MainForm.htmlFrame, e, p), [event, params]));
  // The screen's name as its widgets post it.
  const screenName = await page.evaluate(() =>
    /'form=([^']+)'/.exec(window.MainForm.labFacultativo.el.querySelector('input').getAttribute('onclick'))[1]);
  const edit = async () => {
    const [name] = sql(`select descricao from feriados where codigo = ${code}`);
    await clickAsPerson(page, rowButton(gridRows(page).filter({ hasText: name }), 'btnEditReg'));
    await waitState(page, /edi/i);
  };
  const save = async () => {
    const editing = await stateText(page);
    await click(page, 'btnSaveReg');
    await page.waitForFunction((s) => window.MainForm.labState.el.textContent.trim() !== s, editing,
      { timeout: WAIT_MS });
  };
  assert.equal(record(), `${code}|N|N`);

  // Browsing: the widget is disabled and a post writes nothing.
  await edit();
  await save();
  assert.equal((await checkbox('labFacultativo')).disabled, true);
  await post('bschk', ['bschk=0', 'chk=labFacultativo', 'field=facultativo', 'query=sqlMaster', `form=${screenName}`]);
  await edit();
  await save();
  assert.equal(record(), `${code}|N|N`);

  await edit();
  assert.equal((await checkbox('labFacultativo')).disabled, false);
  await toggle('labFacultativo');
  await save();
  assert.equal(record(), `${code}|S|N`);
  await edit();
  await toggle('labFacultativo');
  // Names codigo; the switch writes the field it is bound to.
  await post('bsswt', ['bsswt=0', 'swt=labMunicipal', 'field=codigo', 'query=sqlMaster', `form=${screenName}`]);
  await save();
  assert.equal(record(), `${code}|N|S`);
  assert.equal(Number(sql('select count(*) from feriados where codigo = 1')[0]), 1);
});

test('closing all tabs closes the screens that are not editing', async (t) => {
  const page = await mainScreen(t);
  for (const caption of ['Cidades', 'Estados', 'Feriados']) await openScreen(page, caption);
  const captions = () => page.evaluate(() =>
    [...window.MainForm.pgGeneral.el.querySelectorAll(':scope > .ov-tabbar > .ov-tab')].filter((x) => !x.hidden)
      .map((x) => x.textContent.replace('\u00d7', '').trim()));
  assert.deepEqual((await captions()).slice(1), ['Cidades', 'Estados', 'Feriados']);
  // The active screen, the last opened, edits its first row.
  await clickAsPerson(page, rowButton(gridRows(page).first(), 'btnEditReg'));
  await waitState(page, /edi/i);

  await clickAsPerson(page, `${await selector(page, 'bsTabs_Main')} button[id$="_closeAllTabs"]`);
  await alertText(page);
  await page.waitForFunction(() => window.MainForm.pgGeneral.el.querySelectorAll(':scope > .ov-tabbar > .ov-tab:not([hidden])').length === 2,
    null, { timeout: WAIT_MS });
  assert.deepEqual((await captions()).slice(1), ['Feriados']);
});
