// Record screens seen from a browser: the core test application's stand-in
// main screen (tests/coreapp/LauncherHostForm) over the product's SQLite
// database opens the holidays screen, the holidays again with a first
// listing of three rows, and the example table with a compound key. Each
// screen lists its records when it opens, newest key first.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startLauncherHost } from './lib/launcher_host.mjs';

const FORM = 'frmLauncherHost';
let app;
let browser;
let database;

const sql = (query) => execFileSync('sqlite3', [database, query], { encoding: 'utf8' })
  .split('\n').filter((line) => line !== '');

before(async () => {
  app = await startLauncherHost('records.db');
  database = join(app.home, 'records.db');
  browser = await launchBrowserContexts();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

async function openHost(t) {
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].pgGeneral && document.querySelector('.ov-tree-row'), FORM);
  return page;
}

// Opens a menu option's screen and waits for its grid to show rows. The
// screen's controls are reached through the main screen's browser object.
async function openScreen(page, caption, frameName) {
  await clickAsPerson(page, `.ov-tree-row:has-text("${caption}")`);
  await page.waitForFunction((n) => window[n] && window[n].dbgSearchCRUD &&
    window[n].dbgSearchCRUD.el.querySelectorAll('tbody tr').length > 0, frameName);
}

const rows = (page, frameName) => page.evaluate((n) =>
  [...window[n].dbgSearchCRUD.el.querySelectorAll('tbody tr')].map((tr) => tr.textContent), frameName);
const stateText = (page, frameName) => page.evaluate((n) => window[n].labState.el.textContent.trim(), frameName);

// The screen's search again, as its search button runs it (the stand-in
// main screen's button: these screens do not slide their filter panel in).
async function searchAgain(page) {
  const id = await page.evaluate((f) => window[f].btnSearchAgain.config.jsName, FORM);
  await clickAsPerson(page, `#${id}_id`);
}

test('the holidays list newest key first; the first listing shows no count, the next one does', async (t) => {
  const page = await openHost(t);
  await openScreen(page, 'Feriados', FORM);
  const expected = sql('select descricao from feriados order by codigo desc');
  const shown = await rows(page, FORM);
  assert.equal(shown.length, expected.length);
  shown.forEach((row, i) => assert.ok(row.includes(expected[i]), `row ${i + 1}: ${row} holds ${expected[i]}`));
  assert.doesNotMatch(await stateText(page, FORM), /\d/);

  await searchAgain(page, FORM);
  await page.waitForFunction((n) => /\d/.test(window[n].labState.el.textContent), FORM);
  assert.match(await stateText(page, FORM), new RegExp(`^\\[ ${expected.length} \\S.* \\]$`));
});

test('firstshow:3 shows three rows and no count; the next search lists all with the count', async (t) => {
  const page = await openHost(t);
  await openScreen(page, 'Feriados 3', FORM);
  const expected = sql('select descricao from feriados order by codigo desc');
  const first = await rows(page, FORM);
  assert.equal(first.length, 3);
  first.forEach((row, i) => assert.ok(row.includes(expected[i]), row));
  assert.doesNotMatch(await stateText(page, FORM), /\d/);

  await searchAgain(page, FORM);
  await page.waitForFunction((n) => /\d/.test(window[n].labState.el.textContent), FORM);
  assert.equal((await rows(page, FORM)).length, expected.length);
  assert.match(await stateText(page, FORM), new RegExp(`^\\[ ${expected.length} `));
});

test('a compound key lists every row, newest first', async (t) => {
  const page = await openHost(t);
  await openScreen(page, 'Compostos', FORM);
  const expected = sql('select description from tb_compoundpk order by id desc');
  const shown = await rows(page, FORM);
  assert.equal(shown.length, expected.length);
  shown.forEach((row, i) => assert.ok(row.includes(expected[i].split(' - ')[0]), `${row} / ${expected[i]}`));
});

test('New shows the insert state with Save and Cancel enabled; Cancel browses again', async (t) => {
  const page = await openHost(t);
  await openScreen(page, 'Feriados', FORM);
  const buttons = ['btnNewReg', 'btnEditReg', 'btnDeleteReg', 'btnSaveReg', 'btnCancelReg'];
  const enabled = () => page.evaluate(([f, ns]) => ns.map((n) => {
    const c = window[f][n];
    return c.config.enabled !== false && !c.el.classList.contains('ov-disabled');
  }), [FORM, buttons]);
  const click = async (name) => {
    const id = await page.evaluate(([f, n]) => window[f][n].config.jsName, [FORM, name]);
    await clickAsPerson(page, `#${id}_id`);
  };
  const browseText = await stateText(page, FORM);
  assert.deepEqual(await enabled(), [true, true, true, false, false]);

  await click('btnNewReg');
  await page.waitForFunction((f) => window[f].labState.el.textContent.includes('[cadastro]'), FORM);
  assert.deepEqual(await enabled(), [false, false, false, true, true]);

  await click('btnCancelReg');
  await page.waitForFunction(([f, b]) => window[f].labState.el.textContent.trim() === b, [FORM, browseText]);
  assert.deepEqual(await enabled(), [true, true, true, false, false]);
});
