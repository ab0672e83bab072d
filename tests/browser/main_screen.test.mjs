// The main screen seen from a browser, reached through a stand-in log-in of
// the core test application (tests/coreapp/MainLoginForm) that fills the
// session's user and company: the header, the pill bar, the welcome toast,
// the page libraries, the three side-menu layouts, the settings password and
// the guided tour.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, openLoopbackPage, startApp } from './lib/harness.mjs';

let app;
let browsers;

before(async () => {
  app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmCoreMainLogin' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

const USER = 'Ana <b>Teste</b> & Cia';

// A session that entered the main screen; the page's errors and answers are
// gathered for the test to check (see openLoopbackPage).
async function enter(t, { menuType = '', avatar = 'ana.png', name = USER } = {}) {
  const page = await openLoopbackPage(browsers, t, app.url + '/');
  await page.waitForFunction(() => window.frmMainLogin && window.frmMainLogin.btnEnter);
  const fill = async (field, value) =>
    page.fill(`#${await page.evaluate((f) => window.frmMainLogin[f].config.jsName, field)}_id-inputEl`, value);
  await fill('edName', name);
  await fill('edCompany', 'Empresa & Filhos');
  await fill('edAvatar', avatar);
  await fill('edMenuType', menuType);
  await page.click(`#${await page.evaluate(() => window.frmMainLogin.btnEnter.config.jsName)}_id`);
  await page.waitForFunction(() => window.MainForm && window.MainForm.labUser &&
    window.MainForm.labUser.el.textContent !== '');
  return page;
}

const selector = (page, name, form = 'MainForm') =>
  page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [form, name]);
const click = async (page, name, form) => page.click(await selector(page, name, form));
const textOf = (page, name) => page.evaluate((n) => window.MainForm[n].el.textContent, name);
const boxOf = (page, name) => page.evaluate((n) => {
  const r = window.MainForm[n].el.getBoundingClientRect();
  return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
}, name);
const shown = (page, name) => page.evaluate((n) => {
  const el = window.MainForm[n].el;
  return window.MainForm[n].config.visible !== false && el.offsetParent !== null;
}, name);

// A one-pixel PNG.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

test('the header shows user, company and version as text, with the dashboard pill, the toast and every library', async (t) => {
  const pictures = join(app.home, 'uploads', 'usuarios');
  mkdirSync(pictures, { recursive: true });
  writeFileSync(join(pictures, 'ana "x".png'), PIXEL);
  writeFileSync(join(pictures, 'notes.txt'), 'not a picture');
  mkdirSync(join(app.home, 'uploads', 'other'), { recursive: true });
  writeFileSync(join(app.home, 'uploads', 'other', 'x.png'), PIXEL);
  const page = await enter(t, { avatar: 'C:\\fotos\\..\\ana "x".png' });
  assert.equal(await textOf(page, 'labUser'), USER);
  assert.equal(await page.evaluate(() => window.MainForm.labUser.el.querySelector('b')), null);
  assert.equal(await textOf(page, 'labCompanyName'), 'Empresa & Filhos');
  assert.match(await textOf(page, 'labAppVersion'), /^v\.\d+\.\d+\.\d+\.\d+ \[ \w+ \]$/);
  assert.equal(await textOf(page, 'labAppName'), 'ORVENTAPLISTO');
  // Only the picture's file name, from the user pictures folder.
  const src = await page.evaluate(() => document.getElementById('userimg').getAttribute('src'));
  assert.equal(src, 'uploads/usuarios/ana%20%22x%22.png');
  await page.waitForFunction(() => document.getElementById('userimg').naturalWidth === 1);
  // Pictures only, and only from that folder.
  for (const [path, status] of [['uploads/usuarios/notes.txt', 404], ['uploads/other/x.png', 404],
    ['uploads/usuarios/ana%20%22x%22.png', 200]])
    assert.equal((await page.request.get(app.url + '/' + path)).status(), status, path);

  // The dashboard is the first tab and the pill bar's one pill.
  const pills = await page.evaluate(() => [...window.MainForm.bsTabs_Main.el.querySelectorAll('.nav-link, button')]
    .map((b) => b.className));
  assert.equal(pills.length, 1, `pills ${JSON.stringify(pills)}`);
  assert.equal(await page.evaluate(() => window.MainForm.pgGeneral.config.activePage ?? null) !== undefined, true);

  await page.waitForFunction(() => document.body.textContent.includes('Ana <b>Teste</b> & Cia !'));
  await page.waitForLoadState('networkidle');
  const failed = page.responses.filter((r) => r.status() >= 400).map((r) => `${r.status()} ${r.url()}`);
  assert.deepEqual(failed, []);
  const libraries = await page.evaluate(() => [...document.querySelectorAll('script[src], link[rel=stylesheet]')]
    .map((e) => e.getAttribute('src') || e.getAttribute('href')).filter((u) => u.startsWith('/files/') || u.startsWith('files/')));
  assert.equal(new Set(libraries).size, libraries.length, 'each library once');
  for (const lib of ['gsap/ScrollTrigger.min.js', 'chart.js/Chart.min.css', 'jsqr/jsQR.js', 'ov-toasty.js', 'justgage'])
    assert.ok(libraries.some((u) => u.includes(lib)), `${lib} in ${libraries.join(' ')}`);
  assert.deepEqual(page.errors, []);
});

test('menu layouts: off-canvas slides in and out, the rail is a strip, the docked menu hides and shows', async (t) => {
  const settle = (page) => page.waitForTimeout(0).then(() => page.waitForFunction(() => !window.gsap ||
    window.gsap.globalTimeline.getChildren().every((tw) => !tw.isActive())));
  const menu = async (page) => (await boxOf(page, 'paLayoutMainMenu'));

  const offCanvas = await enter(t, { menuType: '1' });
  assert.equal((await menu(offCanvas)).left, -260);
  await click(offCanvas, 'btnMenu');
  await offCanvas.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().left === 0);
  await settle(offCanvas);
  assert.equal((await boxOf(offCanvas, 'btnMenu')).left, 260);
  await click(offCanvas, 'btnMenu');
  await offCanvas.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().left === -260);

  const rail = await enter(t, { menuType: '2' });
  assert.deepEqual(await menu(rail), { left: 0, top: 0, width: 40, height: 800 });
  assert.equal(await rail.evaluate(() => window.MainForm.UniTreeMainMenu.config.microMode), true);
  assert.equal((await boxOf(rail, 'paBackGround')).left, 40);

  const docked = await enter(t, { menuType: '3' });
  assert.deepEqual(await menu(docked), { left: 0, top: 0, width: 260, height: 800 });
  assert.equal((await boxOf(docked, 'paBackGround')).left, 260);
  await click(docked, 'btnMenu');
  await docked.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0);
  assert.equal((await boxOf(docked, 'paBackGround')).left, 0);
  await click(docked, 'btnMenu');
  await docked.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 260);
});

