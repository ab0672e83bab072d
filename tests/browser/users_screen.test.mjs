// The users screen of the product as the administrator uses it, over a
// SQLite database with the seed: a renamed user needs a password again and
// then logs in with it; a switch turned off is stored and enforced for that
// user; the employee and the group link are looked up; a JPEG named .png is
// refused as a photo and nothing is stored; the master flag reads alike in
// English and Portuguese sessions.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from './lib/timed-test.mjs';
import { openLoopbackPage } from './lib/harness.mjs';
import { loginScreenReady } from './lib/login-page.mjs';
import {
  WAIT_MS, answered, click, closeMessage, focusedName, inLanguage, layoutSettled, messageShown, messageText,
  openMenuEntry, productOverFixtures, screenControl, selector, watchedMainScreen,
} from './lib/main_screen.mjs';
import { md5 } from './lib/launcher_host.mjs';
import { checked, editUser, flipSwitch, showTab } from './lib/users_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const product = productOverFixtures();

const sql = (query) => execFileSync('sqlite3', ['-separator', '|', product.server.databaseFile, query], { encoding: 'utf8' })
  .split('\n').filter((line) => line !== '');
const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';
const gridText = (page) => page.evaluate(() => window.MainForm.dbgSearchCRUD.el.textContent);

// The users screen of `user` (the seeded master unless told), whose menu
// entry is `menu` in the session's language.
async function usersScreen(t, contextOptions = {}, { user, menu = 'Usuários' } = {}) {
  const page = await watchedMainScreen(product, t, { user, contextOptions });
  await openMenuEntry(page, menu);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('ANA EXEMPLO'), null,
    { timeout: WAIT_MS });
  return page;
}

async function save(page) {
  await answered(page, () => click(page, 'btnSaveReg'));
}

// Logs in a user of a single company, who enters it at once.
async function logIn(t, email, password) {
  const page = await openLoopbackPage(product.browsers, t, product.server.url + '/');
  await loginScreenReady(page);
  await page.fill((await selector(page, 'edUserName', 'frmLogin')) + '-inputEl', email);
  await page.fill((await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', password);
  await click(page, 'btnLog_In', 'frmLogin');
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  return page;
}

test('a renamed user is asked for a password again and logs in with it', async (t) => {
  const page = await usersScreen(t);
  await editUser(page, 'ANA EXEMPLO');
  await page.fill(await inputOf(page, 'edLogin'), 'ANA EXEMPLO SILVA');
  await save(page);
  await messageShown(page);
  assert.match(await messageText(page), /O nome do usuário foi alterado/);
  await closeMessage(page);
  assert.deepEqual(sql("select nome from usuarios where codigo = 2"), ['ANA EXEMPLO']);

  await page.fill(await inputOf(page, 'edNewPassword'), 'Ana#2026');
  await save(page);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.textContent.includes('ANA EXEMPLO SILVA'),
    null, { timeout: WAIT_MS });
  const ana = await logIn(t, 'ana@example.com', 'Ana#2026');
  assert.match(await ana.evaluate(() => window.MainForm.labUser.el.textContent), /ANA EXEMPLO SILVA/i);
});

test('switches turned off are stored and enforced for the user', async (t) => {
  const page = await usersScreen(t);
  await editUser(page, 'BRUNO MODELO');
  await page.fill(await inputOf(page, 'edNewPassword'), 'Bruno#2026');
  await flipSwitch(page, 'edswt_clientes03');
  await flipSwitch(page, 'edswt_usuarios03');
  await save(page);
  await page.waitForFunction(() => window.MainForm.pgBaseCadControl.el.querySelector('.ov-tab-active') === null ||
    window.MainForm.dbgSearchCRUD.el.offsetParent !== null, null, { timeout: WAIT_MS });
  assert.deepEqual(sql('select count(*) from usuarios_restricoes where codiuser = 3'), ['1']);

  // Opened again, the switches show what was stored.
  await editUser(page, 'BRUNO MODELO');
  assert.equal(await checked(page, 'edswt_clientes03'), false);
  assert.equal(await checked(page, 'edswt_clientes02'), true);
  await answered(page, () => click(page, 'btnCancelReg'));

  // The user himself may open the users screen but not change a user.
  const bruno = await logIn(t, 'bruno@example.com', 'Bruno#2026');
  await openMenuEntry(bruno, 'Usuários');
  await bruno.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('ANA'), null,
    { timeout: WAIT_MS });
  const grid = await selector(bruno, 'dbgSearchCRUD');
  await answered(bruno, () => clickAsPerson(bruno, bruno.locator(`${grid} tr.ov-dbgrid-row`).first()));
  await click(bruno, 'btnEditReg');
  await bruno.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  assert.match(await bruno.textContent('.swal2-html-container'), /Você não tem acesso A ALTERAÇÃO DE/);
});

