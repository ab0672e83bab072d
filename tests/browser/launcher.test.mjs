// The form launcher seen from a browser. On the product's main screen, after
// a real log-in with the fixtures (lib/main_screen.mjs), with the product's
// record screens (holidays, cities, the basic tables): tab re-use, the tab limit, one tab at a time, a link
// entry and the record screen as it opens. The shipped menu has no master
// entry and no entry without its screen, so the administrator password of
// master entries and an unregistered class are seen on the core test
// application's stand-in main screen (tests/coreapp/LauncherHostForm) over a
// SQLite database.
import assert from 'node:assert/strict';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { md5, startLauncherHost } from './lib/launcher_host.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, answered, click, closeMessage, configureLayout, enterMainScreen, messageShown, messageText, openMenuEntry,
  selector, tabsOf } from './lib/main_screen.mjs';

let browsers;
before(async () => {
  browsers = await launchBrowserContexts();
});
after(async () => {
  await browsers?.close();
});

describe('the main screen opens its menu entries', () => {
  let server;
  before(async () => {
    server = await startServerWithFixtures('firebird');
  });
  after(async () => {
    await server?.stop();
    server?.cleanup();
  });

  // The main screen with the docked menu, whose entries close it: each
  // click that launches something hides it, and the menu button brings it back.
  async function mainScreen(t, layout = '') {
    configureLayout(server, 'menu_type=3\r\n' + layout);
    const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport: { width: 1360, height: 800 } } });
    t.after(() => {
      assert.deepEqual(page.responses.filter((r) => r.status() >= 400).map((r) => `${r.status()} ${r.url()}`), [],
        'no failed requests');
      assert.deepEqual(page.errors, [], 'no script errors');
    });
    // Windows the page opens are only noted.
    await page.evaluate(() => {
      window.__opened = [];
      window.open = (url, target) => { window.__opened.push([url, target]); return null; };
    });
    return page;
  }

  const openEntry = openMenuEntry;

  const tabs = (page) => tabsOf(page, 'MainForm');
  const captions = async (page) => (await tabs(page)).map((x) => x.caption);

  test('an entry opens its record screen once; closing the tab lets it open again', async (t) => {
    const page = await mainScreen(t);
    await openEntry(page, 'Feriados');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('TIRADENTES'),
      null, { timeout: WAIT_MS });
    await openEntry(page, 'Feriados');
    assert.deepEqual((await tabs(page)).map((x) => x.active), [false, true]);
    assert.deepEqual((await captions(page)).slice(1), ['Feriados']);

    const screen = await page.evaluate(() => {
      const w = window.MainForm;
      const enabled = (n) => w[n].config.enabled !== false && !w[n].el.classList.contains('ov-disabled');
      const frame = w.dbgSearchCRUD.el.closest('.ov-pagecontrol');
      return {
        title: w.labTitleForm.el.textContent,
        buttons: ['btnNewReg', 'btnEditReg', 'btnDeleteReg', 'btnSaveReg', 'btnCancelReg'].map(enabled),
        recordTabBar: frame.querySelector(':scope > .ov-tabbar').hidden,
        hiddenEdits: Object.keys(w).filter((k) => k.startsWith('ed_')),
        drawnEdits: document.querySelectorAll('[id^="ed_"]').length,
        // The router's frame stays the main screen's own.
        eventFrame: !w.htmlFrame.el.closest('.ov-tabsheet, [role=tabpanel]') &&
          !w.pgGeneral.el.contains(w.htmlFrame.el),
      };
    });
    assert.deepEqual(screen, {
      title: 'feriados',
      buttons: [true, true, true, false, false],
      recordTabBar: true,
      hiddenEdits: [],
      drawnEdits: 0,
      eventFrame: true,
    });

    // The pill bar mirrors the tabs; the active pill's cross closes the tab,
    // and the entry's link to it goes with the tab.
    const pills = () => page.evaluate(() =>
      [...window.MainForm.bsTabs_Main.el.querySelectorAll('button')].map((b) => b.textContent.trim()).filter(Boolean));
    await page.waitForFunction(() => window.MainForm.bsTabs_Main.el.querySelectorAll('button .fa-times').length === 1,
      null, { timeout: WAIT_MS });
    assert.deepEqual(await pills(), ['Feriados']);
    await answered(page, async () =>
      clickAsPerson(page, `${await selector(page, 'bsTabs_Main')} button .fa-times`));
    assert.equal((await tabs(page)).length, 1);
    assert.deepEqual(await pills(), []);
    assert.ok(await page.evaluate(() => window.MainForm.htmlFrame?.el.isConnected), 'the main screen keeps its event frame');
    await openEntry(page, 'Feriados');
    assert.deepEqual((await captions(page)).slice(1), ['Feriados']);
  });

  test('the sixth screen besides the dashboard is refused with the limit', async (t) => {
    const page = await mainScreen(t, 'tabs_max_open=5\r\n');
    for (const caption of ['Feriados', 'Cidades', 'Estados', 'Grupos', 'Marcas']) await openEntry(page, caption);
    assert.deepEqual((await captions(page)).slice(1), ['Feriados', 'Cidades', 'Estados', 'Grupos', 'Marcas']);
    await openEntry(page, 'Produtos', false);
    await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
    const text = await page.evaluate(() => document.querySelector('.swal2-html-container').textContent);
    assert.match(text, /^Max\. de Abas\( 5 \) abertas/);
    assert.equal((await tabs(page)).length, 6);
  });

  // The limit counts tabs: the update entry (a browser window) and the modal
  // form demonstration open none, so they still open.
  test('at the limit the entries that open no tab still open', async (t) => {
    const page = await mainScreen(t, 'tabs_max_open=2\r\n');
    for (const caption of ['Feriados', 'Cidades']) await openEntry(page, caption);
    await openEntry(page, 'Estados', false);
    await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
    assert.match(await page.evaluate(() => document.querySelector('.swal2-html-container').textContent),
      /^Max\. de Abas\( 2 \) abertas/);
    await answered(page, () => clickAsPerson(page, '.swal2-confirm'));

    await openEntry(page, /atualiza/);
    assert.deepEqual(await page.evaluate(() => window.__opened),
      [['https://orventaplisto.example/atualizacoes', '_blank']]);
    await openEntry(page, 'Form ( open MODAL )');
    await page.waitForFunction(() => window.frmDEMOWithFormMODAL?.config?.shown, null, { timeout: WAIT_MS });
    assert.equal(await page.locator('.swal2-container').count(), 0);
    assert.deepEqual((await captions(page)).slice(1), ['Feriados', 'Cidades']);
  });

  // A tab without its close cross is closed by "close all" as every other
  // tab but the dashboard.
  test('close all closes the forms demonstration opened without its close button', async (t) => {
    const page = await mainScreen(t);
    await openEntry(page, 'Feriados');
    await openEntry(page, 'Forms( close btn off )');
    const greeting = page.locator('.swal2-popup.swal2-show', { hasText: 'Do More. Better and Fast!' });
    await greeting.waitFor({ timeout: WAIT_MS });
    await answered(page, () => clickAsPerson(page, '.swal2-confirm'));
    assert.deepEqual((await captions(page)).slice(1), ['Feriados', 'Forms( Close Btn Off )']);
    const bar = await selector(page, 'bsTabs_Main');
    // The active pill, the forms demonstration's, offers no close cross.
    assert.equal(await page.locator(`${bar} button .fa-times`).count(), 0);

    await answered(page, () => clickAsPerson(page, `${bar} button[id$="_closeAllTabs"]`));
    assert.equal((await tabs(page)).length, 1);
  });

  test('with tabs off the screen before closes', async (t) => {
    const page = await mainScreen(t, 'tabs_off=ON\r\n');
    await openEntry(page, 'Feriados');
    await openEntry(page, 'Cidades');
    assert.deepEqual((await captions(page)).slice(1), ['Cidades']);
  });

  test('the update entry opens a window and no tab', async (t) => {
    const page = await mainScreen(t);
    await openEntry(page, /atualiza/);
    assert.deepEqual(await page.evaluate(() => window.__opened),
      [['https://orventaplisto.example/atualizacoes', '_blank']]);
    assert.equal((await tabs(page)).length, 1);
  });
});

