// The translation editor seen from a browser: the core test application's
// main screen (TfrmCoreEditorHost, the session's "MainForm" with the router
// of "_CloseForm") opens it as the settings screen would.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const TIMEOUT = { timeout: 90000 };

let app;
let browser;
let sampleFile;

const SAMPLE = [
  '; kept as it is',
  '[caption]',
  'TfrmSample.labTitle=Title',
  'TfrmSample.btnOk=Confirm',
  '',
  '[other]',
  'untouched=yes',
  '[items]',
  'TfrmSample.cbKind.[0]=One',
  '[grid-col-caption]',
  'TfrmSample.grdList.codigo=Code',
];

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmCoreEditorHost' } });
  browser = await launchBrowser();
  const folder = join(app.filesFolder, 'translate', 'en_US');
  mkdirSync(folder, { recursive: true });
  sampleFile = join(folder, 'frmsample.ini');
  writeFileSync(sampleFile, SAMPLE.join('\r\n') + '\r\n');
  writeFileSync(join(folder, 'another.ini'), '[caption]\r\nTfrmAnother.labA=A\r\n');
  writeFileSync(app.configFile, '[App]\r\nlanguage=en_US\r\n');
}, TIMEOUT);

after(async () => {
  await browser?.close();
  await app?.stop();
}, TIMEOUT);

const fileLines = () => readFileSync(sampleFile, 'utf8').split(/\r?\n/).filter((l, i, all) => i < all.length - 1 || l !== '');
const id = (page, path) => page.evaluate((p) => p.split('.').reduce((o, k) => o[k], window).config.jsName + '_id', path);
async function click(page, path) {
  await clickAsPerson(page, '#' + await id(page, path));
}
const text = (page, path) => page.evaluate((p) => p.split('.').reduce((o, k) => o[k], window).el.textContent, path);

// A page whose script errors fail the test; the theme's web-font link
// cannot load on this machine without network and the server has no
// favicon, which are no faults here.
async function openPage(t) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && !/^https:\/\/fonts\.g|\/favicon\.ico$/.test(m.location().url) &&
    errors.push(`${m.text()} ${m.location().url}`));
  page.on('pageerror', (err) => errors.push(String(err)));
  t.after(async () => {
    await page.close();
    assert.deepEqual(errors, [], 'no script errors');
  });
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(app.url + '/');
  return page;
}

async function openEditor(t) {
  const page = await openPage(t);
  await page.waitForFunction(() => window.MainForm && window.MainForm.btnOpen);
  await click(page, 'MainForm.btnOpen');
  await page.waitForFunction(() => window.frmTranslate && window.frmTranslate.sgProps &&
    window.frmTranslate.sgProps.el.querySelectorAll('tr').length > 0);
  return page;
}

const gridRows = (page) => page.evaluate(() => [...window.frmTranslate.sgProps.el.querySelectorAll('tr')]
  .map((tr) => [...tr.children].slice(0, 2).map((td) => td.textContent)));

async function chooseScreen(page, screen) {
  await page.selectOption('#' + await id(page, 'frmTranslate.cbForm') + '-inputEl', { label: screen });
  await page.waitForFunction((s) => window.frmTranslate.sgProps.el.textContent.includes(s), 'labTitle');
}

async function selectRow(page, row) {
  await clickAsPerson(page, `#${await id(page, 'frmTranslate.sgProps')} td[data-row="${row}"][data-col="0"]`);
  await page.waitForFunction((r) => window.frmTranslate.sgProps.el
    .querySelector(`tr[data-row="${r}"]`).classList.contains('ov-grid-selected'), row);
}

// The host's check reports whether the editor exists on the server.
async function editorExists(page) {
  const before = await text(page, 'MainForm.labExists');
  const n = before ? Number(before.split(' ')[1]) + 1 : 1;
  await click(page, 'MainForm.btnCheck');
  await page.waitForFunction((s) => window.MainForm.labExists.el.textContent.endsWith(' ' + s), n);
  return (await text(page, 'MainForm.labExists')).startsWith('open');
}

test('the editor lists the language\'s screens and groups a screen\'s entries by section', TIMEOUT, async (t) => {
  const page = await openEditor(t);
  // Its own hints are laid out: button classes, card headers, titles.
  const look = await page.evaluate(() => ({
    save: window.frmTranslate.btnSave.el.classList.contains('ButtonThemeCrud'),
    card: window.frmTranslate.paLanguage.el.classList.contains('card-info-box-white'),
    title: window.frmTranslate.labLanguage.el.querySelector('h5')?.textContent,
  }));
  assert.deepEqual(look, { save: true, card: true, title: 'Language' });
  const languages = await page.evaluate(() => {
    const select = window.frmTranslate.cbLanguage.inputEl;
    return { value: select.options[select.selectedIndex].textContent, count: select.options.length };
  });
  assert.deepEqual(languages, { value: 'en_US', count: 15 });
  const screens = await page.evaluate(() => [...window.frmTranslate.cbForm.inputEl.options].map((o) => o.textContent));
  // The test's two files among the shipped screens' own, in name order.
  assert.deepEqual(screens.filter((s) => s === 'another' || s === 'frmsample'), ['another', 'frmsample']);
  assert.deepEqual(screens, [...screens].sort());
  await chooseScreen(page, 'frmsample');
  assert.deepEqual(await gridRows(page), [
    ['CAPTION', ''], ['labTitle', 'Title'], ['btnOk', 'Confirm'],
    ['', ''], ['ITEMS', ''], ['cbKind.[0]', 'One'],
    ['', ''], ['GRID-COL-CAPTION', ''], ['grdList.codigo', 'Code'],
  ]);
});