const inputValue = async (page, name) => page.inputValue(await inputOf(page, name));
const popupRows = (page) => page.evaluate(() => [...window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el
  .querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()));

// Opens the popup of the lookup search button `button` and chooses the row
// naming `name`; gives the rows the popup offered.
async function chooseInPopup(page, button, name) {
  await answered(page, async () => clickAsPerson(page, await screenControl(page, button)));
  await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
    window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelector('tr.ov-dbgrid-row'), null, { timeout: WAIT_MS });
  const offered = await popupRows(page);
  const grid = '#' + (await page.evaluate(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.config.jsName)) + '_id';
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: name }).first()));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  return offered;
}

// Links the user named `name` as the group; gives the names offered.
async function linkGroup(page, name) {
  await showTab(page, 'pgComplementData', /^Permissões$/);
  return chooseInPopup(page, 'btnLkpusuarios', name);
}

test('the employee and the group link are looked up by name, never offering the user itself', async (t) => {
  const page = await usersScreen(t);
  await editUser(page, 'DIEGO AMOSTRA');
  // The seed's users have no password yet: Save asks for one.
  await page.fill(await inputOf(page, 'edNewPassword'), 'Diego#2026');
  assert.equal(await inputValue(page, 'edLkpFUNCIONARIOS'), 'DIEGO AMOSTRA');
  const employees = await chooseInPopup(page, 'btnLkpfuncionarios', 'CARLA TESTE');
  for (const name of ['ANA EXEMPLO', 'BRUNO MODELO', 'CARLA TESTE'])
    assert.ok(employees.some((r) => r.includes(name)), employees.join(' / '));
  assert.equal(await inputValue(page, 'edLkpFUNCIONARIOS'), 'CARLA TESTE');
  // (The rename test may have given user 2 a longer name.)
  assert.match(await inputValue(page, 'edLkpUSUARIOS'), /^ANA EXEMPLO/);
  const offered = await linkGroup(page, 'BRUNO MODELO');
  assert.ok(offered.some((r) => r.includes('ADMINISTRADOR')), offered.join(' / '));
  assert.ok(!offered.some((r) => r.includes('DIEGO')), offered.join(' / '));
  assert.equal(await inputValue(page, 'edLkpUSUARIOS'), 'BRUNO MODELO');
  await save(page);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.offsetParent !== null, null, { timeout: WAIT_MS });
  assert.deepEqual(sql('select codifunc, id_grupo from usuarios where codigo = 5'), ['3|3']);

  // A new user starts with every switch off; linked to a user without
  // stored rights (who may do everything) the switches show those rights.
  await answered(page, () => click(page, 'btnNewReg'));
  assert.equal(await checked(page, 'edswt_clientes03'), false);
  await linkGroup(page, 'ANA EXEMPLO');
  assert.equal(await checked(page, 'edswt_clientes03'), true);
  await answered(page, () => click(page, 'btnCancelReg'));
});

