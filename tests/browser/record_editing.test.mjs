// A record screen searched and edited from a browser: the holidays screen
// of the core test application (tests/coreapp/LauncherHostForm), opened
// from its menu over the seed's SQLite database.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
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
  await clickAsPerson(page, await selector(page, 'btnPing'));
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
  await clickAsPerson(page, '.ov-tree-row:has-text("Feriados")');
  await page.waitForFunction((f) => window[f].dbgSearchCRUD &&
    window[f].dbgSearchCRUD.el.textContent.includes('TIRADENTES'), FORM);
  return page;
}

const gridText = (page) => page.evaluate((f) => window[f].dbgSearchCRUD.el.textContent, FORM);
const stateText = (page) => page.evaluate((f) => window[f].labState.el.textContent, FORM);

test('"Descrição contém" lists the matching rows with their count; SQL in the text is a value', async (t) => {
  const page = await openHolidays(t);
  await clickAsPerson(page, await selector(page, 'btnSearch'));
  const input = (await selector(page, 'edSearchCRUD1')) + '-inputEl';
  await page.waitForSelector(input + ':visible');
  // A part of the name: found only when the search looks inside the text.
  for (const [typed, rows] of [['atal', 1], ["x' OR 'a'='a", 0], ["\\' OR 1=1 -- ", 0]]) {
    await page.fill(input, typed);
    await clickAsPerson(page, await selector(page, 'btnSearchCRUD'));
    await ping(page);
    assert.match(await stateText(page), new RegExp(`\\[ ${rows} `), typed);
    if (rows) assert.match(await gridText(page), /NATAL/);
    assert.doesNotMatch(await gridText(page), /TIRADENTES/, typed);
  }
});

test('New and Save store the row and show the toast; the grid lists it', async (t) => {
  const page = await openHolidays(t);
  // Toasts come and go: every one shown is noted as it appears.
  await page.evaluate(() => {
    window.__toasts = [];
    new MutationObserver(() => {
      for (const el of document.querySelectorAll('.ov-toast:not([data-seen])')) {
        el.dataset.seen = '1';
        window.__toasts.push({ cls: el.className, text: el.textContent.trim() });
      }
    }).observe(document.body, { childList: true, subtree: true });
  });
  await clickAsPerson(page, await selector(page, 'btnNewReg'));
  await ping(page);
  await page.fill((await selector(page, 'edDESCRICAO')) + '-inputEl', 'FERIADO DO TESTE');
  await clickAsPerson(page, await selector(page, 'btnSaveReg'));
  await page.waitForFunction(() => window.__toasts.length > 0);
  const [toast] = await page.evaluate(() => window.__toasts);
  assert.match(toast.cls, /ov-toast-success/);
  assert.match(toast.text, /Registro Gravado com sucesso!/);
  const stored = execFileSync('sqlite3', [join(app.home, 'records.db'),
    "select count(*) from feriados where descricao = 'FERIADO DO TESTE'"], { encoding: 'utf8', timeout: 10_000 });
  assert.equal(stored.trim(), '1');
  await page.waitForFunction((f) => window[f].dbgSearchCRUD.el.textContent.includes('FERIADO DO TESTE'), FORM);
  await ping(page);
  assert.match(await gridText(page), /FERIADO DO TESTE/);
});
