// The form launcher seen from a browser: the core test application shows a
// stand-in main screen (tests/coreapp/LauncherHostForm) with a tree menu and
// a page control, logged in as the seed's administrator over a SQLite
// database; its options open a record screen over the holidays table,
// an unregistered screen, the update link and a master option.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, root, startApp } from './lib/harness.mjs';

const FORM = 'frmLauncherHost';
const ADMIN_PASSWORD = 'launcher-admin';
let app;
let browser;

const md5 = (text) => createHash('md5').update(text, 'latin1').digest('hex').toUpperCase();

// Each new session reads the configuration file: the layout lines given here.
function configure(layout = '') {
  writeFileSync(app.configFile,
    '[App]\r\nlanguage=pt_BR\r\n[DataBase]\r\ndbms=SQLITE\r\ndbname=launcher.db\r\n' +
    `[Server]\r\nadmin_password_md5=${md5(ADMIN_PASSWORD)}\r\n[Layout]\r\n${layout}`);
}

before(async () => {
  app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmLauncherHost' } });
  const sql = readFileSync(join(root, 'db', 'sqlite', 'schema.sql'), 'utf8') +
    readFileSync(join(root, 'db', 'sqlite', 'seed.sql'), 'utf8');
  execFileSync('sqlite3', [join(app.home, 'launcher.db')], { input: sql });
  browser = await launchBrowserContexts();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

async function openHost(t, layout) {
  configure(layout);
  const context = await browser.newContext();
  t.after(() => context.close());
  await context.addInitScript(() => {
    window.__opened = [];
    window.open = (url, target) => { window.__opened.push([url, target]); return null; };
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].pgGeneral && document.querySelector('.ov-tree-row'), FORM);
  return page;
}

// The main page control's tabs.
const tabs = (page) => page.evaluate((f) =>
  [...window[f].pgGeneral.el.querySelectorAll(':scope > .ov-tabbar > .ov-tab')].filter((t) => !t.hidden).map((t) => ({
    caption: t.textContent.replace('\u00d7', '').trim(),
    active: t.classList.contains('ov-tab-active'),
  })), FORM);

// Clicks a leaf, then waits for a ping sent after it: the session handles
// its events in order, so the click has been handled by then.
async function clickOption(page, caption) {
  await page.click(`.ov-tree-row:has-text("${caption}")`);
  await ping(page);
}

async function ping(page) {
  const before = await page.evaluate((f) => window[f].labPing.el.textContent, FORM);
  await page.click(await selector(page, 'btnPing'));
  await page.waitForFunction(([f, b]) => window[f].labPing.el.textContent !== b, [FORM, before]);
}

const selector = async (page, name, form = FORM) =>
  '#' + (await page.evaluate(([f, n]) => window[f][n].config.jsName, [form, name])) + '_id';

// The message form of errors and warnings (shown once a user is logged in).
const messageShown = (page) => page.waitForFunction(() => window.frmMessage && window.frmMessage.config.shown &&
  !window.frmMessage.el.classList.contains('ov-unshown'));
const messageText = (page) => page.evaluate(() => window.frmMessage.memoMensagem.el.textContent);
async function closeMessage(page) {
  await page.click(await selector(page, 'btnOk', 'frmMessage'));
  await page.waitForFunction(() => !window.frmMessage);
}

test('a leaf opens its record screen once: title, grid, buttons and a hidden record tab bar', async (t) => {
  const page = await openHost(t);
  await clickOption(page, 'Feriados');
  await page.waitForFunction((f) => window[f].dbgSearchCRUD &&
    window[f].dbgSearchCRUD.el.textContent.includes('TIRADENTES'), FORM);
  await clickOption(page, 'Feriados');
  assert.deepEqual(await tabs(page), [
    { caption: 'DashBoard', active: false },
    { caption: 'Feriados', active: true },
  ]);

  const screen = await page.evaluate((f) => {
    const w = window[f];
    const enabled = (n) => w[n].config.enabled !== false && !w[n].el.classList.contains('ov-disabled');
    const frame = w.dbgSearchCRUD.el.closest('.ov-pagecontrol');
    return {
      title: w.labTitleForm.el.textContent,
      buttons: ['btnNewReg', 'btnEditReg', 'btnDeleteReg', 'btnSaveReg', 'btnCancelReg'].map(enabled),
      recordTabBar: frame.querySelector(':scope > .ov-tabbar').hidden,
      hiddenEdits: Object.keys(w).filter((k) => k.startsWith('ed_')),
      drawnEdits: document.querySelectorAll('[id^="ed_"]').length,
    };
  }, FORM);
  assert.deepEqual(screen, {
    title: 'feriados',
    buttons: [true, true, true, false, false],
    recordTabBar: true,
    hiddenEdits: [],
    drawnEdits: 0,
  });
});

test('the sixth screen besides the dashboard is refused with the limit', async (t) => {
  const page = await openHost(t, 'tabs_max_open=5\r\n');
  for (const caption of ['Feriados', 'Tela 2', 'Tela 3', 'Tela 4', 'Tela 5']) await clickOption(page, caption);
  assert.equal((await tabs(page)).length, 6);
  await page.click('.ov-tree-row:has-text("Tela 6")');
  await page.waitForSelector('.swal2-popup.swal2-show');
  const text = await page.evaluate(() => document.querySelector('.swal2-html-container').textContent);
  assert.match(text, /^Max\. de Abas\( 5 \) abertas/);
  assert.equal((await tabs(page)).length, 6);
});

test('with tabs off the screen before closes', async (t) => {
  const page = await openHost(t, 'tabs_off=ON\r\n');
  await clickOption(page, 'Feriados');
  await clickOption(page, 'Tela 2');
  assert.deepEqual((await tabs(page)).map((x) => x.caption), ['DashBoard', 'Tela 2']);
});

test('an unregistered class is named; the update entry opens a window and no tab', async (t) => {
  const page = await openHost(t);
  await page.click('.ov-tree-row:has-text("Sem Tela")');
  await messageShown(page);
  assert.match(await messageText(page), /Unregistered ClassTFRMTESTENAOEXISTE/);
  await closeMessage(page);

  const update = await page.evaluate(() => [...document.querySelectorAll('.ov-tree-row')]
    .map((r) => r.textContent.trim()).find((x) => /atualiz|update/i.test(x)));
  assert.ok(update, 'the update entry is in the menu');
  await clickOption(page, update);
  assert.deepEqual(await page.evaluate(() => window.__opened),
    [['https://update.orventaplisto.example/', '_blank']]);
  assert.deepEqual((await tabs(page)).map((x) => x.caption), ['DashBoard']);
});

test('a master entry asks for the administrator password; a wrong one opens nothing', async (t) => {
  const page = await openHost(t);
  const ask = async (password) => {
    await page.click('.ov-tree-row:has-text("Mestre")');
    await page.waitForFunction(() => window.frmInputBox && window.frmInputBox.config.shown);
    assert.equal(await page.evaluate(() => window.frmInputBox.labTitleForm.el.textContent), 'Admin Access');
    await page.fill((await selector(page, 'ed1', 'frmInputBox')) + '-inputEl', password);
    await page.click(await selector(page, 'btnOk', 'frmInputBox'));
    await page.waitForFunction(() => !window.frmInputBox);
  };

  await ask('wrong');
  await messageShown(page);
  assert.match(await messageText(page), /Senha inválida/);
  assert.deepEqual((await tabs(page)).map((x) => x.caption), ['DashBoard']);
  await closeMessage(page);

  await ask(ADMIN_PASSWORD);
  await page.waitForFunction((f) => window[f].pgGeneral.config.tabs.length === 2, FORM);
  assert.deepEqual((await tabs(page)).map((x) => x.caption), ['DashBoard', 'Mestre']);
});
