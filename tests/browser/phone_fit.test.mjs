// Every record screen of the product's menu on a phone held upright (390 by
// 844): its list and a new record keep each shown control inside the screen's
// width (a title bar's icons, a block's edits and labels, a grid's empty
// panel), and the record bar's buttons of the moment can be tapped (none lies
// under another control).
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import {
  WAIT_MS, answered, openMenuEntry, productOverFixtures, screenControl, settle, watchedMainScreen,
} from './lib/main_screen.mjs';

const product = productOverFixtures();
const PHONE = { width: 390, height: 844 };
const SCREENS = ['Estados', 'Cidades', 'Feriados', 'Tabela alfanumérica', 'Exemplo PK Composta', 'Empresas',
  'Funcionários', 'Clientes', 'Fornecedores', 'Grupos', 'Marcas', 'Produtos', 'Compras', 'Movimento de Caixa',
  'Recibos'];

// Shown controls whose box ends past the page's right edge, by name; what a
// box scrolling sideways holds (a wide grid's columns) may run past it.
const pastTheEdge = (page) => page.evaluate(() => {
  const width = document.documentElement.clientWidth;
  const names = new Map();
  for (const key of Object.keys(window)) {
    try {
      if (window[key]?.config?.name && window[key].el) names.set(window[key].el, window[key].config.name);
    } catch {
      // a frame of another origin
    }
  }
  const scrollsSideways = (el) => {
    for (let a = el.parentElement; a; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (/auto|scroll/.test(style.overflowX) && a.scrollWidth > a.clientWidth + 1) return true;
    }
    return false;
  };
  return [...document.querySelectorAll('.ov-ctl')].filter((el) => {
    if (!el.offsetParent) return false;
    const box = el.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && box.right > width + 1 && !scrollsSideways(el);
  }).map((el) => `${names.get(el) ?? el.id} ${Math.round(el.getBoundingClientRect().left)}..` +
    `${Math.round(el.getBoundingClientRect().right)}`);
});

// The record bar's buttons `names` that a tap at their centre would not reach;
// a bar the layout folds away (0 wide, its icons in the title) has none.
const outOfReach = (page, names) => page.evaluate((list) => {
  const frame = window.MainForm.pgGeneral.el;
  const find = (n) => Object.values(window).find((c) => {
    try {
      return c?.config?.name === n && c.el && frame.contains(c.el);
    } catch {
      return false;
    }
  });
  const bar = find('paBaseButtons')?.el.getBoundingClientRect();
  if (!bar || bar.width === 0 || bar.height === 0) return [];
  return list.filter((n) => {
    const control = find(n);
    // (A layout that moves a button's work elsewhere, into the grid's rows
    // say, sizes the button to nothing.)
    if (!control || !control.el.offsetParent || !control.config.width) return false;
    const el = control.el;
    const box = el.getBoundingClientRect();
    // A group the layout folds to nothing shows none of its buttons.
    for (let a = el.parentElement; a; a = a.parentElement) {
      const clip = a.getBoundingClientRect();
      if (getComputedStyle(a).overflow !== 'visible' && (clip.width === 0 || clip.height === 0)) return false;
    }
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return !hit || !el.contains(hit);
  });
}, names);

for (const caption of SCREENS) {
  test(`${caption} fits a phone held upright, listing and with a new record`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: { viewport: PHONE } });
    await openMenuEntry(page, caption);
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    assert.deepEqual(await pastTheEdge(page), [], 'the list');
    assert.deepEqual(await outOfReach(page, ['btnSearch', 'btnNewReg', 'btnEditReg', 'btnDeleteReg']), [],
      'the browsing buttons');

    // A new record: from the title's icon where the layout puts one there.
    const icon = await screenControl(page, 'labNew');
    const shownIcon = icon && await page.locator(icon).isVisible();
    await answered(page, async () => clickAsPerson(page, shownIcon ? icon : await screenControl(page, 'btnNewReg')));
    assert.deepEqual(await pastTheEdge(page), [], 'the new record');
    assert.deepEqual(await outOfReach(page, ['btnSaveReg', 'btnCancelReg']), [], 'the editing buttons');
  });
}

// The toolbar a screen puts in its title bar (the cities') on a desktop: each
// button stands whole beside the others, a disabled one (Save while browsing)
// with its caption uncut.
test('a title-bar toolbar on a desktop shows every button whole', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  await openMenuEntry(page, 'Cidades');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  assert.deepEqual(await outOfReach(page, ['btnSearch', 'btnNewReg', 'btnEditReg', 'btnDeleteReg', 'btnOptions']), []);
  for (const name of ['btnSaveReg', 'btnCancelReg']) {
    const [needed, shown] = await page.locator(await screenControl(page, name)).evaluate((el) => [el.scrollWidth, el.clientWidth]);
    assert.ok(needed <= shown, `${name}: ${needed} > ${shown}`);
  }
});

