// The service components seen from a browser: alerts and their answers,
// wait masks, uploads, downloads and cache files of a session, the
// connection bar, the error page of a page that failed, and the control
// panel's session monitor (against the product, whose server module has the
// control-panel log-in).
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { freePort, launchBrowser, startServer, startTestApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let app;
let browser;

before(async () => {
  app = await startTestApp({ env: { OV_TEST_MAIN: 'TfrmTestServices' } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const FORM = 'frmTestServices';

async function openForm() {
  const page = await browser.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].labResult && window.ov.sessionId, FORM);
  return page;
}

const elementOf = async (page, name) =>
  '#' + (await page.evaluate(([f, n]) => window[f][n].config.jsName, [FORM, name])) + '_id';
async function click(page, name) {
  await clickAsPerson(page, await elementOf(page, name));
}
const result = (page) => page.evaluate((f) => window[f].labResult.el.textContent, FORM);
async function waitResult(page, expected) {
  await page.waitForFunction(
    ([f, e]) => (e instanceof RegExp ? e.test(window[f].labResult.el.textContent) : window[f].labResult.el.textContent === e),
    [FORM, expected],
  );
}

test('an alert answers its component: confirmed, cancelled and closed with Escape', async () => {
  const cases = [
    { button: 'btnAlertInfo', title: 'Saved', answer: (p) => clickAsPerson(p, '.swal2-confirm'), expected: 'confirmed by ovSweetAlert' },
    { button: 'btnAlertAsk', title: 'Proceed?', answer: (p) => clickAsPerson(p, '.swal2-cancel'), expected: 'dismissed: cancel' },
    { button: 'btnAlertAsk', title: 'Proceed?', answer: (p) => p.keyboard.press('Escape'), expected: 'dismissed: esc' },
  ];
  const page = await openForm();
  for (const c of cases) {
    await click(page, c.button);
    await page.waitForSelector('.swal2-popup.swal2-show');
    assert.equal(await page.textContent('.swal2-title'), c.title);
    await c.answer(page);
    await waitResult(page, c.expected);
    await page.waitForSelector('.swal2-container', { state: 'detached' });
  }
  // The text is HTML, the icon follows the type, the cancel button only when asked for.
  await click(page, 'btnAlertInfo');
  await page.waitForSelector('.swal2-popup.swal2-show');
  assert.equal(await page.innerHTML('.swal2-html-container'), '<b>It</b> worked');
  assert.ok(await page.isVisible('.swal2-icon.swal2-success'));
  assert.equal(await page.isVisible('.swal2-cancel'), false);
  await clickAsPerson(page, '.swal2-confirm');
  await waitResult(page, 'confirmed by ovSweetAlert');
  await page.close();
});

// The answer to a click shows an alert and asks for the focus in the first
// edit; a person may click into the second one while that answer is on its
// way. Once the alert is closed, typing goes into the edit he chose, else
// into the one asked for.
test('a focus asked for with an alert comes once it is closed, unless the person chose another edit meanwhile', async () => {
  for (const [meanwhile, typedInto] of [[null, 'edFirst'], ['edSecond', 'edSecond']]) {
    const page = await openForm();
    await page.waitForFunction(() => !window.ov.posting);
    let release;
    const answerHeld = new Promise((resolve) => { release = resolve; });
    await page.route('**/ov/event', async (route) => {
      await answerHeld;
      await route.continue();
    }, { times: 1 });
    await click(page, 'btnAlertFocus');
    if (meanwhile) await clickAsPerson(page, (await elementOf(page, meanwhile)) + '-inputEl');
    release();
    await page.waitForSelector('.swal2-popup.swal2-show');
    await clickAsPerson(page, '.swal2-confirm');
    await waitResult(page, 'confirmed by ovSweetAlert');
    await page.keyboard.type('typed');
    assert.deepEqual(await page.evaluate((f) => [window[f].edFirst.inputEl.value, window[f].edSecond.inputEl.value], FORM),
      typedInto === 'edFirst' ? ['typed', ''] : ['', 'typed'], String(meanwhile));
    await page.close();
  }
});

test('an answer to an alert that is not open runs no handler', async () => {
  const page = await openForm();
  // The alert component has no element: learn its id from the script that opens it.
  await page.evaluate(() => {
    const open = window.ov.services.alert;
    window.ov.services.alert = (id, options) => {
      window.lastAlertId = id;
      open(id, options);
    };
  });
  await click(page, 'btnAlertInfo');
  await page.waitForSelector('.swal2-popup.swal2-show');
  await clickAsPerson(page, '.swal2-confirm');
  await waitResult(page, 'confirmed by ovSweetAlert');
  // The same component answered again, with nothing open: refused.
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        document.addEventListener('ov:idle', resolve, { once: true });
        window.ov.post(window.lastAlertId, 'alert', { result: 'dismiss', reason: 'forged' });
      }),
  );
  assert.equal(await result(page), 'confirmed by ovSweetAlert');
  await page.close();
});

