// The block grid seen from a browser, on the demonstration screen of the core
// test application (tests/coreapp/BlockGridDemoForm): a row of three
// medium blocks and the fourth wrapping, a fixed-width block flush right, a
// disabled block left alone, phone heights, a collapsing head, and a height
// expression dividing by zero that the session survives.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowserContexts, openLoopbackPage, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const LIMIT = { timeout: 90_000 };
const PHONE_UA = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
  '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1';

let app;
let browsers;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmBlockGridDemo' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

async function openSession(t, contextOptions = {}) {
  const page = await openLoopbackPage(browsers, t, app.url + '/', contextOptions);
  // Laid out for the size the browser reported.
  await page.waitForFunction(() => window.MainForm && window.MainForm.labLayouts &&
    Number(window.MainForm.labLayouts.el.textContent) >= 2);
  return page;
}

// A block's place and size inside the grid container, as drawn.
function box(page, name) {
  return page.evaluate((n) => {
    const grid = window.MainForm.paGrid.el.getBoundingClientRect();
    const r = window.MainForm[n].el.getBoundingClientRect();
    return { left: Math.round(r.left - grid.left), top: Math.round(r.top - grid.top),
      width: Math.round(r.width), height: Math.round(r.height) };
  }, name);
}

test('blocks flow in rows of twelve columns', LIMIT, async (t) => {
  const page = await openSession(t);
  for (const [name, left] of [['ovBlock1', 15], ['ovBlock2', 415], ['ovBlock3', 815]]) {
    const b = await box(page, name);
    assert.deepEqual([b.left, b.top, b.width], [left, 15, 385], name);
  }
  const fourth = await box(page, 'ovBlock4');
  assert.deepEqual([fourth.left, fourth.top], [15, 15 + 15 + 60]);
  const wide = await box(page, 'ovBlock6');
  const narrow = await box(page, 'ovBlock7');
  assert.deepEqual([wide.left, wide.width, narrow.left, narrow.width], [15, 1164, 1179, 36]);
  assert.deepEqual(await box(page, 'ovBlock5'), { left: 7, top: 7, width: 7, height: 7 });  // disabled
  assert.equal((await box(page, 'ovBlock1')).height, 48);
});

test('a phone held upright takes the mobile height', LIMIT, async (t) => {
  const page = await openSession(t, { viewport: { width: 390, height: 844 }, userAgent: PHONE_UA,
    isMobile: true, hasTouch: true });
  assert.equal((await box(page, 'ovBlock1')).height, 150);
});

test('a collapsing head folds and unfolds its block', LIMIT, async (t) => {
  const page = await openSession(t);
  const open = (await box(page, 'ovBlock12')).height;
  assert.ok(open > 100, `open height ${open}`);
  assert.match(await page.evaluate(() => window.MainForm.labHead02.el.innerHTML), /fa-angle-up/);
  const head = await page.evaluate(() => window.MainForm.labHead02.config.jsName + '_id');
  // The head shows only its icon, which has no glyph without the icon font.
  const click = () => page.dispatchEvent('#' + head, 'click');
  await click();
  await page.waitForFunction(() => Math.round(window.MainForm.ovBlock12.el.getBoundingClientRect().height) === 28);
  assert.match(await page.evaluate(() => window.MainForm.labHead02.el.innerHTML), /fa-angle-down/);
  await click();
  await page.waitForFunction(() => /fa-angle-up/.test(window.MainForm.labHead02.el.innerHTML) &&
    window.MainForm.ovBlock12.el.getBoundingClientRect().height > 100);
});

test('a height expression dividing by zero is reported and the session goes on', LIMIT, async (t) => {
  const page = await openSession(t);
  const button = await page.evaluate(() => window.MainForm.btnBroken.config.jsName + '_id');
  await clickAsPerson(page, '#' + button);
  await page.waitForSelector('.swal2-popup');
  assert.match(await page.textContent('.swal2-popup'), /ovBlocks\( p1\[3\] \): Division by zero/);
  await page.evaluate(() => window.Swal.close());
  await clickAsPerson(page, '#' + button);
  await page.waitForFunction(() => Number(window.MainForm.labLayouts.el.textContent) >= 4);
});
