// A record screen whose grid is one scrolling list (not paged) over a table
// far longer than the rows the browser is first sent: the list is as long as
// the table, its end can be scrolled to, and a click on its last row makes
// that row the screen's current one on the server.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startLauncherHost } from './lib/launcher_host.mjs';

const ROWS = 20_000;
const FORM = 'frmLauncherHost';
const WAIT_MS = 60_000;
let app;
let browsers;

const sql = (query) =>
  execFileSync('sqlite3', [join(app.home, 'records.db'), query], { encoding: 'utf8', timeout: 10_000 }).trim();

before(async () => {
  app = await startLauncherHost('records.db', {
    sql: `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS + 999})
     INSERT INTO feriados (codigo, data, descricao, tipo) SELECT i, '2026-01-01', 'FERIADO ' || i, 'F' FROM n;`,
  });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

test('scrolling to the end of a long unpaged list and clicking its last row makes it current', async (t) => {
  const context = await browsers.newContext({ viewport: { width: 1366, height: 768 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].pgGeneral && document.querySelector('.ov-tree-row'), FORM);

  const total = Number(sql('select count(*) from feriados'));
  const [lastKey, lastName] = sql('select codigo, descricao from feriados order by codigo asc limit 1').split('|');
  const newest = `FERIADO ${ROWS + 999}`;

  await clickAsPerson(page, '.ov-tree-row:has-text("Feriados Lista")');
  const grid = page.locator('.ov-DBGrid:visible');
  await grid.locator('tr.ov-dbgrid-row').first().waitFor({ timeout: WAIT_MS });
  assert.ok((await grid.locator('tr.ov-dbgrid-row').first().textContent()).includes(newest));
  assert.ok(await grid.locator('tr.ov-dbgrid-row').count() <= 500, 'only a window of rows is drawn');

  // The list learns its full length once its first rows are drawn; a search
  // after the first shows the record count too.
  await page.waitForFunction(([f, n]) => window[f].dbgSearchCRUD.config.total === n, [FORM, total], { timeout: WAIT_MS });
  await clickAsPerson(page, await page.evaluate((f) => '#' + window[f].btnSearchAgain.config.jsName + '_id', FORM));
  await page.waitForFunction(([f, n]) => window[f].labState.el.textContent.replace(/[^\d]/g, '') === String(n),
    [FORM, total], { timeout: WAIT_MS });

  // To the end of the list, as a user scrolls down until it stops: each
  // scroll asks for the rows around the view.
  await page.waitForFunction(([f, last]) => {
    const el = window[f].dbgSearchCRUD.el;
    const scroll = el.querySelector('.ov-dbgrid-scroll');
    scroll.scrollTop = scroll.scrollHeight;
    return el.querySelector(`tr.ov-dbgrid-row[data-row="${last}"]`) !== null;
  }, [FORM, total - 1], { timeout: WAIT_MS, polling: 300 });
  const lastRow = grid.locator(`tr.ov-dbgrid-row[data-row="${total - 1}"]`);
  assert.ok((await lastRow.textContent()).includes(lastName), `the last row shows ${lastName}`);

  // The click makes it the server's current row (asked after the click, in turn).
  await clickAsPerson(page, lastRow.locator('td').first());
  await clickAsPerson(page, await page.evaluate((f) => '#' + window[f].btnCurrentRow.config.jsName + '_id', FORM));
  await page.waitForFunction(([f, want]) => window[f].labPing.el.textContent === want,
    [FORM, `row ${total} ${lastKey}`], { timeout: WAIT_MS });
  assert.deepEqual(errors, []);
});