test('wait masks stay up while the handler works and go when it has answered', async () => {
  const cases = [
    { button: 'btnSlow', text: 'Working on it', done: 'slow done' },
    { button: 'btnScreenMask', text: 'Screen busy', done: 'screen done' },
    { button: 'btnFormMask', text: 'Form busy', done: 'form done' },
  ];
  const page = await openForm();
  for (const c of cases) {
    await click(page, c.button);
    const mask = page.locator('.ov-mask', { hasText: c.text });
    await mask.waitFor({ state: 'visible' });
    // The handler sleeps a second: its answer has not come yet.
    assert.equal(await result(page), 'ready');
    await waitResult(page, c.done);
    await mask.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.ov-mask').count(), 0);
    await page.evaluate((f) => { window[f].labResult.el.textContent = 'ready'; }, FORM);
  }
  await page.close();
});

test('an upload is stored in its target folder under a safe name; a file too large is refused', async () => {
  const page = await openForm();
  const uploads = join(app.home, 'uploads');
  const input = (await elementOf(page, 'upFile')) + '-inputEl';
  const send = (await elementOf(page, 'upFile')) + '-window .ov-upload-send';
  for (const [i, stored] of ['notes__t_.txt', 'notes__t_-1.txt'].entries()) {
    await click(page, 'btnUpload');
    await page.waitForSelector(input, { state: 'visible' });
    assert.equal(await page.getAttribute(input, 'accept'), 'text/plain,.txt');
    await page.setInputFiles(input, { name: 'notes été.txt', mimeType: 'text/plain', buffer: Buffer.from(`note ${i}`) });
    await clickAsPerson(page, send);
    await waitResult(page, `stored ${join(uploads, stored)} from notes été.txt`);
    assert.equal(readFileSync(join(uploads, stored), 'utf8'), `note ${i}`);
    await page.waitForSelector(input, { state: 'hidden' });
  }

  await click(page, 'btnUpload');
  // (Opening the window clears the input: pick the file once it is open.)
  await page.waitForSelector(input, { state: 'visible' });
  await page.setInputFiles(input, { name: 'big.txt', mimeType: 'text/plain', buffer: Buffer.alloc(2000, 'x') });
  const [answer] = await Promise.all([
    page.waitForResponse((r) => r.url().includes('/ov/upload')),
    clickAsPerson(page, send),
  ]);
  assert.equal(answer.status(), 413);
  const message = 'The file is larger than the maximum allowed size (1 KB).';
  await page.waitForSelector('.swal2-popup.swal2-show');
  assert.equal(await page.textContent('.swal2-html-container'), message);
  await clickAsPerson(page, '.swal2-confirm');
  assert.equal(await page.textContent((await elementOf(page, 'upFile')) + '-window .ov-upload-note'), message);
  assert.deepEqual(readdirSync(uploads).sort(), ['notes__t_-1.txt', 'notes__t_.txt']);
  assert.match(await result(page), /notes__t_-1\.txt/);
  await clickAsPerson(page, (await elementOf(page, 'upFile')) + '-window .ov-upload-cancel');
  await page.waitForSelector(input, { state: 'hidden' });
  await page.close();
});

