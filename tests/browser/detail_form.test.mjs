// A master screen's detail forms (a client's vehicles and revisions, opened
// from the clients screen's options) as a person uses them over the fixtures'
// SQLite database: the main road at a desktop's and a phone's size, an empty
// list's not-found panel in the session's language, and the rights of a
// limited user (a detail table without a permission column of its own takes
// the clients screen's; one with its own column takes that one).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { ADMIN, FIXTURE_USER, startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, closeMessage, configureLayout, enterMainScreen, messageShown, openMenuEntry, screenControl,
  selector,
} from './lib/main_screen.mjs';

const DESKTOP = { width: 1366, height: 768 };
const PHONE = { width: 390, height: 844 };
const V = 'frmCadCLIENTES_VEICULOS';
const R = 'frmCadCLIENTES_REVISOES';

let browsers;
let server;

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('sqlite');
  configureLayout(server, 'menu_type=3\r\n');
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

const sql = (statement) => execFileSync('sqlite3', [server.databaseFile, statement],
  { encoding: 'utf8', timeout: 30_000 }).trim();

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
const inForm = (page, form, name) => selector(page, name, form);
const pressIn = async (page, form, name) => answered(page, async () => clickAsPerson(page, await inForm(page, form, name)));
// Selects the row of `grid` that shows `text` by a click on its first cell.
const selectRow = (page, grid, text) => answered(page, () =>
  clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: text }).locator('td').first()));
const rows = (page, form) => page.evaluate((f) =>
  [...window[f].dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()), form);
const status = (page, form) => page.evaluate((f) => window[f].labState.el.textContent.trim(), form);
const shown = (page, form) => page.waitForFunction((f) => window[f]?.config.shown, form, { timeout: WAIT_MS });
const closed = (page, form) => page.waitForFunction((f) => !window[f]?.config.shown, form, { timeout: WAIT_MS });

async function clientsScreen(t, { user = ADMIN, viewport = DESKTOP } = {}) {
  const page = await enterMainScreen(browsers, t, server, { user, contextOptions: { viewport } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  return page;
}

// Finds client `name` by the quick search and selects its row.
async function selectClient(page, name) {
  await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', name);
  await press(page, 'btnQuickSearch');
  const grid = await control(page, 'dbgSearchCRUD');
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: name }).first()));
}

// The client's detail form `form` from the options menu's `item`.
async function openDetail(page, item, form) {
  await press(page, 'labOptions');
  await answered(page, () => clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: item })));
  await shown(page, form);
  // It slides in from the top of the screen, quickly.
  await page.waitForFunction((f) => Math.abs(window[f].el.getBoundingClientRect().top -
    Math.max(0, (window.innerHeight - window[f].el.offsetHeight) / 2)) < 2, form, { timeout: WAIT_MS });
  assert.match(await page.evaluate((f) => window[f].el.style.transition, form), /top 120ms/);
}

// The search button stands first in the button bar (above New in the
// column, left of it in a phone's row), greyed.
async function searchFirstInBar(page, form, row) {
  const seen = await page.evaluate((f) => {
    const box = (name) => window[f][name].el.getBoundingClientRect();
    const search = box('btnSearch');
    const create = box('btnNewReg');
    return { search: search.toJSON(), create: create.toJSON(), enabled: window[f].btnSearch.config.enabled,
      inForm: search.width > 0 && search.left >= window[f].el.getBoundingClientRect().left };
  }, form);
  const where = JSON.stringify(seen);
  assert.equal(seen.inForm, true, where);
  assert.equal(seen.enabled, false, where);
  if (row) assert.ok(seen.search.right <= seen.create.left && Math.abs(seen.search.top - seen.create.top) < 4, where);
  else assert.ok(seen.search.bottom <= seen.create.top && Math.abs(seen.search.left - seen.create.left) < 4, where);
}

// The warning of a refused action, closed by its button; the superior's
// release box that follows is answered with a wrong password.
async function refused(page, action) {
  await action();
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  const text = await page.evaluate(() => document.querySelector('.swal2-html-container').textContent);
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-popup', { state: 'detached', timeout: WAIT_MS });
  await page.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
  await page.fill((await selector(page, 'ed1', 'frmInputBox')) + '-inputEl', ADMIN.email);
  await page.fill((await selector(page, 'ed2', 'frmInputBox')) + '-inputEl', 'not the password');
  await answered(page, async () => clickAsPerson(page, await selector(page, 'btnOk', 'frmInputBox')));
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-popup', { state: 'detached', timeout: WAIT_MS });
  return text;
}

