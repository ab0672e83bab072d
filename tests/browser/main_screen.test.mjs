// The main screen seen from a browser, after the product's log-in with the
// fixtures (lib/main_screen.mjs) on SQLite: the header, the pill bar, the
// welcome toast, the page libraries and the user's picture, the off-canvas
// and docked side-menu layouts, the settings password, Exit, the guided tour
// and the menu search. The rail layout ("2") is not a value the configuration
// keeps, so it is seen through the core test application's stand-in log-in
// (tests/coreapp/MainLoginForm), which sets the session's menu type itself.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, openLoopbackPage, startApp } from './lib/harness.mjs';
import { FIXTURE_USER, startServerWithFixtures } from './lib/fixtures.mjs';
import { walkFocus } from './lib/tab_walk.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import {
  WAIT_MS, answered, click, configureLayout, enterMainScreen, messageShown, revealEntry, selector, tabsOf, toastSeen,
} from './lib/main_screen.mjs';

let browsers;
before(async () => {
  browsers = await launchBrowserContexts();
});
after(async () => {
  await browsers?.close();
});

const textOf = (page, name) => page.evaluate((n) => window.MainForm[n].el.textContent, name);
const boxOf = (page, name) => page.evaluate((n) => {
  const r = window.MainForm[n].el.getBoundingClientRect();
  return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
}, name);
const shown = (page, name) => page.evaluate((n) => {
  const el = window.MainForm[n].el;
  return window.MainForm[n].config.visible !== false && el.offsetParent !== null;
}, name);
const failedRequests = (page) => page.responses.filter((r) => r.status() >= 400).map((r) => `${r.status()} ${r.url()}`);

// A one-pixel PNG.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const md5 = (text) => createHash('md5').update(text, 'latin1').digest('hex').toUpperCase();