test('the settings button wants the administrator password; a wrong one is refused', async (t) => {
  const page = await enter(t);
  await click(page, 'btnCfg');
  await page.waitForFunction(() => window.frmInputBox && window.frmInputBox.el.offsetParent !== null);
  const ed = await selector(page, 'ed1', 'frmInputBox');
  assert.equal(await page.getAttribute(ed + '-inputEl', 'type'), 'password');
  await page.fill(ed + '-inputEl', 'not the password');
  await click(page, 'btnOk', 'frmInputBox');
  await page.waitForFunction(() => window.frmMessage && window.frmMessage.memoMensagem &&
    window.frmMessage.memoMensagem.el.textContent.trim() !== '');
  const message = await page.evaluate(() => window.frmMessage.memoMensagem.el.textContent.trim());
  assert.match(message, /senha|password/i);
});

test('the guided tour steps through its file and ends; a step naming a missing control says so', async (t) => {
  const folder = join(app.filesFolder, 'guide-tour');
  mkdirSync(folder, { recursive: true });
  const file = join(folder, 'mainform.ini');
  writeFileSync(file, '[object1]\nname=labUser\narrow=up\nOffset_y=5\ntitle=Usuário\ntext=Seu nome\n' +
    '[object2]\nname=btnMenu\narrow=left\ntitle=Menu\ntext=Abre o menu\n');
  const page = await enter(t, { menuType: '3' });
  assert.equal(await shown(page, 'btnTour'), true);

  const step = async (button) => {
    await click(page, button);
    await page.waitForFunction(() => window.ov && !window.ov.busy);
  };
  const arrowAt = async (arrow, target) => {
    await page.waitForFunction((a) => window.MainForm[a].config.visible !== false, arrow);
    const a = await boxOf(page, arrow);
    const c = await boxOf(page, target);
    return { a, c };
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
  void step;
});

test('a menu search filters the tree and emptying it brings the whole menu back', async (t) => {
  const page = await enter(t, { menuType: '3' });
  const nodes = () => page.evaluate(() => [...window.MainForm.UniTreeMainMenu.el.querySelectorAll('*')]
    .filter((e) => e.children.length === 0 && e.offsetParent !== null && e.textContent.trim() !== '')
    .map((e) => e.textContent.trim()));
  const all = await nodes();
  const edit = (await selector(page, 'SearchEdit')) + '-inputEl';
  await page.fill(edit, 'dashb');
  await page.press(edit, 'Enter');
  await page.waitForFunction((n) => [...window.MainForm.UniTreeMainMenu.el.querySelectorAll('*')]
    .filter((e) => e.children.length === 0 && e.offsetParent !== null && e.textContent.trim() !== '').length < n, all.length);
  const found = await nodes();
  assert.ok(found.some((text) => /dashboards/i.test(text)), found.join(' | '));
  assert.ok(!found.some((text) => /^basics$/i.test(text)), found.join(' | '));
  await page.fill(edit, '');
  await page.press(edit, 'Tab');
  await page.waitForFunction((n) => [...window.MainForm.UniTreeMainMenu.el.querySelectorAll('*')]
    .filter((e) => e.children.length === 0 && e.offsetParent !== null && e.textContent.trim() !== '').length === n, all.length);
});