test('the permission list by keys: each head a stop that Enter opens and closes, Tab reaches its switches, Space turns one', async (t) => {
  const page = await usersScreen(t);
  await editUser(page, 'CARLA TESTE');
  await page.fill(await inputOf(page, 'edNewPassword'), 'Carla#2026');
  await showTab(page, 'pgComplementData', /^Permissões$/);
  await showTab(page, 'UniPageControl1', /^Lista de Permissões$/);
  await layoutSettled(page);
  await page.locator(`${await selector(page, 'UniPageControl1')} .ov-tab`, { hasText: /^Lista de Permissões$/ }).focus();
  const press = async (key) => {
    await answered(page, () => page.keyboard.press(key));
    await layoutSettled(page);
    return focusedName(page);
  };
  const heads = ['01', '02', '03', '04', '05'].map((n) => `lb_ovcollapse_${n}`);
  // Folded, an option shows its head alone: Tab goes from head to head.
  const walked = [];
  for (const _ of heads) walked.push(await press('Tab'));
  assert.deepEqual(walked, heads);
  assert.equal(await press('Shift+Tab'), heads[3]);

  // Enter opens the fourth option (Clientes): Tab reaches its switches.
  await press('Enter');
  const was = await checked(page, 'edswt_clientes03');
  for (const n of ['01', '02', '03']) assert.equal(await press('Tab'), `edswt_clientes${n}`);
  assert.equal(await press(' '), 'edswt_clientes03', 'the switch keeps the focus as it turns');
  assert.equal(await checked(page, 'edswt_clientes03'), !was);
  for (const n of ['02', '01']) assert.equal(await press('Shift+Tab'), `edswt_clientes${n}`);
  assert.equal(await press('Shift+Tab'), heads[3]);
  // Enter again folds it: its switches are out of the road again.
  await press('Enter');
  assert.equal(await press('Tab'), heads[4]);

  await save(page);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.offsetParent !== null, null, { timeout: WAIT_MS });
  await editUser(page, 'CARLA TESTE');
  assert.equal(await checked(page, 'edswt_clientes03'), !was, 'what Space turned is stored');
  await answered(page, () => click(page, 'btnCancelReg'));
});

// Saved by keys, a new user is followed by the question whether to make
// another: answered No by Escape, the focus goes to the list the screen
// goes back to, not nowhere.
test('a new user saved by keys, "Deseja fazer um novo cadastro ?" answered by Escape leaves the focus in the list', async (t) => {
  const page = await usersScreen(t);
  await answered(page, () => click(page, 'btnNewReg'));
  await page.fill(await inputOf(page, 'edLogin'), 'NOVA PESSOA');
  await page.fill(await inputOf(page, 'edEmail'), 'nova.pessoa@example.com');
  await page.fill(await inputOf(page, 'edNewPassword'), 'Nova#2026');
  await page.locator(await selector(page, 'btnSaveReg')).focus();
  await answered(page, () => page.keyboard.press('Enter'));
  await messageShown(page);
  assert.match(await messageText(page), /Deseja fazer um novo cadastro \?/);
  await answered(page, () => page.keyboard.press('Escape'));
  await page.waitForFunction(() => !window.ov.posting && !window.ov.focusPending, null, { timeout: WAIT_MS });
  assert.equal(await focusedName(page), 'dbgSearchCRUD');
  assert.deepEqual(sql("select nome from usuarios where email = 'nova.pessoa@example.com'"), ['NOVA PESSOA']);
});

test('on a phone the photo upload and the permission buttons lie within the screen', async (t) => {
  const width = 390;
  const page = await usersScreen(t, { viewport: { width, height: 844 } });
  await editUser(page, 'CARLA TESTE');
  const within = async (name) => {
    const box = await page.locator(await selector(page, name)).boundingBox();
    assert.ok(box && box.x >= 0 && box.x + box.width <= width, `${name} at ${JSON.stringify(box)}`);
  };
  await within('btnLoadImg');
  await showTab(page, 'pgComplementData', /^Permissões$/);
  await page.locator(await selector(page, 'btnUncheck')).waitFor({ state: 'visible', timeout: WAIT_MS });
  for (const name of ['btnUncheck', 'btnTotal', 'btnBasic', 'btnMaster', 'dbgCompanies']) await within(name);
  // A click lands on the last button, as a person's would.
  await answered(page, async () => clickAsPerson(page, page.locator(await selector(page, 'btnMaster'))));
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
});

test('a JPEG named .png is refused as a photo and nothing is stored', async (t) => {
  const page = await usersScreen(t);
  await editUser(page, 'CARLA TESTE');
  const upload = await selector(page, 'uniFileUp');
  const input = `${upload}-inputEl`;
  await answered(page, () => click(page, 'btnLoadImg'));
  await page.waitForSelector(input, { state: 'visible', timeout: WAIT_MS });
  assert.equal(await page.getAttribute(input, 'accept'), 'image/png,.png');
  const jpeg = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0]),
    Buffer.alloc(400, 7), Buffer.from([0xff, 0xd9])]);
  await page.setInputFiles(input, { name: 'foto.png', mimeType: 'image/png', buffer: jpeg });
  await clickAsPerson(page, `${upload}-window .ov-upload-send`);
  await messageShown(page);
  assert.match(await messageText(page), /PNG/);
  await closeMessage(page);
  // The folder holds the seed users' pictures, copied at start; no upload.
  const photos = join(product.server.home, 'uploads', 'usuarios');
  assert.deepEqual((existsSync(photos) ? readdirSync(photos) : []).filter((f) => !/^avatar_\d+\.png$/.test(f)), []);
  assert.deepEqual(sql('select avatar from usuarios where codigo = 4'), ['avatar_4.png']);
});

