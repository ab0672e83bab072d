// Menu click to record screen: a click on the holidays option of the form
// launcher's stand-in main screen (its screen lists one grid page first)
// until the record screen is drawn with its first page listed, over a holidays table of 100,000 rows, in Chromium; and
// the server's share of it (the click's handler plus the screen's ready
// handler, which lists the first page) against the bare first-page query.
//
//   node bench/launcher_bench.mjs [--runs N]
//
// Starts the core test application (build/tests/coreapp) on a loopback port
// over a SQLite database made from db/sqlite and drives it with Debian's
// Chromium; ends within about two minutes.
import { launchBrowserContexts } from '../tests/browser/lib/harness.mjs';
import { startLauncherHost } from '../tests/browser/lib/launcher_host.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 30;
const ROWS = 100_000;
const FORM = 'frmLauncherHost';
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

const app = await startLauncherHost('launcher.db', {
  sql: `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS + 999})
   INSERT INTO feriados (codigo, data, descricao, tipo) SELECT i, '2026-01-01', 'FERIADO ' || i, 'F' FROM n;`,
  config: '[Layout]\r\ntabs_max_open=5\r\n',
});
const deadline = setTimeout(() => { console.error('launcher_bench: over time'); process.exit(1); }, 240_000);
const browsers = await launchBrowserContexts();
try {
  const context = await browsers.newContext();
  const page = await context.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].pgGeneral && document.querySelector('.ov-tree-row'), FORM);
  const jsId = (name) => page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [FORM, name]);
  const label = () => page.evaluate((f) => window[f].labTime.el.textContent, FORM);
  const micros = (text) => Number(text.split(' ')[1]);
  const waitLabel = (prefix, before) => page.waitForFunction(([f, p, b]) => {
    const t = window[f].labTime.el.textContent;
    return t.startsWith(p) && t !== b;
  }, [FORM, prefix, before]);

  const total = [], server = [], bare = [];
  for (let i = 0; i < runs + 3; ++i) {
    // Click to first page drawn, timed in the page.
    const before = await label();
    const ms = await page.evaluate(([f, newest]) => new Promise((resolve) => {
      const start = performance.now();
      const row = [...document.querySelectorAll('.ov-tree-row')].find((r) => r.textContent.includes('Feriados 19'));
      row.click();
      const check = () => {
        const grid = window[f].dbgSearchCRUD;
        if (grid && grid.el.isConnected && grid.el.textContent.includes(newest)) resolve(performance.now() - start);
        else requestAnimationFrame(check);
      };
      check();
    }), [FORM, `FERIADO ${ROWS + 999}`]);
    await waitLabel('ready', before);
    // "ready <us> click <us>": the screen's ready handler and the click's.
    const [, ready, , click] = (await label()).split(' ').map(Number);
    // Close the tab for the next run.
    await page.click('.ov-tabbar .ov-tab-active .ov-tab-close');
    await page.waitForFunction((f) => window[f].pgGeneral.config.tabs.length === 1, FORM);
    // The bare first-page query on the same connection.
    const beforeBare = await label();
    await page.click(await jsId('btnBareQuery'));
    await waitLabel('bare', beforeBare);
    if (i >= 3) {
      total.push(ms);
      server.push(ready + click);
      bare.push(micros(await label()));
    }
  }
  const row = (name, xs, unit) => console.log(`${name}: p50 ${percentile(xs, 0.5).toFixed(2)} ${unit}, p95 ${percentile(xs, 0.95).toFixed(2)} ${unit}`);
  console.log(`runs ${runs}, holidays ${ROWS + 12} rows`);
  row('click to first page drawn', total, 'ms');
  row('server: click handler and ready handler (first page listed)', server.map((x) => x / 1000), 'ms');
  row('bare first-page query', bare.map((x) => x / 1000), 'ms');
} finally {
  clearTimeout(deadline);
  await browsers.close();
  await app.stop();
}