describe('the stand-in main screen: a master entry and an entry without its screen', () => {
  const FORM = 'frmLauncherHost';
  const ADMIN_PASSWORD = 'launcher-admin';
  let app;
  before(async () => {
    app = await startLauncherHost('launcher.db', { config: `[Server]\r\nadmin_password_md5=${md5(ADMIN_PASSWORD)}\r\n` });
  });
  after(async () => {
    await app?.stop();
  });

  // The stand-in's page (of `host`), checked for script errors at the end.
  async function hostPage(t, host = app) {
    const context = await browsers.newContext();
    t.after(() => context.close());
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    t.after(() => assert.deepEqual(errors, [], 'no script errors'));
    await page.goto(host.url + '/');
    return page;
  }

  const menuShown = (page) => page.waitForFunction((f) => window[f] && window[f].pgGeneral &&
    document.querySelector('.ov-tree-row'), FORM, { timeout: WAIT_MS });
  // Clicks the master entry and types `password` into the box it asks with.
  async function askMaster(page, password) {
    await clickAsPerson(page, '.ov-tree-row:has-text("Mestre")');
    await page.waitForFunction(() => window.frmInputBox && window.frmInputBox.config.shown, null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => window.frmInputBox.labTitleForm.el.textContent), 'Admin Access');
    await clickAsPerson(page, (await selector(page, 'ed1', 'frmInputBox')) + '-inputEl');
    await page.keyboard.type(password);
    await click(page, 'btnOk', 'frmInputBox');
    await page.waitForFunction(() => !window.frmInputBox, null, { timeout: WAIT_MS });
  }

  test('asks for the administrator password; a wrong one opens nothing', async (t) => {
    const page = await hostPage(t);
    await menuShown(page);
    const captions = async () => (await tabsOf(page, FORM)).map((x) => x.caption);
    const ask = (password) => askMaster(page, password);

    await ask('wrong');
    await messageShown(page);
    assert.match(await messageText(page), /Senha inválida/);
    assert.deepEqual(await captions(), ['DashBoard']);
    await closeMessage(page);

    await ask(ADMIN_PASSWORD);
    await page.waitForFunction((f) => window[f].pgGeneral.config.tabs.length === 2, FORM, { timeout: WAIT_MS });
    assert.deepEqual(await captions(), ['DashBoard', 'Mestre']);
  });

  // The box spends the administrator password's budget: a stand-in of its
  // own, whose budget is whole.
  test('wrong passwords at a master entry spend the administrator password\'s budget; each refusal is logged', async (t) => {
    const own = await startLauncherHost('guard.db', { config: `[Server]\r\nadmin_password_md5=${md5(ADMIN_PASSWORD)}\r\n` });
    t.after(() => own.stop());
    const page = await hostPage(t, own);
    await menuShown(page);
    const answer = async (password) => {
      await askMaster(page, password);
      await messageShown(page);
      const text = await messageText(page);
      await closeMessage(page);
      return text;
    };
    for (let i = 1; i <= 10; ++i) assert.match(await answer(`Errada#${i}`), /Senha inválida/, `guess ${i}`);
    // Now the right password waits too: nothing opens.
    assert.match(await answer(ADMIN_PASSWORD), /Muitas tentativas erradas/);
    assert.deepEqual((await tabsOf(page, FORM)).map((x) => x.caption), ['DashBoard']);
    const log = own.log();
    const refusals = log.split('\n').filter((line) => line.includes('administrator password refused at a master option'));
    assert.equal(refusals.length, 10, log);
    for (const line of refusals) assert.match(line, /address 127\.0\.0\.1/);
    assert.match(log, /refused while it waits/);
    assert.doesNotMatch(log, /Errada#|launcher-admin/);
  });

  // Every entry of the shipped menu has its screen: the stand-in's entry
  // without one shows what the launcher says of a class it cannot find.
  test('an unregistered class is named and opens no tab', async (t) => {
    const page = await hostPage(t);
    await page.waitForFunction(() => document.querySelector('.ov-tree-row'), null, { timeout: WAIT_MS });
    await clickAsPerson(page, '.ov-tree-row:has-text("Sem Tela")');
    await messageShown(page);
    assert.match(await messageText(page), /Unregistered ClassTFRMTESTENAOEXISTE/);
    await closeMessage(page);
    assert.deepEqual((await tabsOf(page, FORM)).map((x) => x.caption), ['DashBoard']);
  });
});