// The notice that a row was deleted, closed by its button.
async function deletedNotice(page) {
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-popup', { state: 'detached', timeout: WAIT_MS });
}

// The not-found panel is shown inside the form, its label reads `label`,
// and the grid (with its key and action columns) is hidden.
async function emptyList(page, form, label) {
  await page.waitForFunction((f) => window[f].paNotFound_dbgSearchCRUD.el.offsetParent !== null, form,
    { timeout: WAIT_MS });
  const seen = await page.evaluate((f) => {
    const inside = (el) => {
      const box = el.getBoundingClientRect();
      const frame = window[f].el.getBoundingClientRect();
      return box.width > 0 && box.left >= frame.left - 1 && box.right <= frame.right + 1 &&
        box.top >= frame.top - 1 && box.bottom <= frame.bottom + 1 && box.right <= window.innerWidth + 1;
    };
    const labelEl = window[f].labNotFound_dbgSearchCRUD.el;
    return {
      label: labelEl.textContent.trim(),
      labelInside: inside(labelEl),
      // The whole text shows: nothing cut at the label's edge.
      labelWhole: labelEl.scrollWidth <= labelEl.clientWidth + 1,
      panelInside: inside(window[f].paNotFound_dbgSearchCRUD.el),
      gridShown: window[f].dbgSearchCRUD.el.offsetParent !== null,
    };
  }, form);
  assert.deepEqual(seen, { label, labelInside: true, labelWhole: true, panelInside: true, gridShown: false });
}

for (const [size, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
  test(`${size}: a client's vehicles from the clients screen: empty list, new, save, edit, delete, close`, async (t) => {
    const page = await clientsScreen(t, { viewport });
    await selectClient(page, 'MARIA EXEMPLO');
    await openDetail(page, 'Veículos', V);
    await emptyList(page, V, 'Pesquisa Não Encontrada');
    await searchFirstInBar(page, V, size === 'phone');
    await page.screenshot({ path: `/tmp/detail-empty-${viewport.width}.png` });

    // New: the car chosen in its lookup, the plate typed.
    await pressIn(page, V, 'btnNewReg');
    assert.match(await status(page, V), /cadastro/);
    const plate = (await inForm(page, V, 'edPLACA')) + '-inputEl';
    await clickAsPerson(page, plate);
    await page.keyboard.type('MAR1A08', { delay: 10 });
    await pressIn(page, V, 'btnLkpcarros');
    await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
      window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, null,
    { timeout: WAIT_MS });
    const lookup = await selector(page, 'dbgSearchCRUDLookUpLite', 'frmLookUp_Lite');
    await answered(page, () =>
      clickAsPerson(page, page.locator(`${lookup} tr.ov-dbgrid-row`, { hasText: 'HATCH EXEMPLO 1.6' }).first()));
    await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
    await page.screenshot({ path: `/tmp/detail-new-${viewport.width}.png` });
    await pressIn(page, V, 'btnSaveReg');
    await page.waitForFunction((f) => window[f].dbgSearchCRUD.el.textContent.includes('MAR1A08'), V, { timeout: WAIT_MS });
    assert.equal(sql("select codicli, codicarro from clientes_veiculos where placa = 'MAR1A08'"), '8|2');

    // Edit: the plate changed.
    const grid = await inForm(page, V, 'dbgSearchCRUD');
    await selectRow(page, grid, 'MAR1A08');
    await pressIn(page, V, 'btnEditReg');
    assert.match(await status(page, V), /edição/);
    await page.fill(plate, '');
    await clickAsPerson(page, plate);
    await page.keyboard.type('MAR2B08', { delay: 10 });
    await pressIn(page, V, 'btnSaveReg');
    await page.waitForFunction((f) => window[f].dbgSearchCRUD.el.textContent.includes('MAR2B08'), V, { timeout: WAIT_MS });
    assert.equal(sql("select placa from clientes_veiculos where codicli = 8"), 'MAR2B08');
    await page.screenshot({ path: `/tmp/detail-list-${viewport.width}.png` });
    // Each row's own buttons lie inside the screen.
    const right = await page.locator(`${grid} tr.ov-dbgrid-row button.fa-trash-alt`).first()
      .evaluate((b) => b.getBoundingClientRect().right);
    assert.ok(right <= viewport.width, `the row's delete button ends at ${right}`);

    // Delete: the question answered; the list is empty again.
    await selectRow(page, grid, 'MAR2B08');
    await pressIn(page, V, 'btnDeleteReg');
    await messageShown(page);
    await answered(page, async () => clickAsPerson(page, await selector(page, 'btnOk', 'frmMessage')));
    await deletedNotice(page);
    await emptyList(page, V, 'Pesquisa Não Encontrada');
    assert.equal(sql('select count(*) from clientes_veiculos where codicli = 8'), '0');

    // Esc while editing is refused; the exit slides the form away.
    await pressIn(page, V, 'btnNewReg');
    await clickAsPerson(page, plate);
    await answered(page, () => page.keyboard.press('Escape'));
    await messageShown(page);
    await closeMessage(page);
    assert.equal(await page.evaluate((f) => window[f].config.shown, V), true);
    await pressIn(page, V, 'btnCancelReg');
    await pressIn(page, V, 'labExit');
    await closed(page, V);
  });
}