describe('after the log-in', () => {
  let server;
  before(async () => {
    server = await startServerWithFixtures('sqlite');
  });
  after(async () => {
    await server?.stop();
    server?.cleanup();
  });

  const sql = (statement) => execFileSync('sqlite3', [server.databaseFile, statement]);

  test('the header shows user and company as text, and the picture only from the pictures folder', async (t) => {
    configureLayout(server);
    // Names that users type, with markup in them.
    const name = 'Ana <b>Teste</b> & Cia';
    const company = { code: 2, name: 'Filhos & <i>Cia</i>' };
    sql(`update usuarios set nome = '${name}', senha = '${md5(name + FIXTURE_USER.password)}', ` +
      `avatar = 'C:\\fotos\\..\\ana "x".png' where email = '${FIXTURE_USER.email}'`);
    sql(`update empresas set descricao = '${company.name}' where codigo = ${company.code}`);
    const pictures = join(server.home, 'uploads', 'usuarios');
    mkdirSync(pictures, { recursive: true });
    writeFileSync(join(pictures, 'ana "x".png'), PIXEL);
    writeFileSync(join(pictures, 'notes.txt'), 'not a picture');
    mkdirSync(join(server.home, 'uploads', 'other'), { recursive: true });
    writeFileSync(join(server.home, 'uploads', 'other', 'x.png'), PIXEL);

    const page = await enterMainScreen(browsers, t, server, { user: FIXTURE_USER, company });
    assert.equal(await textOf(page, 'labUser'), name);
    assert.equal(await page.evaluate(() => window.MainForm.labUser.el.querySelector('b')), null);
    assert.equal(await textOf(page, 'labCompanyName'), company.name);
    assert.equal(await page.evaluate(() => window.MainForm.labCompanyName.el.querySelector('i')), null);
    // The welcome toast goes after two seconds: the page kept what it said.
    assert.ok((await toastSeen(page, name + ' !')).includes(name + ' !'));
    // Only the picture's file name, from the user pictures folder.
    const src = await page.evaluate(() => document.getElementById('userimg').getAttribute('src'));
    assert.equal(src, 'uploads/usuarios/ana%20%22x%22.png');
    await page.waitForFunction(() => document.getElementById('userimg').naturalWidth === 1, null, { timeout: WAIT_MS });
    // Pictures only, and only from that folder.
    for (const [path, status] of [['uploads/usuarios/notes.txt', 404], ['uploads/other/x.png', 404],
      ['uploads/usuarios/ana%20%22x%22.png', 200]])
      assert.equal((await page.request.get(server.url + '/' + path)).status(), status, path);
    // A photo goes only to the browser of a session that shows it.
    assert.equal((await fetch(server.url + '/uploads/usuarios/ana%20%22x%22.png')).status, 404);
    assert.deepEqual(page.errors, []);
  });

  test('version, dashboard pill and every library load with no failed request; a user without a picture gets ours', async (t) => {
    configureLayout(server);
    // The seed's administrator names a picture that the pictures folder lacks.
    rmSync(join(server.home, 'uploads', 'usuarios', 'avatar_1.png'), { force: true });
    const page = await enterMainScreen(browsers, t, server);
    assert.match(await textOf(page, 'labAppVersion'), /^v\.\d+\.\d+\.\d+\.\d+ \[ \w+ \]$/);
    // On the menu colour the header's texts take the menu's font colour
    // (the shipped theme's near-white), and the logo box shows its picture.
    const colours = await page.evaluate(() => ['labCompanyName', 'labUser', 'labAppVersion', 'labAdm']
      .map((n) => getComputedStyle(window.MainForm[n].el).color));
    assert.deepEqual(colours, Array(4).fill('rgb(255, 255, 253)'));
    await page.waitForFunction(() => window.MainForm.imgAppIcon.el.querySelector('img').naturalWidth > 0,
      null, { timeout: WAIT_MS });
    assert.equal(await textOf(page, 'labAppName'), 'ORVENTAPLISTO');
    // The notifications count stands whole on its envelope, not cut by the label's box.
    const badge = await page.evaluate(() => {
      const label = window.MainForm.btnNotifications.el;
      const [b, l] = [label.querySelector('.badge').getBoundingClientRect(), label.getBoundingClientRect()];
      return { inside: b.left >= l.left && b.right <= l.right && b.top >= l.top && b.bottom <= l.bottom,
        cut: label.scrollWidth > label.clientWidth };
    });
    assert.deepEqual(badge, { inside: true, cut: false });
    assert.equal(await page.evaluate(() => document.getElementById('userimg').getAttribute('src')), 'files/images/user.svg');
    await page.waitForFunction(() => document.getElementById('userimg').naturalWidth > 0, null, { timeout: WAIT_MS });

    // The dashboard is the first tab and the pill bar's one pill.
    const pills = await page.evaluate(() => [...window.MainForm.bsTabs_Main.el.querySelectorAll('.nav-link, button')]
      .map((b) => b.className));
    assert.equal(pills.length, 1, `pills ${JSON.stringify(pills)}`);
    assert.equal(await page.evaluate(() => window.MainForm.pgGeneral.config.tabs.length), 1);

    await toastSeen(page, 'ADMINISTRADOR !');
    await page.waitForLoadState('networkidle');
    assert.deepEqual(failedRequests(page), []);
    const libraries = await page.evaluate(() => [...document.querySelectorAll('script[src], link[rel=stylesheet]')]
      .map((e) => e.getAttribute('src') || e.getAttribute('href')).filter((u) => u.startsWith('/files/') || u.startsWith('files/')));
    assert.equal(new Set(libraries).size, libraries.length, 'each library once');
    for (const lib of ['gsap/ScrollTrigger.min.js', 'chart.js/Chart.min.css', 'jsqr/jsQR.js', 'ov-toasty.js', 'justgage'])
      assert.ok(libraries.some((u) => u.includes(lib)), `${lib} in ${libraries.join(' ')}`);
    assert.deepEqual(page.errors, []);
  });

  test('an idle page asks for no animation frame, and a scroll trigger made later still fires', async (t) => {
    configureLayout(server);
    const page = await enterMainScreen(browsers, t, server);
    await toastSeen(page, 'ADMINISTRADOR !');
    // Frames asked for over each second: the dashboard's charts draw in for a
    // while, then a second must come with hardly any (an endless loop asks
    // about sixty in every one).
    const framesAsked = () => page.evaluate(() => new Promise((resolve) => {
      const ask = window.requestAnimationFrame;
      let asked = 0;
      window.requestAnimationFrame = (callback) => { asked += 1; return ask(callback); };
      setTimeout(() => { window.requestAnimationFrame = ask; resolve(asked); }, 1000);
    }));
    const counts = [];
    while (counts.length < 15 && !(counts.at(-1) < 5)) counts.push(await framesAsked());
    assert.ok(counts.at(-1) < 5, `frames asked each second: ${counts.join(', ')}`);

    const entered = await page.evaluate(() => new Promise((resolve) => {
      const box = Object.assign(document.createElement('div'), { style: 'position:fixed;top:0;left:0;width:200px;height:100px;overflow:auto;z-index:99999' });
      box.innerHTML = '<div style="height:1000px"></div><div id="late-trigger" style="height:50px"></div>';
      document.body.append(box);
      window.ScrollTrigger.create({ trigger: '#late-trigger', scroller: box, start: 'top bottom', onEnter: () => resolve(true) });
      setTimeout(() => { box.scrollTop = 1000; }, 100);
      setTimeout(() => resolve(false), 5000);
    }));
    assert.equal(entered, true, 'the trigger made after the page loaded fires on scrolling');
  });

  test('menu layouts: off-canvas slides in and out, the docked menu hides and shows', async (t) => {
    const settle = (page) => page.waitForTimeout(0).then(() => page.waitForFunction(() => !window.gsap ||
      window.gsap.globalTimeline.getChildren().every((tw) => !tw.isActive())));

    configureLayout(server, 'menu_type=1\r\n');
    const offCanvas = await enterMainScreen(browsers, t, server);
    assert.equal((await boxOf(offCanvas, 'paLayoutMainMenu')).left, -260);
    await click(offCanvas, 'btnMenu');
    await offCanvas.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().left === 0);
    await settle(offCanvas);
    assert.equal((await boxOf(offCanvas, 'btnMenu')).left, 260);
    await click(offCanvas, 'btnMenu');
    await offCanvas.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().left === -260);

    configureLayout(server, 'menu_type=3\r\n');
    const docked = await enterMainScreen(browsers, t, server);
    assert.deepEqual(await boxOf(docked, 'paLayoutMainMenu'), { left: 0, top: 0, width: 260, height: 800 });
    assert.equal((await boxOf(docked, 'paBackGround')).left, 260);
    await click(docked, 'btnMenu');
    await docked.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0);
    assert.equal((await boxOf(docked, 'paBackGround')).left, 0);
    await click(docked, 'btnMenu');
    await docked.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 260);
  });

  test('a wrong settings password is refused; Exit gives a new log-in screen', async (t) => {
    configureLayout(server);
    const page = await enterMainScreen(browsers, t, server);
    await click(page, 'btnCfg');
    await page.waitForFunction(() => window.frmInputBox && window.frmInputBox.el.offsetParent !== null);
    const ed = await selector(page, 'ed1', 'frmInputBox');
    assert.equal(await page.getAttribute(ed + '-inputEl', 'type'), 'password');
    await page.fill(ed + '-inputEl', 'not the password');
    await click(page, 'btnOk', 'frmInputBox');
    await page.waitForFunction(() => window.frmMessage && window.frmMessage.memoMensagem &&
      window.frmMessage.memoMensagem.el.textContent.trim() !== '');
    assert.match(await page.evaluate(() => window.frmMessage.memoMensagem.el.textContent), /Senha inválida\s*$/);
    await click(page, 'btnOk', 'frmMessage');
    await page.waitForFunction(() => !window.frmMessage);

    await click(page, 'labbtnExit');
    await page.waitForFunction(() => window.frmLogin?.btnLog_In && (!window.MainForm || !document.body.contains(window.MainForm.el)),
      null, { timeout: WAIT_MS });
  });

  test('Tab walks the side menu, the header\'s buttons and the dashboard\'s links round; Enter and Space press the buttons', async (t) => {
    configureLayout(server, 'menu_type=3\r\n');
    const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
    // A control by its name; an element of the HTML it holds by its tag too.
    const focused = () => page.evaluate(() => {
      const at = document.activeElement;
      const el = at.closest('.ov-ctl');
      const ctl = el && window[el.id.replace(/_id$/, '')];
      if (!ctl) return at.tagName;
      return at === ctl.el || at.closest('.ov-tree-row') ? ctl.name : `${ctl.name} ${at.tagName}`;
    });
    const settled = () => page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
    // After the log-in the first stop holds the focus.
    await page.waitForFunction(() => !window.ov.posting && !window.ov.focusPending, null, { timeout: WAIT_MS });
    assert.equal(await focused(), 'btnSearch');
    const walk = ['btnSearch', ...await walkFocus(page, 'Tab', 19, focused, settled)];
    const stops = walk.slice(0, walk.indexOf('btnSearch', 1));
    // The menu's foot: the notifications, the version and full screen.
    assert.deepEqual(stops.slice(0, 9), ['btnSearch', 'UniTreeMainMenu', 'labAdm', 'labAppVersion', 'labFullScr', 'btnMenu',
      'btnNotifications', 'btnCfg', 'labbtnExit']);
    // Then the tabs' bar, the dashboard's links, its block's fold, the
    // toggles of the bars' legend and the sales curve's menu button.
    const dashboard = stops.slice(9).filter((s) => s !== 'labYearSalesCollapse' && s !== 'htmlSalesLines DIV');
    assert.ok(stops.includes('labYearSalesCollapse') && stops.includes('htmlSalesLines DIV') && dashboard.length > 1 &&
      dashboard.every((s) => / (A|BUTTON)$/.test(s)), walk.join(' | '));
    for (let i = 0; i < stops.length && await focused() !== 'btnSearch'; i++) await page.keyboard.press('Tab');
    assert.deepEqual(await walkFocus(page, 'Shift+Tab', stops.length, focused, settled), stops.toReversed(),
      'Shift+Tab walks it back');

    // Space on the settings asks for the password; the box left by Escape
    // says no password came, Enter closes that, and the focus is back on the
    // button.
    for (let i = 0; i < 10 && await focused() !== 'btnCfg'; i++) await page.keyboard.press('Tab');
    await answered(page, () => page.keyboard.press(' '));
    await page.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
    await answered(page, () => page.keyboard.press('Escape'));
    await messageShown(page);
    await answered(page, () => page.keyboard.press('Enter'));
    await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
    assert.equal(await focused(), 'btnCfg');
    // Enter on the menu button hides the menu and shows it again, with the
    // focus in its tree.
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'btnMenu');
    await answered(page, () => page.keyboard.press('Enter'));
    await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0);
    assert.equal(await focused(), 'btnMenu');
    await answered(page, () => page.keyboard.press('Enter'));
    await page.waitForFunction(() => window.MainForm.UniTreeMainMenu.el.contains(document.activeElement), null,
      { timeout: WAIT_MS });
  });

  test('the menu\'s link entries open by keys the page a click opens', async (t) => {
    configureLayout(server, 'menu_type=3\r\n');
    const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
    const opened = async (press) => {
      const [popup] = await Promise.all([page.waitForEvent('popup', { timeout: WAIT_MS }), answered(page, press)]);
      return popup.url();
    };
    // The entry's row, in the menu shown again (a press closes it).
    const reveal = async (caption) => {
      if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
        await answered(page, () => click(page, 'btnMenu'));
        await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200,
          null, { timeout: WAIT_MS });
      }
      return `.ov-tree-row[data-node="${await revealEntry(page, caption)}"]`;
    };
    for (const caption of ['Log de Atualizações', 'Treinamentos', 'Abrir Chamado']) {
      const row = await reveal(caption);
      const byMouse = await opened(() => clickAsPerson(page, row));
      assert.match(byMouse, /^https:\/\/orventaplisto\.example\//, caption);
      for (const key of ['Enter', ' ']) {
        await page.focus(await reveal(caption));
        assert.equal(await opened(() => page.keyboard.press(key)), byMouse, `${caption} by ${key}`);
      }
    }
  });

  test('the guided tour steps through its file and ends; a step naming a missing control says so', async (t) => {
    const folder = join(server.home, 'files', 'guide-tour');
    mkdirSync(folder, { recursive: true });
    const file = join(folder, 'mainform.ini');
    writeFileSync(file, '[object1]\nname=labUser\narrow=up\nOffset_y=5\ntitle=Usuário\ntext=Seu nome\n' +
      '[object2]\nname=btnMenu\narrow=left\ntitle=Menu\ntext=Abre o menu\n');
    configureLayout(server, 'menu_type=3\r\n');
    const page = await enterMainScreen(browsers, t, server);
    assert.equal(await shown(page, 'btnTour'), true);
    const arrowAt = async (arrow, target) => {
      await page.waitForFunction((a) => window.MainForm[a].config.visible !== false, arrow);
      return { a: await boxOf(page, arrow), c: await boxOf(page, target) };
    };

    await click(page, 'btnTour');
    await page.waitForFunction(() => window.MainForm.labTourTit1.el.textContent === 'Usuário');
    assert.equal(await shown(page, 'paTourTransp'), true);
    let { a, c } = await arrowAt('labImgUp', 'labUser');
    assert.equal(a.top, c.top + c.height - 5);
    assert.equal(a.left, c.left);
    assert.equal(await page.evaluate(() => window.MainForm.memoTour.inputEl.value), 'Seu nome');

    await click(page, 'btnNext');
    await page.waitForFunction(() => window.MainForm.labTourTit1.el.textContent === 'Menu');
    ({ a, c } = await arrowAt('labImgLeft', 'btnMenu'));
    assert.equal(a.top, c.top);
    assert.equal(a.left, c.left + c.width - 20);
    assert.equal(await page.evaluate(() => window.MainForm.labImgUp.config.visible), false);

    await click(page, 'btnNext');
    await page.waitForFunction(() => window.MainForm.paTourTransp.config.visible === false);

    writeFileSync(file, '[object1]\nname=labNowhere\narrow=up\ntitle=Lost\n');
    await click(page, 'btnTour');
    await page.waitForFunction(() => window.frmMessage && window.frmMessage.memoMensagem &&
      window.frmMessage.memoMensagem.el.textContent.includes('not found'));
    assert.match(await page.evaluate(() => window.frmMessage.memoMensagem.el.textContent),
      /objCurrent:labNowhere not found\. Check the file\. of config\. TOUR/);
  });

  for (const [size, viewport] of [['1366x768', { width: 1366, height: 768 }], ['390x844', { width: 390, height: 844 }]]) {
    test(`at ${size} the menu search opens wide, shows what is typed, filters the tree as it is typed, comes back, and Enter opens the first entry left`, async (t) => {
      configureLayout(server, 'menu_type=3\r\n');
      const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport } });
      const leaves = () => page.evaluate(() => [...window.MainForm.UniTreeMainMenu.el.querySelectorAll('*')]
        .filter((e) => e.children.length === 0 && e.offsetParent !== null && e.textContent.trim() !== '')
        .map((e) => e.textContent.trim()));
      const leafCount = (n, more) => page.waitForFunction(([c, m]) => {
        const shown = [...window.MainForm.UniTreeMainMenu.el.querySelectorAll('*')]
          .filter((e) => e.children.length === 0 && e.offsetParent !== null && e.textContent.trim() !== '').length;
        return m ? shown < c : shown === c;
      }, [n, more], { timeout: WAIT_MS });
      // The field as a person sees it: its box, and whether its text fits the box.
      const field = () => page.evaluate(() => {
        const input = window.MainForm.SearchEdit.inputEl;
        const box = input.getBoundingClientRect();
        const menu = window.MainForm.paLayoutMainMenu.el.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return { width: Math.round(box.width), inMenu: box.left >= menu.left && box.right <= menu.right,
          onTop: hit === input, fits: input.scrollWidth <= input.clientWidth, value: input.value };
      });
      if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
        await click(page, 'btnMenu');
        await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200,
          null, { timeout: WAIT_MS });
      }
      const all = (await leaves()).length;
      await click(page, 'btnSearch');
      await page.waitForFunction(() => window.MainForm.SearchEdit.el.contains(document.activeElement) &&
        window.MainForm.SearchEdit.inputEl.getBoundingClientRect().width > 200, null, { timeout: WAIT_MS });
      await page.keyboard.type('dashb');
      const typed = await field();
      assert.ok(typed.width > 200, JSON.stringify(typed));
      assert.deepEqual({ ...typed, width: 0 }, { width: 0, inMenu: true, onTop: true, fits: true, value: 'dashb' });
      await page.screenshot({ path: `/tmp/menu-search-${size}.png` });
      await leafCount(all, true);
      const found = await leaves();
      assert.ok(found.some((text) => /dashboards/i.test(text)), found.join(' | '));
      assert.ok(!found.some((text) => /^basics$/i.test(text)), found.join(' | '));
      assert.equal((await field()).value, 'dashb');

      // Emptied and left: the whole menu again, the box folds, the magnifier is back.
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Tab');
      await leafCount(all, false);
      await page.waitForFunction(() => window.MainForm.paSearchEdit.el.getBoundingClientRect().width === 0 &&
        window.MainForm.btnSearch.el.getBoundingClientRect().left > 0, null, { timeout: WAIT_MS });

      // Clientes comes before Rel. Clientes: Enter opens it, and its screen
      // takes the focus.
      await click(page, 'btnSearch');
      await page.waitForFunction(() => window.MainForm.SearchEdit.el.contains(document.activeElement), null,
        { timeout: WAIT_MS });
      await page.keyboard.type('clientes');
      await answered(page, () => page.keyboard.press('Enter'));
      assert.deepEqual(await tabsOf(page, 'MainForm'), [{ caption: '', active: false }, { caption: 'Clientes', active: true }]);
      await page.waitForFunction(() => window.MainForm.pgGeneral.el.querySelector('.ov-tab-active') &&
        document.activeElement.closest('.ov-Edit') && window.MainForm.pgGeneral.el.contains(document.activeElement),
      null, { timeout: WAIT_MS });
    });
  }
});

describe('the rail layout, through the stand-in log-in', () => {
  let app;
  before(async () => {
    app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmCoreMainLogin' } });
  });
  after(async () => {
    await app?.stop();
  });

  test('the rail is a 40-pixel strip in micro mode beside the work area', async (t) => {
    const page = await openLoopbackPage(browsers, t, app.url + '/');
    await page.waitForFunction(() => window.frmMainLogin && window.frmMainLogin.btnEnter);
    const fill = async (field, value) => page.fill((await selector(page, field, 'frmMainLogin')) + '-inputEl', value);
    await fill('edName', 'Ana');
    await fill('edCompany', 'Empresa');
    await fill('edMenuType', '2');
    await click(page, 'btnEnter', 'frmMainLogin');
    await page.waitForFunction(() => window.MainForm?.labUser?.el.textContent === 'Ana');
    assert.deepEqual(await boxOf(page, 'paLayoutMainMenu'), { left: 0, top: 0, width: 40, height: 800 });
    assert.equal(await page.evaluate(() => window.MainForm.UniTreeMainMenu.config.microMode), true);
    assert.equal((await boxOf(page, 'paBackGround')).left, 40);
  });
});
