// The camera snapshot form and the QR-code and barcode readers, opened from
// the "Video / Cam / Image" demonstration of the product's menu (in the build
// with the test screens, whose demonstration shows its barcode button), with
// Chromium's fake camera playing a video made here (tests/fixtures'
// ov_code_video draws the code, one Chromium per video).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, root } from './lib/harness.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { WAIT_MS, answered, configureLayout, enterMainScreen, openMenuEntry,
  screenControl, toastSeen } from './lib/main_screen.mjs';

const buildDir = process.env.BUILD_DIR ?? join(root, 'build');
const codeVideoTool = join(buildDir, 'tests', 'fixtures', 'ov_code_video');
const videos = mkdtempSync(join(tmpdir(), 'ov-camera-'));

function codeVideo(kind, text) {
  const file = join(videos, `${kind}-${Buffer.from(text).toString('hex')}.y4m`);
  execFileSync(codeVideoTool, [kind, text, file], { timeout: 30_000 });
  return file;
}

// A Chromium whose camera shows `video`, allowed without asking.
const cameraBrowser = (video) => launchBrowserContexts({
  args: ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    `--use-file-for-fake-video-capture=${video}`],
});

let server;
before(async () => {
  server = await startServerWithFixtures('sqlite', { testScreens: true });
});
after(async () => {
  await server?.stop();
  server?.cleanup();
  rmSync(videos, { recursive: true, force: true });
});

// The selector of a control of an open form by path ("frmWEBCAM.btnCamShot").
const at = (page, path) => page.evaluate((p) => {
  const [form, name] = p.split('.');
  return '#' + window[form][name].config.jsName + '_id';
}, path);
const press = async (page, path) => answered(page, async () => clickAsPerson(page, await at(page, path)));
const visible = (page, path) => page.evaluate((p) => {
  const [form, name] = p.split('.');
  const el = window[form]?.[name]?.el;
  return !!el && el.getClientRects().length > 0;
}, path);
const caption = (page, path) => page.evaluate((p) => {
  const [form, name] = p.split('.');
  return window[form][name].el.textContent.trim();
}, path);

// The main screen with the demonstration open and its greeting closed.
async function demonstration(browsers, t) {
  configureLayout(server, 'menu_type=3\r\n');
  const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport: { width: 1360, height: 800 } } });
  await openMenuEntry(page, 'Video / Cam / Image');
  await clickAsPerson(page, page.locator('.swal2-confirm'), { timeout: WAIT_MS });
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
  return page;
}

// Opens a form with a button of the demonstration ("CAM ", "QR CODE", "BAR
// CODE") and waits until it shows.
async function openForm(page, button, form) {
  await answered(page, async () => clickAsPerson(page, await screenControl(page, button)));
  await page.waitForFunction((f) => window[f]?.config?.shown, form, { timeout: WAIT_MS });
}

// Each button's caption and colour as the form first shows them.
const colours = (page, form, names) => page.evaluate(([f, ns]) => ns.map((n) => {
  const el = window[f][n].el;
  return [el.textContent.trim(), getComputedStyle(el).backgroundColor];
}), [form, names]);
const RED = 'rgb(214, 69, 69)';
const GREEN = 'rgb(35, 128, 74)';
const ORANGE = 'rgb(227, 141, 55)';

const snapshotFiles = () => {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/^_.*\.jpg$/.test(entry.name)) found.push(path);
    }
  };
  walk(server.home);
  return found;
};