test('an English session names its empty detail list "No records found"', async (t) => {
  // The language cookie the log-in screen's combo writes: the session starts in English.
  const english = {
    storageState: {
      cookies: [{ name: '_languageORVENTAPLISTO', value: 'en_US', domain: '127.0.0.1', path: '/', expires: -1,
        httpOnly: false, secure: false, sameSite: 'Lax' }],
      origins: [],
    },
  };
  const page = await enterMainScreen(browsers, t, server,
    { user: FIXTURE_USER, contextOptions: { viewport: DESKTOP, ...english } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await selectClient(page, 'COMÉRCIO EXEMPLO ALFA');
  await openDetail(page, 'Veículos', V);
  await emptyList(page, V, 'No records found');
  await page.screenshot({ path: '/tmp/detail-empty-english-1366.png' });
});

test('a user refused insert and delete on clients may only edit a client\'s vehicles', async (t) => {
  const page = await clientsScreen(t, { user: FIXTURE_USER });
  await selectClient(page, 'FULANO DE TAL');
  await openDetail(page, 'Veículos', V);
  assert.equal((await rows(page, V)).length, 2);
  const grid = await inForm(page, V, 'dbgSearchCRUD');
  await selectRow(page, grid, 'EXE1A01');

  assert.match(await refused(page, () => pressIn(page, V, 'btnDeleteReg')), /^Você não tem acesso A EXCLUSÃO DE /);
  assert.equal(sql('select count(*) from clientes_veiculos where codicli = 2'), '2');
  assert.match(await refused(page, () => pressIn(page, V, 'btnNewReg')), /^Você não tem acesso A CADASTRO DE CLIENTES /);
  assert.doesNotMatch(await status(page, V), /cadastro/);

  await pressIn(page, V, 'btnEditReg');
  await page.waitForFunction((f) => /edição/.test(window[f].labState.el.textContent), V, { timeout: WAIT_MS });
  await pressIn(page, V, 'btnCancelReg');
  await pressIn(page, V, 'labExit');
  await closed(page, V);
});

test('a user whose revisions right grants edit and delete but not insert: Edit edits, New is refused', async (t) => {
  const page = await clientsScreen(t, { user: FIXTURE_USER });
  await selectClient(page, 'FULANO DE TAL');
  await openDetail(page, 'Revisões', R);
  const grid = await inForm(page, R, 'dbgSearchCRUD');
  await selectRow(page, grid, '20000');

  await pressIn(page, R, 'btnEditReg');
  assert.match(await status(page, R), /edição/);
  await pressIn(page, R, 'btnCancelReg');

  assert.match(await refused(page, () => pressIn(page, R, 'btnNewReg')), /^Você não tem acesso A CADASTRO DE CLIENTES /);
  assert.doesNotMatch(await status(page, R), /cadastro/);

  // The revisions' own column grants the delete the clients' column refuses.
  await selectRow(page, grid, '20000');
  await pressIn(page, R, 'btnDeleteReg');
  await messageShown(page);
  await answered(page, async () => clickAsPerson(page, await selector(page, 'btnOk', 'frmMessage')));
  await deletedNotice(page);
  await page.waitForFunction((f) => !window[f].dbgSearchCRUD.el.textContent.includes('20000'), R, { timeout: WAIT_MS });
  assert.equal(sql('select count(*) from clientes_revisoes where codicli = 2 and km_revisao = 20000'), '0');
});
