// Data-state directives, the combo value list, the grid page bar and form
// validation seen from a browser, on the demonstration screen of the core
// test application (tests/coreapp/DataStateDemoForm): a 23-row SQLite table
// in a grid of 5 rows a page.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, openWatchedPage, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const GRID = 'dbgPessoas';

let app;
let browser;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmDataStateDemo' } });
  browser = await launchBrowser();
  // No network here: the theme's web-font links get an empty style sheet.
  await browser.context.route((url) => url.hostname !== '127.0.0.1', (route) =>
    route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const ctl = (page, name) => page.evaluate((n) => {
  const c = window.MainForm[n];
  return c && { text: c.el.textContent, enabled: c.config.enabled !== false, visible: c.config.visible !== false };
}, name);
const sel = (page, name) => page.evaluate((n) => `#${window.MainForm[n].config.jsName}_id`, name);
const waitFor = (page, name, test, arg) =>
  page.waitForFunction(([n, t, a]) => {
    const c = window.MainForm && window.MainForm[n];
    // eslint-disable-next-line no-new-func
    return c && new Function('c', 'a', `return ${t};`)(c, a);
  }, [name, test, arg]);
const waitText = (page, name, text) => waitFor(page, name, 'c.el.textContent === a', text);
const waitEnabled = (page, name, on) => waitFor(page, name, '(c.config.enabled !== false) === a', on);
// The page bar's labels show only an icon, which has no glyph without the
// icon font: they are clicked as events.
const click = async (page, name) => page.dispatchEvent(await sel(page, name), 'click');
const type = async (page, name, text) => page.fill(`${await sel(page, name)} input`, text);
const firstIds = (page) => page.evaluate((g) =>
  [...window.MainForm[g].el.querySelectorAll('tbody tr')].map((tr) => tr.cells[0].textContent), GRID);

async function openForm(t) {
  const page = await openWatchedPage(browser, t, app.url + '/');
  // The grid's first load is confirmed by the browser; the page bar's count follows.
  await waitText(page, `labPageCurrPage_${GRID}`, ' - 5');
  await waitText(page, 'labRecord', 'codigo=1 sexo=M');
  return page;
}

test('captions and enabled state follow insert, edit and post; the last record disables', async (t) => {
  const page = await openForm(t);
  assert.equal((await ctl(page, 'labData')).text, 'Data');
  await click(page, 'btnInsert');
  await waitText(page, 'labData', 'Data Cadastro');
  await click(page, 'btnCancel');
  await waitText(page, 'labData', 'Data');
  await click(page, 'btnEdit');
  await waitText(page, 'labData', 'Data Edição');
  // In edit state the page bar stands still.
  for (const name of ['labPageRefresh_', 'labPageNext_', 'labPageLast_', 'edPageNumber_'])
    await waitEnabled(page, name + GRID, false);
  await type(page, 'edNome', 'Ana');
  await click(page, 'btnSave');
  await waitText(page, 'labData', 'Data');
  await waitEnabled(page, `labPageNext_${GRID}`, true);

  assert.equal((await ctl(page, 'btnEof')).enabled, true);
  await click(page, 'btnLast');
  await waitText(page, 'labRecord', 'codigo=23 sexo=M');
  await waitEnabled(page, 'btnEof', false);
});

test('the empty-search block shows only while nothing is found and the next block moves up', async (t) => {
  const page = await openForm(t);
  const top = (name) => page.evaluate((n) => window.MainForm[n].el.getBoundingClientRect().top, name);
  assert.equal((await ctl(page, 'ovBlock1')).visible, false);
  const alone = await top('ovBlock2');
  await click(page, 'btnSearchNone');
  await waitFor(page, 'ovBlock1', 'c.config.visible !== false');
  await page.waitForFunction(([a]) => window.MainForm.ovBlock2.el.getBoundingClientRect().top > a + 30, [alone]);
  await click(page, 'btnSearchAll');
  await waitFor(page, 'ovBlock1', 'c.config.visible === false');
  await page.waitForFunction(([a]) => window.MainForm.ovBlock2.el.getBoundingClientRect().top === a, [alone]);
});

test('a combo value list shows the item of the stored value and stores the chosen item\'s value', async (t) => {
  const page = await openForm(t);
  const combo = `${await sel(page, 'cbSexo')} select`;
  assert.equal(await page.locator(combo).evaluate((s) => s.selectedIndex), 0);
  await click(page, 'btnEof');
  await waitText(page, 'labRecord', 'codigo=2 sexo=F');
  await page.waitForFunction((c) => document.querySelector(c).selectedIndex === 1, combo);
  await click(page, 'btnEdit');
  await waitText(page, 'labData', 'Data Edição');
  await page.selectOption(combo, { index: 0 });
  await type(page, 'edNome', 'Ana');
  await click(page, 'btnSave');
  await waitText(page, 'labRecord', 'codigo=2 sexo=M');
  assert.equal(await page.locator(combo).evaluate((s) => s.selectedIndex), 0);
});

test('the page bar replaces the grid\'s own: next, a typed page, and the count', async (t) => {
  const page = await openForm(t);
  const grid = await sel(page, GRID);
  const platformBar = page.locator(`${grid} .ov-dbgrid-pagingbar`);
  assert.equal(await platformBar.count(), 1);
  assert.equal(await platformBar.isVisible(), false, 'the platform bar is hidden');
  assert.deepEqual(await firstIds(page), ['1', '2', '3', '4', '5']);
  assert.equal(await page.inputValue(`${await sel(page, `edPageNumber_${GRID}`)} input`), '1');
  assert.equal((await ctl(page, `labPagePrior_${GRID}`)).enabled, false);

  await click(page, `labPageNext_${GRID}`);
  await page.waitForFunction((g) => window.MainForm[g].el.querySelector('tbody td').textContent === '6', GRID);
  assert.deepEqual(await firstIds(page), ['6', '7', '8', '9', '10']);
  const pageEdit = `${await sel(page, `edPageNumber_${GRID}`)} input`;
  assert.equal(await page.inputValue(pageEdit), '2');
  await waitEnabled(page, `labPagePrior_${GRID}`, true);

  // The first Enter goes to the page typed.
  await page.fill(pageEdit, '5');
  await page.press(pageEdit, 'Enter');
  await page.waitForFunction((g) => window.MainForm[g].el.querySelector('tbody td').textContent === '21', GRID);
  assert.deepEqual(await firstIds(page), ['21', '22', '23']);
  await waitEnabled(page, `labPageNext_${GRID}`, false);
  assert.equal((await ctl(page, `labPageCurrPage_${GRID}`)).text, ' - 5');
  // A page past the count keeps the page shown.
  await page.fill(pageEdit, '9');
  await page.press(pageEdit, 'Enter');
  await page.waitForFunction((s) => document.querySelector(s).value === '5', pageEdit);
  assert.deepEqual(await firstIds(page), ['21', '22', '23']);
});

// Validate is clicked as a person clicks it, taking the focus: the alert
// then gives the focus back to the button, and the failing edit gets it only
// from the answer to the alert (a moment after it, by a timer the answer
// sets). Typing before then could lose its text to the failing edit.
const validate = async (page) => clickAsPerson(page, await sel(page, 'btnValidate'));
async function confirmAlert(page, failing) {
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached' });
  await page.waitForFunction((n) => window.MainForm[n].el.contains(document.activeElement), failing);
}

test('validation: the blank rule alerts and marks, and one table of rules', async (t) => {
  const page = await openForm(t);
  const nome = await sel(page, 'edNome');
  await validate(page);
  await waitText(page, 'labResult', '1 fail');
  await page.waitForSelector('.swal2-popup.swal2-show');
  assert.match(await page.textContent('.swal2-html-container'), /Campo {2}\[Nome\] {2}não pode estar vazio/);
  assert.equal(await page.locator(nome).evaluate((el) => el.classList.contains('ov-invalid')), true);
  await confirmAlert(page, 'edNome');
  await type(page, 'edNome', 'Ana');
  await validate(page);
  await waitText(page, 'labResult', '2 pass');
  assert.equal(await page.locator(nome).evaluate((el) => el.classList.contains('ov-invalid')), false);

  const injection = "x' OR '1'='1";
  const cases = [
    // rule, value, passes, person type (item index)
    ['valid:>=1 and <=9<int>', '1', true],
    ['valid:>=1 and <=9<int>', '10', false],
    ['valid:=20 or >25<int>', '26', true],
    ['valid:=20 or >25<int>', '21', false],
    ['valid:email notblank', '', true],
    ['valid:email notblank', 'abc', false],
    ['valid:min-4|mask:9-9', '1-2', false],
    ['valid:min-4|mask:9-9', '12-34', true],
    ['valid:cpfcnpj &edTipoPessoa="F J"', '111.444.777-35', true, 0],
    ['valid:cpfcnpj &edTipoPessoa="F J"', '111.444.777-35', false, 1],
    ['valid:cpfcnpj &edTipoPessoa="F J"', '11.222.333/0001-81', true, 1],
    ['valid:not-exists<str>|table:pessoas|field:nome', 'Pessoa 3', false],
    ['valid:not-exists<str>|table:pessoas|field:nome', injection, true],
    ['valid:not-exists|table:pessoas|field:codigo', injection, true],
  ];
  let n = 2;
  for (const [rule, value, passes, kind = 0] of cases) {
    await page.selectOption(`${await sel(page, 'edTipoPessoa')} select`, { index: kind });
    await type(page, 'edRuleText', rule);
    await type(page, 'edRule', value);
    await validate(page);
    n += 1;
    await waitFor(page, 'labResult', 'c.el.textContent.startsWith(a)', `${n} `);
    assert.equal((await ctl(page, 'labResult')).text, `${n} ${passes ? 'pass' : 'fail'}`,
      `${rule} with "${value}"`);
    if (!passes) await confirmAlert(page, 'edRule');
  }
  assert.equal(await page.locator('.swal2-popup').count(), 0, 'no database error was shown');
});