test('one open upload window takes one file; a post without its window or too large is refused unread', async () => {
  const page = await openForm();
  const id = await page.evaluate(() => ov.sessionId);
  const upId = await page.evaluate((f) => window[f].upFile.id, FORM);
  const send = (bytes) => page.evaluate(async ([uid, size]) => {
    const res = await fetch(`/ov/upload?id=${uid}`, {
      method: 'POST', headers: { 'X-OV-Session': ov.sessionId, 'X-OV-File-Name': 'x.txt' }, body: 'x'.repeat(size),
    });
    return [res.status, await res.json().catch(() => ({}))];
  }, [upId, bytes]);
  assert.ok(id && upId);
  assert.equal((await send(10))[0], 404, 'no window is open');
  await click(page, 'btnUpload');
  await page.waitForSelector((await elementOf(page, 'upFile')) + '-inputEl', { state: 'visible' });
  const [tooLarge, refusal] = await send(5000);
  assert.equal(tooLarge, 413);
  assert.equal(refusal.error, 'The file is larger than the maximum allowed size (1 KB).');
  assert.equal((await send(10))[0], 200);
  const [second, why] = await send(10);
  assert.equal(second, 409);
  assert.match(why.error, /No more files/);
  await page.close();
});

test('a download reaches the browser under the name the handler gave', async () => {
  const page = await openForm();
  const [download] = await Promise.all([page.waitForEvent('download'), click(page, 'btnDownload')]);
  assert.equal(download.suggestedFilename(), 'Relatório de março.txt');
  assert.equal(readFileSync(await download.path(), 'utf8'), 'downloaded text');
  await page.close();
});

