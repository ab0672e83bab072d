// The layout toolkit seen from browsers, on the demonstration screen of the
// core test application (tests/coreapp/LayoutDemoForm): form sizing from
// hints at desktop, narrow and phone-landscape sizes, the alignment pass as
// the window changes, callouts, animations, and the page libraries the
// toolkit registers.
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
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmLayoutDemo' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

// A session of the demonstration screen, laid out for the reported screen.
async function openSession(t, contextOptions = {}) {
  const page = await openLoopbackPage(browsers, t, app.url + '/', contextOptions);
  await waitForLayouts(page, 2);
  return page;
}

const text = (page, name) => page.evaluate((n) => window.MainForm[n].el.textContent, name);
const elementId = (page, name) => page.evaluate((n) => window.MainForm[n].config.jsName + '_id', name);
const layouts = (page) => page.evaluate(() => Number(window.MainForm.labLayouts.el.textContent) || 0);

async function waitForLayouts(page, count) {
  await page.waitForFunction((c) => window.MainForm && window.MainForm.labLayouts &&
    Number(window.MainForm.labLayouts.el.textContent) >= c, count);
}

async function click(page, name) {
  await clickAsPerson(page, '#' + await elementId(page, name));
}

// The window size changes; resolves once the server has laid the screen out
// for it.
async function resize(page, width, height) {
  const before = await layouts(page);
  await page.setViewportSize({ width, height });
  await waitForLayouts(page, before + 1);
}

// Opens the dialog with a hint; resolves with its place and size once shown.
async function openDialog(page, hint) {
  // The open dialog goes first, through the main screen's router.
  if (await page.evaluate(() => !!window.frmLayoutDialog)) {
    await page.evaluate(() => window.ajaxRequest(window.MainForm.htmlFrame, '_CloseForm', ['form=frmLayoutDialog']));
    await page.waitForFunction(() => !window.frmLayoutDialog);
  }
  const before = await layouts(page);
  await page.fill('#' + await elementId(page, 'edHint') + '-inputEl', hint);
  await click(page, 'btnOpen');
  await waitForLayouts(page, before + 1);
  await page.waitForFunction(() => window.frmLayoutDialog &&
    !window.frmLayoutDialog.el.classList.contains('ov-unshown'));
  return dialogBox(page);
}

const dialogBox = (page) => page.evaluate(() => {
  const r = window.frmLayoutDialog.el.getBoundingClientRect();
  return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
});

const visible = (page, name) => page.evaluate((n) => {
  const el = window.MainForm[n].el;
  return el.isConnected && getComputedStyle(el).display !== 'none' && el.offsetParent !== null;
}, name);

test('dialogs take their size and place from their hints on a desktop screen', LIMIT, async (t) => {
  const page = await openSession(t);
  assert.deepEqual(await openDialog(page, '[[modal:|width:600|height:400]]'),
    { left: 340, top: 200, width: 600, height: 400 });
  const right = await openDialog(page, '[[frm-align:right|width:420]]');
  assert.equal(right.left, 860);
  assert.equal(right.width, 420);
  assert.equal(right.top, 0);

  // The design size is written into the hint once, however often it is laid out.
  await openDialog(page, '[[modal:]]');
  await resize(page, 1280, 780);
  const hint = await text(page, 'labDialog');
  assert.equal(hint, '[[height:600|ov_hupd|width:800|ov_wupd|modal:]]');
  assert.equal(hint.split('ov_wupd').length - 1, 1);
  assert.deepEqual(page.errors, []);
});

test('a desktop window 700 wide is a phone screen: a max form fills it', LIMIT, async (t) => {
  const page = await openSession(t, { viewport: { width: 700, height: 600 } });
  assert.deepEqual(await openDialog(page, '[[width:max|height:max]]'),
    { left: 0, top: 0, width: 700, height: 600 });
});

test('in phone landscape a dialog opens 500 wide unless its width is fixed', LIMIT, async (t) => {
  const page = await openSession(t, {
    viewport: { width: 844, height: 390 }, userAgent: PHONE_UA, isMobile: true, hasTouch: true,
  });
  const wide = await openDialog(page, '[[modal:|width:800]]');
  assert.equal(wide.width, 500);
  assert.equal(wide.left, 172);
  const fixed = await openDialog(page, '[[modal:|width:800 fix]]');
  assert.equal(fixed.width, 800);
});

test('the alignment pass hides, shortens and centres by screen size', LIMIT, async (t) => {
  const page = await openSession(t);
  const full = 'A caption long enough to cut';
  assert.equal(await visible(page, 'labHide'), true);
  assert.equal(await text(page, 'labDots'), full);

  await resize(page, 700, 800);
  assert.equal(await visible(page, 'labHide'), false);
  assert.equal(await text(page, 'labDots'), 'A caption ...');

  await resize(page, 1280, 800);
  assert.equal(await visible(page, 'labHide'), true);
  assert.equal(await text(page, 'labDots'), full);

  const [box, label] = await page.evaluate(() => [window.MainForm.paBox, window.MainForm.labCentre]
    .map((c) => { const r = c.el.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; }));
  assert.ok(Math.abs(box.x - label.x) <= 1, `x ${box.x} ${label.x}`);
  assert.ok(Math.abs(box.y - label.y) <= 1, `y ${box.y} ${label.y}`);
});

