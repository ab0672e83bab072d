// The UI platform seen from a browser: the test application of tests/app
// driven in Chromium. Each test logs in to a new session first.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, startTestApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let app;
let browser;

before(async () => {
  app = await startTestApp();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

// The text of a control of the main form, read through its browser object.
const text = (page, name) => page.evaluate((n) => window.MainForm[n].el.textContent, name);
const elementId = (page, path) => page.evaluate((p) => p.split('.').reduce((o, k) => o[k], window).config.jsName + '_id', path);
async function click(page, path) {
  await clickAsPerson(page, '#' + (await elementId(page, path)));
}
async function waitText(page, name, expected) {
  await page.waitForFunction(
    ([n, e]) => window.MainForm && window.MainForm[n] && window.MainForm[n].el.textContent === e,
    [name, expected],
  );
}

// Resolves once check() holds; fails after 10 s.
async function waitFor(check, what = 'condition') {
  for (const end = Date.now() + 10000; !check(); ) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function loggedIn() {
  const page = await browser.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.frmTestLogin && window.frmTestLogin.btnLogin);
  await click(page, 'frmTestLogin.btnLogin');
  await page.waitForFunction(() => window.MainForm && window.MainForm.labResult);
  return page;
}

test('a form made of three inherited definitions', async () => {
  const page = await loggedIn();
  assert.equal(await text(page, 'labTitle'), 'Main title');
  assert.equal(await text(page, 'labMiddle'), 'added by the middle definition');
  const color = await page.evaluate(() => getComputedStyle(window.MainForm.pnTop.el).backgroundColor);
  assert.equal(color, 'rgb(166, 202, 240)');
  await page.close();
});

test('typed text reaches the handler, whose label change comes back', async () => {
  const page = await loggedIn();
  await page.fill('#' + (await elementId(page, 'MainForm.edName')) + '-inputEl', 'Ana');
  await click(page, 'MainForm.btnHello');
  await waitText(page, 'labResult', 'Hello Ana');
  await page.close();
});

test('a blocking question, with a nested question inside, answers its handler', async () => {
  const page = await loggedIn();
  await click(page, 'MainForm.btnAsk');
  await page.waitForFunction(() => window.frmTestQuestion && window.frmTestQuestion.btnNested);
  await click(page, 'frmTestQuestion.btnNested');
  await page.waitForFunction(() => window.frmNestedQuestion && window.frmNestedQuestion.btnYes);
  await click(page, 'frmNestedQuestion.btnYes');
  await page.waitForFunction(() => window.frmTestQuestion.labQuestion.el.textContent === 'nested answered 6');
  await click(page, 'frmTestQuestion.btnYes');
  await waitText(page, 'labResult', 'answer yes after nested 6');
  await page.close();
});

test('a modal with a close callback returns at once and calls back on close', async () => {
  const page = await loggedIn();
  await click(page, 'MainForm.btnCallback');
  await waitText(page, 'labResult', 'callback shown');
  await click(page, 'frmTestQuestion.btnNo');
  await waitText(page, 'labResult', 'callback 7');
  await page.close();
});

test('a flush in the middle of a handler reaches the browser before the handler ends', async () => {
  const page = await loggedIn();
  await click(page, 'MainForm.btnFlush');
  await waitText(page, 'labResult', 'step 1');
  await waitText(page, 'labResult', 'step 2');
  await page.close();
});

test('a cookie set in one session is read by the next', async () => {
  const page = await loggedIn();
  await page.fill('#' + (await elementId(page, 'MainForm.edName')) + '-inputEl', 'Bea');
  await click(page, 'MainForm.btnCookie');
  await waitText(page, 'labResult', 'cookie set');
  const second = await loggedIn();
  await waitText(second, 'labCookie', 'cookie: Bea');
  await page.close();
  await second.close();
});

test('a resize reports the new screen size', async () => {
  const page = await loggedIn();
  await page.setViewportSize({ width: 900, height: 700 });
  await waitText(page, 'labSize', '900x700');
  await page.close();
});

test('right-to-left mirrors the layout', async () => {
  const page = await loggedIn();
  await page.setViewportSize({ width: 1000, height: 700 });
  await click(page, 'MainForm.btnRtl');
  await waitText(page, 'labResult', 'rtl');
  assert.equal(await page.evaluate(() => document.dir), 'rtl');
  // edName stands 8 pixels from the left in the design: now from the right.
  const box = await page.evaluate(() => {
    const r = window.MainForm.edName.el.getBoundingClientRect();
    return { right: r.right, width: window.innerWidth };
  });
  assert.ok(box.width - box.right < 40, `edName ends ${box.width - box.right}px from the right`);
  await page.close();
});

test('ajaxRequest from an HTML frame reaches its handler with its parameters', async () => {
  const page = await loggedIn();
  await clickAsPerson(page, '#ajaxButton');
  await waitText(page, 'labResult', 'ajax hello from htmlFrame: a=1, b=two words');
  await page.close();
});

test('events for hidden or disabled controls are refused', async () => {
  const page = await loggedIn();
  for (const name of ['btnHidden', 'btnDisabled']) {
    // A forged post: the handler would answer with its label change.
    const answer = await page.evaluate(async (n) => {
      const r = await fetch('/ov/event', {
        method: 'POST',
        headers: { 'X-OV-Session': ov.sessionId },
        body: JSON.stringify({ events: [{ id: window.MainForm[n].id, name: 'click', params: {} }] }),
      });
      return { status: r.status, body: await r.text() };
    }, name);
    assert.equal(answer.status, 200);
    assert.doesNotMatch(answer.body, /refused control ran/, name);
  }
  const refusals = () => app.log().match(/>>> event refused: click for a control that is gone, hidden or disabled/g) || [];
  // Refusals of one page are logged once a while, the first whole.
  await waitFor(() => refusals().length === 1, 'the refusal in the log');
  // The session goes on: the next event is answered from the same state.
  await click(page, 'MainForm.btnHello');
  await waitText(page, 'labResult', 'Hello ');
  await page.close();
});