test('saving a two-line value stores one line and leaves every other line as it was', TIMEOUT, async (t) => {
  const page = await openEditor(t);
  await chooseScreen(page, 'frmsample');
  const original = fileLines();

  // A title row names no entry: nothing is written.
  await selectRow(page, 0);
  await click(page, 'frmTranslate.btnSave');
  await page.waitForSelector('.swal2-popup.swal2-show');
  await clickAsPerson(page, '.swal2-confirm');
  assert.deepEqual(fileLines(), original);

  await selectRow(page, 2);
  const memo = '#' + await id(page, 'frmTranslate.mmContent') + '-inputEl';
  // The memo takes the row's text from the server's answer to the selection.
  await page.waitForFunction((sel) => document.querySelector(sel).value === 'Confirm', memo);
  await page.fill(memo, 'Confirm\nnow');
  await click(page, 'frmTranslate.btnSave');
  await page.waitForFunction(() => window.frmTranslate.sgProps.el.querySelector('tr[data-row="2"]').children[1].textContent === 'Confirm now');
  assert.equal(await page.inputValue(memo), '');
  const expected = [...original];
  expected[expected.indexOf('TfrmSample.btnOk=Confirm')] = 'TfrmSample.btnOk=Confirm now';
  assert.deepEqual(fileLines(), expected);
});

test('Close slides the editor out and the router frees it; Escape closes it at once', TIMEOUT, async (t) => {
  const page = await openEditor(t);
  assert.equal(await editorExists(page), true);
  const element = '#' + await id(page, 'frmTranslate');
  // The slide runs before the router hears of it: what the router had said
  // when the slide began is kept, however soon the closed editor is gone.
  await page.evaluate((sel) => {
    const el = document.querySelector(sel);
    const animate = el.animate.bind(el);
    el.animate = (...args) => {
      window.__routerAtSlide ??= window.MainForm.labRouter.el.textContent;
      return animate(...args);
    };
  }, element);
  await click(page, 'frmTranslate.btnExit');
  await page.waitForFunction(() => window.__routerAtSlide !== undefined);
  assert.notEqual(await page.evaluate(() => window.__routerAtSlide), 'closed frmTranslate 1');
  await page.waitForFunction(() => window.MainForm.labRouter.el.textContent === 'closed frmTranslate 1');
  await page.waitForSelector(element, { state: 'detached' });
  assert.equal(await editorExists(page), false);

  await click(page, 'MainForm.btnOpen');
  await page.waitForFunction(() => window.frmTranslate && window.frmTranslate.cbForm);
  const again = '#' + await id(page, 'frmTranslate');
  await page.focus('#' + await id(page, 'frmTranslate.mmContent') + '-inputEl');
  await page.keyboard.press('Escape');
  await page.waitForSelector(again, { state: 'detached' });
  assert.equal(await editorExists(page), false);
  assert.equal(await text(page, 'MainForm.labRouter'), 'closed frmTranslate 1', 'no "_CloseForm" for Escape');
});

test('a session without the settings access gets no editor', TIMEOUT, async (t) => {
  const page = await openPage(t);
  await page.waitForFunction(() => window.MainForm && window.MainForm.btnOpenRefused);
  await click(page, 'MainForm.btnOpenRefused');
  await page.waitForFunction(() => window.MainForm.labOpen.el.textContent === 'refused');
  assert.equal(await editorExists(page), false);
});

test('the language list draws each flag and code; the chosen language shows as its bare code', TIMEOUT, async (t) => {
  const folder = join(app.filesFolder, 'translate', 'pt_BR');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'telas.ini'), '[caption]\r\nTfrmTelas.labA=A\r\n');
  const page = await openEditor(t);
  const field = () => page.evaluate(() => {
    const el = window.frmTranslate.cbLanguage.el.querySelector('.ov-combo-html-field');
    return { text: el.textContent.trim(), elements: el.children.length };
  });
  // The configured language, as the server set the combo's text: text only.
  assert.deepEqual(await field(), { text: 'en_US', elements: 0 });
  const items = await page.evaluate(() => [...window.frmTranslate.cbLanguage.el.querySelectorAll('li')]
    .map((li) => [li.querySelector('span.flag-icon')?.className, li.textContent.trim()]));
  assert.equal(items.length, 15);
  assert.deepEqual(items[0], ['flag-icon flag-icon-br', 'pt_BR']);

  await clickAsPerson(page, `#${await id(page, 'frmTranslate.cbLanguage')} .ov-combo-html-field`);
  await clickAsPerson(page, `#${await id(page, 'frmTranslate.cbLanguage')} li:has-text("pt_BR")`);
  await page.waitForFunction(() => [...window.frmTranslate.cbForm.inputEl.options].some((o) => o.textContent === 'telas'));
  assert.deepEqual(await field(), { text: 'pt_BR', elements: 0 });
  assert.equal(await page.evaluate(() => window.frmTranslate.cbLanguage.el.querySelector('ul').hidden), true);
});