test('a callout shows its text beside its target with its arrow and fades', LIMIT, async (t) => {
  const page = await openSession(t);
  await click(page, 'btnCallout');
  await page.waitForSelector('.ov-callout');
  const seen = await page.evaluate((id) => {
    const c = document.querySelector('.ov-callout');
    const target = document.getElementById(id).getBoundingClientRect();
    const r = c.getBoundingClientRect();
    return {
      text: c.querySelector('.ov-callout-body').textContent,
      bold: c.querySelector('.ov-callout-body b')?.textContent,
      theme: c.classList.contains('ov-callout-fancyblue'),
      arrow: !!c.querySelector('.ov-callout-arrow-top'),
      gap: Math.round(r.top - target.bottom),
      centred: Math.abs((r.left + r.width / 2) - (target.left + target.width / 2)) <= 1,
    };
  }, await elementId(page, 'labTarget'));
  assert.deepEqual(seen, { text: 'a "b" c', bold: 'c', theme: true, arrow: true, gap: 12, centred: true });
  await page.waitForFunction(() => !document.querySelector('.ov-callout'), null, { timeout: 10_000 });
  assert.deepEqual(page.errors, []);
});

test('jQuery animate moves the element and its completion reaches the server', LIMIT, async (t) => {
  const page = await openSession(t);
  await click(page, 'btnAnimate');
  await page.waitForFunction(() => window.MainForm.labAnim.el.textContent === 'done 600');
  assert.equal(await page.evaluate(() => window.MainForm.labMove.el.style.left), '600px');

  assert.equal(await page.evaluate(() => typeof window.gsapAnimFormShow), 'undefined');
  await click(page, 'btnGsap');
  await page.waitForFunction(() => typeof window.gsapAnimFormShow === 'function' &&
    typeof window.gsapAnimZoom === 'function' && typeof window.gsapAnimRotateZoom === 'function');
  await page.evaluate((id) => window.gsapAnimFormShow(id), await elementId(page, 'labMove'));
  assert.deepEqual(page.errors, []);
});

test('the page libraries load once each, without a 404, and may be cached for good', LIMIT, async (t) => {
  const page = await openSession(t);
  const libraries = ['bootstrap.min.css', 'all.min.css', 'flag-icons.min.css', 'apexcharts.css',
    'ov-toolkit.css', 'jquery.min.js', 'bootstrap.bundle.min.js', 'gsap.min.js', 'Chart.min.js',
    'raphael.min.js', 'justgage.min.js', 'apexcharts.min.js', 'ov-callout.js'];
  const files = page.responses.filter((r) => new URL(r.url()).pathname.startsWith('/files/'));
  assert.deepEqual(files.filter((r) => r.status() >= 400).map((r) => r.url()), []);
  for (const name of libraries) {
    const loads = files.filter((r) => new URL(r.url()).pathname.endsWith('/' + name));
    assert.equal(loads.length, 1, name);
    if (new URL(loads[0].url()).pathname.startsWith('/files/vendor/')) {
      assert.match(loads[0].url(), /\?v=[0-9a-f]+$/, name);
      assert.match((await loads[0].allHeaders())['cache-control'], /immutable/, name);
    }
  }
  assert.equal(await page.evaluate(() => typeof window.gsap + typeof window.Chart + typeof window.JustGage +
    typeof window.ApexCharts + typeof window.jQuery.fn.tooltip), 'objectfunctionfunctionfunctionfunction');
});

test('tool tips take a title, width, classes and a dismiss delay; inputs and panels update', LIMIT, async (t) => {
  const page = await openSession(t);
  const target = await elementId(page, 'labTarget');
  await page.evaluate((id) => Ext.create('Ext.tip.ToolTip', {
    target: id, html: '<b>body</b>', title: '<i>Title</i>', width: 180, cls: 'ov-tip-danger ov-tip-text-black',
    dismissDelay: 300,
  }), target);
  await page.hover('#' + target);
  const tip = await page.evaluate(() => {
    const el = document.querySelector('.ov-tip');
    return {
      title: el.querySelector('.ov-tip-title').textContent,
      body: el.querySelector('.ov-tip-body').innerHTML,
      width: Math.round(el.getBoundingClientRect().width),
      danger: el.classList.contains('ov-tip-danger') && el.classList.contains('ov-tip-text-black'),
    };
  });
  assert.deepEqual(tip, { title: '<i>Title</i>', body: '<b>body</b>', width: 180, danger: true });
  await page.waitForFunction(() => !document.querySelector('.ov-tip'), null, { timeout: 5_000 });

  const input = await page.evaluate(() => {
    window.MainForm.edHint.inputEl.set({ placeholder: 'type here', 'data-x': 1 });
    const el = window.MainForm.edHint.inputEl;
    return [el.getAttribute('placeholder'), el.getAttribute('data-x')];
  });
  assert.deepEqual(input, ['type here', '1']);

  const panel = await page.evaluate(() => {
    window.MainForm.paBox.update('<p class="probe">first</p>');
    window.MainForm.paBox.update('<p class="probe">second</p>');
    const box = window.MainForm.paBox.el;
    return [box.querySelectorAll('.probe').length, box.querySelector('.probe').textContent,
      box.contains(window.MainForm.labCentre.el)];
  });
  assert.deepEqual(panel, [1, 'second', true]);
  assert.deepEqual(page.errors, []);
});