// Screens beside the record screens, on a phone held upright and on a
// desktop: the race's track, the modal client form's two columns, the block
// demonstration's edits (wide enough to read and type into) and the users
// screen's notice stay inside the screen, the notice's text whole.
for (const [size, viewport] of [['390x844', PHONE], ['1366x768', { width: 1366, height: 768 }]]) {
  test(`at ${size} the race, the client form demonstrations and the users screen's notice fit`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: { viewport } });
    const shown = (name) => page.waitForFunction((n) => Object.keys(window).some((k) => {
      try { return window[k]?.config?.name === n && window[k].el.offsetParent !== null; } catch { return false; }
    }), name, { timeout: WAIT_MS });
    const shot = (name) => page.screenshot({ path: join(tmpdir(), `fit-${name}-${size}.png`) });

    await openMenuEntry(page, 'OV Racing');
    await shown('imgPista');
    assert.deepEqual(await pastTheEdge(page), [], 'the race');

    await openMenuEntry(page, 'OV Blocks');
    await shown('edNome');
    await shot('blocks');
    assert.deepEqual(await pastTheEdge(page), [], 'the blocks');
    // (That leaves out what scrolls sideways: the tabs must not.)
    const tabs = await page.locator(await screenControl(page, 'pgBlocks')).boundingBox();
    assert.ok(tabs.x >= 0 && tabs.x + tabs.width <= viewport.width + 1, JSON.stringify(tabs));
    // Each edit of the first tab takes most of its block, inside the tabs;
    // a tap on one and keys typed land in it.
    const edits = ['edCodigo', 'edDtCad', 'edDtNasc', 'edCpfCnpj', 'edTipoPessoa', 'edInscMunicipal', 'edNome',
      'edFantasia', 'edCep'];
    for (const name of edits) {
      const box = await page.locator(await screenControl(page, name)).boundingBox();
      assert.ok(box.width >= 120 && box.height >= 40 && box.x + box.width <= tabs.x + tabs.width,
        `${name}: ${JSON.stringify(box)}`);
    }
    const nome = `${await screenControl(page, 'edNome')}-inputEl`;
    await clickAsPerson(page, nome);
    await page.keyboard.type('ANA DE TAL');
    assert.equal(await page.locator(nome).inputValue(), 'ANA DE TAL');

    await openMenuEntry(page, 'Form ( open MODAL )');
    await page.waitForFunction(() => window.frmDEMOWithFormMODAL?.config?.shown, null, { timeout: WAIT_MS });
    await shot('modal');
    assert.deepEqual(await pastTheEdge(page), [], 'the modal form');
    // Its edits stay inside the window and beside each other.
    const overlaps = await page.evaluate(() => {
      const form = window.frmDEMOWithFormMODAL;
      const edge = form.el.getBoundingClientRect();
      const boxes = Object.values(form).filter((c) => c?.config?.name?.startsWith('ed') && c.el)
        .map((c) => [c.config.name, c.el.getBoundingClientRect()]);
      const faults = boxes.filter(([, b]) => b.right > edge.right + 1).map(([n]) => `${n} past the window`);
      for (const [n, a] of boxes) {
        for (const [m, b] of boxes) {
          if (n < m && a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1)
            faults.push(`${n} over ${m}`);
        }
      }
      return faults;
    });
    assert.deepEqual(overlaps, []);
    await answered(page, async () => clickAsPerson(page, '#' + await page.evaluate(() =>
      window.frmDEMOWithFormMODAL.btnCloseForm.config.jsName) + '_id'));
    // (Only the demonstrations' greeting may follow.)
    for (const text of await settle(page)) assert.match(text, /Do More\. Better and Fast!/);

    // The notice is on the record tab: a user is opened for editing.
    await openMenuEntry(page, 'Usuários');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('ANA EXEMPLO'), null,
      { timeout: WAIT_MS });
    await answered(page, async () =>
      clickAsPerson(page, page.locator(`${await screenControl(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`,
        { hasText: 'ANA EXEMPLO' }).first()));
    await answered(page, async () => clickAsPerson(page, await screenControl(page, 'btnEditReg')));
    await shown('labAlert');
    const notice = page.locator(await screenControl(page, 'labAlert'));
    await notice.scrollIntoViewIfNeeded();
    await shot('users-notice');
    const [needed, height] = await notice.evaluate((el) =>
      [Math.ceil((el.querySelector('.alert') ?? el).getBoundingClientRect().height), el.clientHeight]);
    assert.ok(needed > 100 && needed <= height + 1, `the notice needs ${needed} px and shows ${height}`);
  });
}