test('a cache file is shown to its own session only, and its folder goes with the session', async () => {
  const page = await openForm();
  const sessionId = await page.evaluate(() => window.ov.sessionId);
  const [shown] = await Promise.all([
    page.waitForResponse((r) => r.url().includes('/ov/cache/') && r.request().resourceType() === 'document'),
    click(page, 'btnPdf'),
  ]);
  await waitResult(page, /^\/ov\/cache\//);
  const url = await result(page);
  assert.match(url, new RegExp(`^/ov/cache/${sessionId}/[0-9a-f]{32}/[0-9a-f]{24}\\.pdf$`));
  assert.equal(shown.status(), 200);
  assert.equal(shown.headers()['content-type'], 'application/pdf');
  assert.equal(await page.evaluate((f) => window[f].urlPdf.el.getAttribute('src'), FORM), url);
  const own = await page.request.get(app.url + url);
  assert.equal(own.status(), 200);
  assert.match((await own.body()).toString('latin1'), /^%PDF-1\.4[\s\S]*%%EOF\n$/);
  const folder = join(app.home, 'temp', sessionId);
  assert.equal(readdirSync(folder).length, 1);

  // Another browser, and a request without the cookie, get nothing.
  const other = await launchBrowser();
  try {
    const stranger = await other.newPage();
    assert.equal((await stranger.request.get(app.url + url)).status(), 404);
  } finally {
    await other.close();
  }
  assert.equal((await fetch(app.url + url)).status, 404);

  // The session ends with its page: the folder goes.
  await page.close({ runBeforeUnload: false });
  const gone = await pollUntil(() => !existsSync(folder));
  assert.ok(gone, 'the cache folder of the ended session is still there');
});

// A failure, or a refusal for now (the server's room for posts is full, or
// the page had too many in flight).
for (const status of [503, 429]) {
  test(`a post answered ${status} shows the connection bar with the server texts and is sent again`, async () => {
    const page = await openForm();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    let attempts = 0;
    await page.route('**/ov/event', async (route) => {
      if (!/"name":"click"/.test(route.request().postData() || '')) return route.continue();
      attempts += 1;
      if (attempts === 1) return route.fulfill({ status, headers: { 'Retry-After': '1' }, body: 'not now' });
      await held;
      return route.continue();
    });
    await click(page, 'btnPing');
    const bar = page.locator('.ov-connection-bar');
    await bar.waitFor({ state: 'visible' });
    assert.equal(await bar.textContent(), 'Lost the serverTrying again');
    release();
    await waitResult(page, 'pong 1');
    // The retry went through: the bar says so (the default text) and goes.
    await page.waitForFunction(() => document.querySelector('.ov-connection-bar').textContent === 'Connection restored');
    await bar.waitFor({ state: 'hidden' });
    assert.equal(attempts, 2);
    await page.close();
  });
}

test('a page whose form cannot be made answers the error template', async () => {
  const broken = await startTestApp({ env: { OV_TEST_MAIN: 'TfrmTestServicesBroken' } });
  try {
    const res = await fetch(broken.url + '/');
    assert.equal(res.status, 500);
    const body = await res.text();
    assert.match(body, /<p id="message">broken &lt;b&gt;form&lt;\/b&gt; &amp; &quot;quotes&quot;<\/p>/);
    assert.match(body, /<a id="restart" href="\/">/);
  } finally {
    await broken.stop();
  }
});

test('the control panel: refusals, the session monitor, and ending a session', async () => {
  const server = await startServer({ port: await freePort() });
  const panel = await launchBrowser();
  try {
    const user = await browser.newPage();
    await user.goto(server.url + '/');
    await user.waitForFunction(() => window.ov && window.ov.sessionId);
    const sessionId = await user.evaluate(() => window.ov.sessionId);

    const basic = (u, p) => 'Basic ' + Buffer.from(`${u}:${p}`).toString('base64');
    const good = basic('orventaadmin', 'Orventa#Admin26');
    const form = (token) => `session=${sessionId}&token=${token}`;
    const refusals = [
      { what: 'no log-in', path: '/server', init: {}, status: 401 },
      { what: 'a wrong password', path: '/server', init: { headers: { Authorization: basic('orventaadmin', 'wrong') } }, status: 401 },
      { what: 'a wrong user', path: '/server', init: { headers: { Authorization: basic('ORVENTAADMIN', 'Orventa#Admin26') } }, status: 401 },
      { what: 'a form without the page token', path: '/server/terminate', status: 403,
        init: { method: 'POST', headers: { Authorization: good, 'Content-Type': 'application/x-www-form-urlencoded' }, body: form('0') } },
      { what: 'a terminate by GET', path: '/server/terminate', init: { headers: { Authorization: good } }, status: 405 },
    ];
    for (const r of refusals) {
      const res = await fetch(server.url + r.path, { ...r.init, redirect: 'manual' });
      assert.equal(res.status, r.status, r.what);
      if (r.status === 401) assert.match(res.headers.get('www-authenticate'), /^Basic /);
    }

    const admin = await panel.newPage();
    await admin.setExtraHTTPHeaders({ Authorization: good });
    const page = await admin.goto(server.url + '/server');
    assert.equal(page.status(), 200);
    const row = admin.locator(`tr[data-session="${sessionId}"]`);
    assert.equal(await row.locator('td').first().textContent(), sessionId.slice(0, 8));
    assert.equal(await row.locator('td').nth(2).textContent(), '127.0.0.1');
    assert.match(await row.locator('td').nth(3).textContent(), /^\d+ s$/);

    const [ended] = await Promise.all([
      admin.waitForResponse((r) => r.url().endsWith('/server/terminate')),
      admin.waitForResponse((r) => r.url() === server.url + '/server' && r.request().method() === 'GET'),
      clickAsPerson(admin, row.locator('button')),
    ]);
    assert.equal(ended.status(), 303);
    await admin.waitForLoadState('load');
    const unlisted = await pollUntil(async () => (await admin.reload(), (await admin.locator(`tr[data-session="${sessionId}"]`).count()) === 0));
    assert.ok(unlisted, 'the ended session is still listed in the control panel');
    // The session's next post learns that it has ended.
    const [end] = await Promise.all([
      user.waitForResponse((r) => r.url().includes('/ov/end?s=')),
      user.evaluate(() => window.ov.post(0, 'noop')),
    ]);
    assert.equal(end.status(), 200);
    await user.waitForURL(/\/ov\/end\?s=/);
    assert.equal(await user.evaluate(() => typeof window.ov), 'undefined');
    await user.close();
  } finally {
    await panel.close();
    await server.stop();
    server.cleanup();
  }
});

// Runs check until it holds (at most ~10 s); whether it held.
async function pollUntil(check) {
  for (let i = 0; i < 100; i += 1) {
    if (await check()) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}