describe('with a camera showing the QR code ABC123', () => {
  let browsers;
  before(async () => {
    browsers = await cameraBrowser(codeVideo('qr', 'ABC123'));
  });
  after(async () => browsers?.close());

  test('CAM ON, CAM PHOTO and SELECIONAR put the snapshot in the caller; only this session reads it', async (t) => {
    const page = await demonstration(browsers, t);
    await openForm(page, 'UniButton1', 'frmWEBCAM');
    await page.waitForFunction(() => typeof window.ov_cameraOn === 'function', null, { timeout: WAIT_MS });
    await press(page, 'frmWEBCAM.btnCamPower');
    assert.equal(await caption(page, 'frmWEBCAM.btnCamPower'), 'CAM OFF');
    await page.waitForFunction(() => document.querySelector('#player')?.videoWidth > 0, null, { timeout: WAIT_MS });

    await press(page, 'frmWEBCAM.btnCamShot');
    await page.waitForFunction(() => window.frmWEBCAM.imgCap.el.getClientRects().length > 0 &&
      window.frmWEBCAM.imgCap.config.url, null, { timeout: WAIT_MS });
    assert.equal(await caption(page, 'frmWEBCAM.btnCamPower'), 'CAM ON', 'the snapshot switched the camera off');
    assert.equal(await visible(page, 'frmWEBCAM.htmlWEBCAM'), false);
    const [file] = snapshotFiles();
    assert.ok(file, 'the snapshot is stored');
    assert.ok(statSync(file).size > 1000);

    await press(page, 'frmWEBCAM.btnSelPhoto');
    await page.waitForFunction(() => !window.frmWEBCAM, null, { timeout: WAIT_MS });
    const shown = await page.evaluate((id) => document.querySelector(id + ' img')?.getAttribute('src'),
      await screenControl(page, 'imgCap'));
    assert.ok(shown, "the demonstration's picture is the snapshot");
    const picture = await page.request.get(new URL(shown, server.url).href);
    assert.equal(picture.status(), 200);
    assert.equal(picture.headers()['content-type'], 'image/jpeg');

    const stranger = await browsers.newContext();
    t.after(() => stranger.close());
    const answer = await stranger.request.get(new URL(shown, server.url).href);
    assert.notEqual(answer.status(), 200, 'another browser cannot read the snapshot');
  });

  test('a forged snapshot shows an error and stores nothing', async (t) => {
    const page = await demonstration(browsers, t);
    await openForm(page, 'UniButton1', 'frmWEBCAM');
    const before = snapshotFiles().map((f) => [f, statSync(f).mtimeMs]);
    for (const img of ['xx', Buffer.from('not a picture at all').toString('base64')]) {
      await answered(page, () => page.evaluate((value) =>
        window.ajaxRequest(window.frmWEBCAM.htmlWEBCAM, 'saveimg', ['img=' + value]), img));
      await page.locator('.swal2-popup', { hasText: 'not' }).waitFor({ timeout: WAIT_MS });
      await clickAsPerson(page, page.locator('.swal2-confirm'));
      await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
    }
    assert.equal(await visible(page, 'frmWEBCAM.imgCap'), false, 'no preview');
    assert.deepEqual(snapshotFiles().map((f) => [f, statSync(f).mtimeMs]), before, 'nothing stored');
  });

  test('the QR-code reader reads the code once and stops reading', async (t) => {
    const page = await demonstration(browsers, t);
    await openForm(page, 'UniButton3', 'frmQRCODE');
    assert.deepEqual(await colours(page, 'frmQRCODE', ['btnCamPower']), [['READ OFF', RED]]);
    assert.equal(await toastSeen(page, 'QrCODE Captured:'), 'QrCODE Captured:ABC123');
    await page.waitForFunction(() => window.frmQRCODE.btnCamPower.el.textContent.trim() === 'READ ON',
      null, { timeout: WAIT_MS });
    assert.equal(await visible(page, 'frmQRCODE.htmlWEBCAM'), false);
    // Leaving through "<": no answer, so the demonstration shows no alert.
    await press(page, 'frmQRCODE.labExit');
    await page.waitForFunction(() => !window.frmQRCODE, null, { timeout: WAIT_MS });
    assert.equal(await page.locator('.swal2-popup').count(), 0);
  });
});

describe('with a camera showing a QR code of markup', () => {
  let browsers;
  const markup = '<img src=x onerror=window.__x=1>';
  before(async () => {
    browsers = await cameraBrowser(codeVideo('qr', markup));
  });
  after(async () => browsers?.close());

  test('the code read is shown as text', async (t) => {
    const page = await demonstration(browsers, t);
    await openForm(page, 'UniButton3', 'frmQRCODE');
    assert.equal(await toastSeen(page, 'QrCODE Captured:'), 'QrCODE Captured:' + markup);
    assert.equal(await page.evaluate(() => window.__x), undefined);
  });
});

describe('with a camera showing the Code 128 barcode 12345670', () => {
  let browsers;
  before(async () => {
    browsers = await cameraBrowser(codeVideo('code128', '12345670'));
  });
  after(async () => browsers?.close());

  test('Init and Start read the barcode', async (t) => {
    const page = await demonstration(browsers, t);
    await openForm(page, 'UniButton4', 'frmBARCODE');
    // Its buttons in their colours before Init; the window fills the
    // screen's height and its width beside the docked menu.
    assert.deepEqual(await colours(page, 'frmBARCODE', ['btnInit', 'btnStart', 'btnReset']),
      [['Init', RED], ['', GREEN], ['Reset', ORANGE]]);
    const box = await page.evaluate(() => ({ form: window.frmBARCODE.el.getBoundingClientRect().toJSON(),
      menu: window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width, width: innerWidth, height: innerHeight }));
    assert.ok(box.form.top === 0 && box.form.height === box.height && box.form.width === box.width - box.menu,
      JSON.stringify(box));
    await page.screenshot({ path: '/tmp/camera-barcode-1360.png' });
    await page.waitForFunction(() => typeof window.getScan === 'function' && window.ZXing, null, { timeout: WAIT_MS });
    await press(page, 'frmBARCODE.btnInit');
    await page.waitForFunction(() => document.getElementById('startButton')?.onclick, null, { timeout: WAIT_MS });
    await press(page, 'frmBARCODE.btnStart');
    assert.equal(await toastSeen(page, 'BarCode Captured:'), 'BarCode Captured:12345670');
    assert.equal(await page.locator('#result').textContent(), '12345670');
  });
});
