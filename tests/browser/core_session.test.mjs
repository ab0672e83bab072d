// The session main module and the service data module of core, seen from
// browsers: the core test application (tests/coreapp) shows on its first form
// what a new session was given. Each browser context has its own cookies and
// user agent, so a desktop and a phone open sessions side by side.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const DESKTOP_UA =
  'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.71 Safari/537.36';
const PHONE_UA =
  'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) ' +
  'Version/17.1 Mobile/15E148 Safari/604.1';
const MASKS = [
  '!99/99/9999;1; ',
  '!99:99;1; ',
  '99999\\-9999;0; ',
  '9999\\-9999;0; ',
  '\\(99\\)9999\\-9999;0; ',
  '\\(99\\)99999\\-9999;0; ',
  '99\\.999\\.999\\/9999\\-99;0; ',
  '999\\.999\\.999\\-99;0; ',
  '99\\.999\\-999;0; ',
  '99999999999;0; ',
].join('|');
const COMPANY_TREE = ['', 'help', 'data', 'data/certificates', 'data/errors', 'data/uploads',
  'data/downloads', 'data/cfg', 'data/menus', 'data/images'];

let app;
let browsers;
let desktop;
let phone;

before(async () => {
  app = await startApp(APP);
  browsers = await launchBrowserContexts();
  desktop = await browsers.newContext({ userAgent: DESKTOP_UA });
  phone = await browsers.newContext({ userAgent: PHONE_UA, viewport: { width: 390, height: 844 } });
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

const text = (page, name) => page.evaluate((n) => window.frmCoreSession[n].el.textContent, name);

// A new session in the context; resolves once its first form is drawn.
async function openSession(context, url = app.url) {
  const page = await context.newPage();
  await page.goto(url + '/');
  await page.waitForFunction(() => window.frmCoreSession && window.frmCoreSession.labFolders &&
    window.frmCoreSession.labFolders.el.textContent !== '');
  return page;
}

async function click(page, name) {
  const id = await page.evaluate((n) => window.frmCoreSession[n].config.jsName + '_id', name);
  await clickAsPerson(page, '#' + id);
}

// Polls until check() is true; fails with what it waited for after a minute.
async function eventually(check, what) {
  const deadline = Date.now() + 60000;
  while (!check()) {
    if (Date.now() > deadline) assert.fail(`still waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const count = (haystack, needle) => haystack.split(needle).length - 1;
const loginBg = () => /loginBg=(-?\d+)/.exec(readFileSync(app.configFile, 'utf8'))?.[1];

// How many numbered pictures a folder of the working files folder has, from 1 on.
function pictures(folder) {
  let n = 0;
  while (existsSync(join(app.filesFolder, 'images', folder, `${n + 1}.jpg`))) n += 1;
  return n;
}

test('each session gets one main module and one service data module, set up for its device', async () => {
  const [onDesktop, onPhone] = [await openSession(desktop), await openSession(phone)];
  const files = app.filesFolder + '/';
  const seen = {};
  for (const [page, kind] of [[onDesktop, 'desktop'], [onPhone, 'phone']]) {
    const modules = await text(page, 'labModules');
    assert.match(modules, /^main=Tmm services=1 created=yes id=\S+$/, kind);
    seen[kind] = modules;
    assert.equal(await text(page, 'labFolders'), 'present', kind);
    assert.equal(await text(page, 'labMasks'), MASKS, kind);
    assert.equal(await text(page, 'labPaths'), `${files}|${files}images/|${files}css/|${files}js/`, kind);
    assert.equal(await text(page, 'labUser'),
      'contato@orventaplisto.example|orventaadmin|Vantorelle Sistemas|11222333000181|processed', kind);
    assert.equal(await text(page, 'labUploads'), join(app.home, 'uploads'), kind);
    assert.equal(await text(page, 'labCompany'), `${files}11222333000181/`, kind);
  }
  assert.notEqual(seen.desktop, seen.phone, 'two sessions share no module');
  assert.equal(await text(onDesktop, 'labDevice'), 'desktop mobile=0 desktop=1 ios=0 android=0');
  assert.equal(await text(onPhone, 'labDevice'), 'mobile phone iphone ios mobile=1 desktop=0 ios=1 android=0');
  assert.equal(await text(onDesktop, 'labBrowser'), 'Chrome 120 Linux');
  assert.equal(await text(onPhone, 'labBrowser'), 'Safari 17 iOS');
  // The default company's folder tree was made.
  for (const folder of COMPANY_TREE)
    assert.ok(existsSync(join(app.filesFolder, '11222333000181', folder)), folder);
  await onDesktop.close();
  await onPhone.close();
});

test('the log-in background picture advances per session and its number is written back', async () => {
  writeFileSync(app.configFile, '[App]\r\nloginBg=1\r\nkept=yes\r\n');
  for (const [context, folder] of [[desktop, 'default'], [phone, 'mobile/default']]) {
    const last = pictures(folder);
    assert.ok(last >= 2, `at least two pictures in images/${folder}`);
    writeFileSync(app.configFile, `[App]\r\nloginBg=${last - 1}\r\nkept=yes\r\n`);
    // last - 1 was shown before: next comes last, then 1 (there is no last + 1), then 2.
    for (const expected of [last, 1, 2]) {
      const page = await openSession(context);
      const url = await text(page, 'labBackground');
      assert.equal(url, `/files/images/${folder}/${expected}.jpg`);
      assert.equal(loginBg(), String(expected));
      const picture = await page.request.get(app.url + url);
      assert.equal(picture.status(), 200);
      assert.match(picture.headers()['content-type'], /^image\/jpeg/);
      await page.close();
    }
    assert.match(readFileSync(app.configFile, 'utf8'), /kept=yes/);
  }
});

test('without the css folder a session has log-in disabled, and the server goes on', async () => {
  const css = join(app.filesFolder, 'css');
  writeFileSync(app.configFile, '[App]\r\nloginBg=2\r\n');
  renameSync(css, css + '-away');
  try {
    const page = await openSession(desktop);
    assert.equal(await text(page, 'labFolders'), 'missing');
    // Nothing past the check was set up, and the counter was not touched.
    assert.equal(await text(page, 'labMasks'), '|||||||||');
    assert.equal(await text(page, 'labBackground'), 'none');
    assert.equal(loginBg(), '2');
    await click(page, 'btnPing');
    await page.waitForFunction(() => window.frmCoreSession.labPing.el.textContent === 'pong 1');
    await page.close();
  } finally {
    renameSync(css + '-away', css);
  }
  const again = await openSession(desktop);
  assert.equal(await text(again, 'labFolders'), 'present');
  assert.equal(loginBg(), pictures('default') >= 3 ? '3' : '1');
  await again.close();
});

test('a chosen company gets its own folder tree, named by the letters and digits of its number', async () => {
  const page = await openSession(desktop);
  const edit = await page.evaluate(() => window.frmCoreSession.edDoc.config.jsName + '_id-inputEl');
  const cases = [
    ['12.345.678/0001-95', '12345678000195'],
    ['../../outside', 'OUTSIDE'],
  ];
  for (const [typed, folder] of cases) {
    await page.fill('#' + edit, typed);
    await click(page, 'btnCompany');
    const expected = `${app.filesFolder}/${folder}/`;
    await page.waitForFunction((e) => window.frmCoreSession.labCompany.el.textContent === e, expected);
    for (const sub of COMPANY_TREE) assert.ok(existsSync(join(app.filesFolder, folder, sub)), `${folder}/${sub}`);
  }
  assert.ok(!existsSync(join(app.home, 'outside')));
  assert.ok(!readdirSync(join(app.home, '..')).includes('outside'));
  // The default company's tree is still there.
  assert.ok(existsSync(join(app.filesFolder, '11222333000181', 'data', 'cfg')));
  await page.close();
});

test('a closed page writes the browser-close and destroy lines', async () => {
  // An application of its own: no other session ends meanwhile.
  const own = await startApp(APP);
  try {
    const page = await openSession(desktop, own.url);
    assert.equal(count(own.log(), '>>> mm.UniGUIMainModule'), 0);
    await page.close({ runBeforeUnload: true });
    await eventually(() => count(own.log(), '>>> mm.UniGUIMainModuleDestroy') === 1, 'the destroy line');
    const log = own.log();
    assert.equal(count(log, '>>> mm.UniGUIMainModuleBrowserClose'), 1);
    assert.ok(log.indexOf('>>> mm.UniGUIMainModuleBrowserClose') < log.indexOf('>>> mm.UniGUIMainModuleDestroy'));
    assert.ok(own.running());
  } finally {
    await own.stop();
  }
});

test('a session past its time-out is extended each time and stays alive', async () => {
  const short = await startApp(APP, { env: { OV_TEST_SESSION_TIMEOUT_MS: '1000' } });
  try {
    const page = await openSession(desktop, short.url);
    // The reaper finds the idle session again and again; each time it is extended.
    await eventually(() => count(short.log(), '>>> mm.UniGUIMainModuleSessionTimeout') >= 2, 'two time-outs');
    await click(page, 'btnPing');
    await page.waitForFunction(() => window.frmCoreSession.labPing.el.textContent === 'pong 1');
    assert.equal(count(short.log(), '>>> mm.UniGUIMainModuleDestroy'), 0);
    await page.close();
  } finally {
    await short.stop();
  }
});
