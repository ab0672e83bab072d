// A record screen searched and edited from a browser: the holidays screen
// of the core test application (tests/coreapp/LauncherHostForm), opened
// from its menu over the seed's SQLite database.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { md5, startLauncherHost } from './lib/launcher_host.mjs';

const FORM = 'frmLauncherHost';
let app;
let browser;

before(async () => {
  app = await startLauncherHost('records.db', { config: `[Server]\r\nadmin_password_md5=${md5('records-admin')}\r\n` });
  browser = await launchBrowserContexts();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const selector = async (page, name, form = FORM) =>
  '#' + (await page.evaluate(([f, n]) => window[f][n].config.jsName, [form, name])) + '_id';

async function ping(page) {
  const before = await page.evaluate((f) => window[f].labPing.el.textContent, FORM);
  await page.click(await selector(page, 'btnPing'));
  await page.waitForFunction(([f, b]) => window[f].labPing.el.textContent !== b, [FORM, before]);
}

async function openHolidays(t) {
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && document.querySelector('.ov-tree-row'), FORM);
  await page.click('.ov-tree-row:has-text("Feriados")');
  await page.waitForFunction((f) => window[f].dbgSearchCRUD &&
    window[f].dbgSearchCRUD.el.textContent.includes('TIRADENTES'), FORM);
  return page;
}

const gridText = (page) => page.evaluate((f) => window[f].dbgSearchCRUD.el.textContent, FORM);
const stateText = (page) => page.evaluate((f) => window[f].labState.el.textContent, FORM);

test('"Descrição contém" lists the matching rows with their count; SQL in the text is a value', async (t) => {
  const page = await openHolidays(t);
  await page.click(await selector(page, 'btnSearch'));
  const input = (await selector(page, 'edSearchCRUD1')) + '-inputEl';
  await page.waitForSelector(input + ':visible');
  for (const [typed, rows] of [['natal', 1], ["x' OR 'a'='a", 0], ["\\' OR 1=1 -- ", 0]]) {
    await page.fill(input, typed);
    await page.click(await selector(page, 'btnSearchCRUD'));
    await ping(page);
    assert.match(await stateText(page), new RegExp(`\\[ ${rows} `), typed);
    if (rows) assert.match(await gridText(page), /NATAL/);
    assert.doesNotMatch(await gridText(page), /TIRADENTES/, typed);
  }
});

test('New and Save store the row and show the toast; the grid lists it', async (t) => {
  const page = await openHolidays(t);
  await page.click(await selector(page, 'btnNewReg'));
  await ping(page);
  await page.fill((await selector(page, 'edDESCRICAO')) + '-inputEl', 'FERIADO DO TESTE');
  await page.click(await selector(page, 'btnSaveReg'));
  await page.waitForFunction(() => document.body.textContent.includes('FERIADO DO TESTE'));
  await ping(page);
  assert.match(await gridText(page), /FERIADO DO TESTE/);
});
