// The main screen's router of the events page scripts post to its HTML frame,
// seen from a browser after a real log-in: the clipboard, forged events that
// must change nothing, and browser text shown as text.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, click, enterMainScreen, messageShown, toastSeen } from './lib/main_screen.mjs';

let server;
let browsers;

before(async () => {
  server = await startServerWithFixtures('sqlite');
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await server?.stop();
});

// Posts an event to the main screen's HTML frame as a page script does and
// waits until the server has answered it.
async function post(page, event, params) {
  await page.evaluate(([e, p]) => new Promise((resolve) => {
    document.addEventListener('ov:idle', () => resolve(), { once: true });
    window.ajaxRequest(window.MainForm.htmlFrame, e, p);
  }), [event, params]);
}

test('a copied text keeps its quotes and backslash and opens no dialog', async (t) => {
  const page = await enterMainScreen(browsers, t, server);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  let alerts = 0;
  page.on('dialog', (d) => { alerts += 1; d.dismiss(); });
  // A backslash before a quote would end a quote-doubled literal and run the rest.
  const text = 'He said "it\'s C:\\temp\\new" \\\'+alert(1)+\\\' <b>now</b>';
  await post(page, '_CopyToClipBoard', ['content=' + text]);
  await page.waitForFunction((want) => navigator.clipboard.readText().then((got) => got === want), text,
    { timeout: WAIT_MS });
  assert.equal(await toastSeen(page, 'Copied to clipboard: '), `Copied to clipboard: ${text} !`);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.swal2-popup b, .toasty b').length), 0);
  assert.equal(alerts, 0);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.swal2-popup').length), 0);
});

test('forged events leave the main screen and its session alone', async (t) => {
  const page = await enterMainScreen(browsers, t, server);
  const closed = [];
  page.on('framenavigated', (f) => f === page.mainFrame() && closed.push(f.url()));
  // The main screen never asked the router to close it; no grid sent these.
  await post(page, '_CloseForm', ['form=MainForm']);
  await post(page, '_SetFormLeft', ['form=MainForm', 'value=500']);
  await post(page, '_actionCol', ['btn=labbtnExit', 'form=MainForm', 'grid=pgGeneral']);
  await post(page, '_CloseForm', ['form=frmLogin']);
  assert.deepEqual(closed, []);
  // Still the same session: the notifications button answers.
  await click(page, 'btnNotifications');
  await page.waitForFunction(() => window.MainForm.paNotifications.config.visible !== false, null,
    { timeout: WAIT_MS });
  assert.equal(await page.evaluate(() => window.MainForm.paBackGround.el.getBoundingClientRect().left >= 0), true);
});

test('browser text in messages shows as text', async (t) => {
  const page = await enterMainScreen(browsers, t, server);
  await page.evaluate(() => { window.__hacked = false; });
  const item = '<img src=x onerror="window.__hacked=true">Pneu & Roda';
  await post(page, '_dashboard', ['item=' + item]);
  await messageShown(page);
  assert.equal(await page.evaluate(() => window.frmMessage.memoMensagem.el.querySelector('.centerTxt').textContent), item);
  assert.equal(await page.evaluate(() => window.frmMessage.memoMensagem.el.querySelector('img')), null);
  assert.equal(await page.evaluate(() => window.__hacked), false);
});