// The master flag reads alike in every language: the seeded master sets
// another user's password in either, and a master he makes in one language
// sets another user's password in the other.
for (const [language, other, made, target] of [
  ['en_US', 'pt_BR', { name: 'CARLA TESTE', email: 'carla@example.com', code: 4 }, { name: 'DIEGO AMOSTRA', code: 5 }],
  ['pt_BR', 'en_US', { name: 'DIEGO AMOSTRA', email: 'diego@example.com', code: 5 }, { name: 'CARLA TESTE', code: 4 }],
]) {
  test(`${language}: the master sets another user's password and makes a master who is one in ${other}`, async (t) => {
    const menu = { en_US: 'Users', pt_BR: 'Usuários' };
    const stored = (code) => sql(`select master, senha from usuarios where codigo = ${code}`);
    const page = await usersScreen(t, inLanguage(language), { menu: menu[language] });
    await editUser(page, made.name);
    const password = `Mestre#${language}`;
    await page.fill(await inputOf(page, 'edNewPassword'), password);
    await showTab(page, 'pgComplementData', /^Permissões$/);
    // MASTER USER pressed by keys, its alert closed by Enter: the focus is
    // back on the button as the alert starts fading, and Shift+Tab and Tab
    // meanwhile walk the screen, not the fading alert (nor throw in its keys).
    await page.locator(await selector(page, 'btnMaster')).focus();
    await answered(page, () => page.keyboard.press('Enter'));
    await page.locator('.swal2-container .swal2-confirm').waitFor({ state: 'visible', timeout: WAIT_MS });
    await page.keyboard.press('Enter');
    assert.equal(await focusedName(page), 'btnMaster');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focusedName(page), 'btnMaster');
    await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
    await save(page);
    assert.deepEqual(stored(made.code), [`S|${md5(made.name + password)}`]);

    const master = await usersScreen(t, inLanguage(other), { user: { email: made.email, password }, menu: menu[other] });
    await editUser(master, target.name);
    await master.fill(await inputOf(master, 'edNewPassword'), `Outra#${other}`);
    await save(master);
    assert.equal(await master.locator('.swal2-popup').count(), 0, 'no refusal');
    assert.equal(stored(target.code)[0].split('|')[1], md5(target.name + `Outra#${other}`));
  });
}

// (Last: the other tests expect user 2 without stored rights.)
test('a client switch turned off for user 2 refuses that user the Edit of the clients screen', async (t) => {
  const page = await usersScreen(t);
  await editUser(page, 'ANA EXEMPLO');
  await page.fill(await inputOf(page, 'edNewPassword'), 'Ana#2026');
  await flipSwitch(page, 'edswt_clientes03');
  await save(page);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.offsetParent !== null, null, { timeout: WAIT_MS });

  const ana = await logIn(t, 'ana@example.com', 'Ana#2026');
  await openMenuEntry(ana, 'Clientes');
  // The clients screen lists nothing until a search.
  await ana.fill((await screenControl(ana, 'edQuickSearch')) + '-inputEl', 'FULANO');
  await answered(ana, async () => clickAsPerson(ana, await screenControl(ana, 'btnQuickSearch')));
  const grid = await screenControl(ana, 'dbgSearchCRUD');
  await answered(ana, () => clickAsPerson(ana, ana.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'FULANO DE TAL' }).first()));
  await clickAsPerson(ana, await screenControl(ana, 'labEdit'));
  await ana.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  assert.match(await ana.textContent('.swal2-html-container'), /Você não tem acesso A ALTERAÇÃO DE/);
  // Still browsing: no field took the edit state.
  assert.equal(await ana.evaluate(async (s) => document.querySelector(s).offsetParent !== null, grid), true);
});
