// Opening a record screen over 1,000,000 rows: the holidays screen of the
// core test application's stand-in main screen, whose first listing reads
// one grid page ("firstshow:19"), from the menu click to the first page
// drawn, and the server's share of it (the click's handler plus the ready
// handler, which expands nothing more and lists the page), against the bare
// grid query of that page on the same connection.
//
//   node bench/record_screen_bench.mjs [--runs N]
//
// Starts the core test application (build/tests/coreapp) on a loopback port
// over a SQLite database made from db/sqlite and drives it with Debian's
// Chromium; ends within about two minutes.
import { launchBrowserContexts } from '../tests/browser/lib/harness.mjs';
import { startLauncherHost } from '../tests/browser/lib/launcher_host.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 20;
const ROWS = 1_000_000;
const FORM = 'frmLauncherHost';
const NEWEST = `FERIADO ${ROWS + 999}`;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

const app = await startLauncherHost('records.db', {
  sql: `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS + 999})
   INSERT INTO feriados (codigo, data, descricao, tipo) SELECT i, '2026-01-01', 'FERIADO ' || i, 'F' FROM n;`,
});
const deadline = setTimeout(() => { console.error('record_screen_bench: over time'); process.exit(1); }, 300_000);
const browsers = await launchBrowserContexts();
try {
  const context = await browsers.newContext();
  const page = await context.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].pgGeneral && document.querySelector('.ov-tree-row'), FORM);
  const jsId = (name) => page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [FORM, name]);
  const label = () => page.evaluate((f) => window[f].labTime.el.textContent, FORM);
  const waitLabel = (prefix, before) => page.waitForFunction(([f, p, b]) => {
    const t = window[f].labTime.el.textContent;
    return t.startsWith(p) && t !== b;
  }, [FORM, prefix, before], { timeout: 120_000 });

  // Click on an option until its screen shows the newest row; the page's
  // time and the server's (from the label the ready handler writes).
  async function open(option) {
    const before = await label();
    const ms = await page.evaluate(([f, o, newest]) => new Promise((resolve) => {
      const start = performance.now();
      [...document.querySelectorAll('.ov-tree-row')]
        .find((r) => [...r.querySelectorAll('span')].some((s) => s.textContent.trim() === o)).click();
      const check = () => {
        const grid = window[f].dbgSearchCRUD;
        if (grid && grid.el.isConnected && grid.el.textContent.includes(newest)) resolve(performance.now() - start);
        else requestAnimationFrame(check);
      };
      check();
    }), [FORM, option, NEWEST]);
    await waitLabel('ready', before);
    const [, ready, , click] = (await label()).split(' ').map(Number);
    await page.click('.ov-tabbar .ov-tab-active .ov-tab-close');
    await page.waitForFunction((f) => window[f].pgGeneral.config.tabs.length === 1, FORM);
    return { ms, server: (ready + click) / 1000 };
  }

  const total = [], server = [], bare = [];
  for (let i = 0; i < runs + 3; ++i) {
    const screen = await open('Feriados 19');
    const beforeBare = await label();
    await page.click(await jsId('btnBareQuery'));
    await waitLabel('bare', beforeBare);
    if (i >= 3) {
      total.push(screen.ms);
      server.push(screen.server);
      bare.push(Number((await label()).split(' ')[1]) / 1000);
    }
  }
  const row = (name, xs) => console.log(`${name}: p50 ${percentile(xs, 0.5).toFixed(2)} ms, p95 ${percentile(xs, 0.95).toFixed(2)} ms`);
  console.log(`runs ${runs}, holidays ${ROWS + 12} rows`);
  row('click to first page drawn (firstshow:19)', total);
  row('server: click and ready handlers (firstshow:19)', server);
  row('bare grid query of the first page', bare);
  console.log(`ratio server / bare (p50): ${(percentile(server, 0.5) / percentile(bare, 0.5)).toFixed(1)}`);
} finally {
  clearTimeout(deadline);
  await browsers.close();
  await app.stop();
}
