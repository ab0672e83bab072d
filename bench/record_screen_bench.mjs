// Opening a record screen over a large table (1,000,000 rows by default):
// the holidays screen of the core test application's stand-in main screen,
// from the menu click to the first rows drawn, and the server's share of it
// (the click's handler plus the ready handler), against the bare query of
// what the grid first reads on the same connection.
//
// Two screens: "Feriados 19", paged, whose first listing reads one grid page
// ("firstshow:19"); and with --unpaged "Feriados Lista", one scrolling list
// ("no-paged|") that reads its first window of 100 rows and counts the rest
// once they are drawn. With --unpaged the benchmark also times the click to
// the grid's whole count known in the browser, and, with --sessions N, the server's memory per
// session holding the open list (VmRSS over N more sessions). Each open also gives the
// server's CPU time over all its threads from the click until the rows (the count with
// --unpaged) are known in the browser: the handlers, the answer with its drawn rows, the
// count and what follows it.
//
//   node bench/record_screen_bench.mjs [--runs N] [--rows N] [--unpaged] [--sessions N]
//                                      [--trace FILE] [--cpu-profile FILE]
//
// --trace FILE writes a Chromium performance trace of five more opens after
// the timed ones (for chrome://tracing or the DevTools' Performance panel),
// --cpu-profile FILE a script profile of ten more (DevTools' .cpuprofile);
// bench/lib/trace_summary.mjs sums up either.
//
// Starts the core test application (build/tests/coreapp) on a loopback port
// over a SQLite database made from db/sqlite and drives it with Debian's
// Chromium; ends within about five minutes.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { launchBrowserContexts } from '../tests/browser/lib/harness.mjs';
import { startLauncherHost } from '../tests/browser/lib/launcher_host.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = arg('--runs', 20);
const ROWS = arg('--rows', 1_000_000);
const SESSIONS = arg('--sessions', 0);
const UNPAGED = process.argv.includes('--unpaged');
const option = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : '');
const TRACE = option('--trace');
const CPU_PROFILE = option('--cpu-profile');
const OPTION = UNPAGED ? 'Feriados Lista' : 'Feriados 19';
const BARE = UNPAGED ? 'btnBareWindow' : 'btnBareQuery';
const FORM = 'frmLauncherHost';
const NEWEST = `FERIADO ${ROWS + 999}`;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const rssKb = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
// CPU time the server's threads have run, in ms (the scheduler's own count, in ns).
const cpuMs = (pid) => readdirSync(`/proc/${pid}/task`).reduce((sum, tid) => {
  try {
    return sum + Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
  } catch {
    return sum;  // a thread that ended meanwhile
  }
}, 0);

const app = await startLauncherHost('records.db', {
  sql: `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS + 999})
   INSERT INTO feriados (codigo, data, descricao, tipo) SELECT i, '2026-01-01', 'FERIADO ' || i, 'F' FROM n;`,
});
const deadline = setTimeout(() => { console.error('record_screen_bench: over time'); process.exit(1); }, 600_000);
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
  // With the list, also the time until the grid knows the whole count.
  async function open(option, { close = true } = {}) {
    const before = await label();
    const cpuBefore = cpuMs(app.pid);
    const [ms, counted] = await page.evaluate(([f, o, newest, list, total]) => new Promise((resolve) => {
      const start = performance.now();
      [...document.querySelectorAll('.ov-tree-row')]
        .find((r) => [...r.querySelectorAll('span')].some((s) => s.textContent.trim() === o)).click();
      let drawn = 0;
      const check = () => {
        const grid = window[f].dbgSearchCRUD;
        if (!drawn && grid && grid.el.isConnected && grid.el.textContent.includes(newest)) drawn = performance.now() - start;
        if (drawn && (!list || grid.config.total >= total)) {
          resolve([drawn, performance.now() - start]);
        } else requestAnimationFrame(check);
      };
      check();
    }), [FORM, option, NEWEST, UNPAGED, ROWS]);
    await waitLabel('ready', before);
    const [, ready, , click] = (await label()).split(' ').map(Number);
    const cpu = cpuMs(app.pid) - cpuBefore;
    if (close) {
      await page.click('.ov-tabbar .ov-tab-active .ov-tab-close');
      await page.waitForFunction((f) => window[f].pgGeneral.config.tabs.length === 1, FORM);
    }
    return { ms, counted, server: (ready + click) / 1000, cpu };
  }

  const total = [], counted = [], server = [], cpu = [], bare = [];
  for (let i = 0; i < runs + 3; ++i) {
    const screen = await open(OPTION);
    const beforeBare = await label();
    await page.click(await jsId(BARE));
    await waitLabel('bare', beforeBare);
    if (i >= 3) {
      total.push(screen.ms);
      counted.push(screen.counted);
      server.push(screen.server);
      cpu.push(screen.cpu);
      bare.push(Number((await label()).split(' ')[1]) / 1000);
    }
  }
  const row = (name, xs) => console.log(`${name}: p50 ${percentile(xs, 0.5).toFixed(2)} ms, p95 ${percentile(xs, 0.95).toFixed(2)} ms`);
  const what = UNPAGED ? 'unpaged list' : 'firstshow:19';
  console.log(`runs ${runs}, holidays ${ROWS + 12} rows, ${what}`);
  row(`click to first rows drawn (${what})`, total);
  if (UNPAGED) row('click to the whole count known in the browser', counted);
  row(`server: click and ready handlers (${what})`, server);
  row(`server CPU per open, click to ${UNPAGED ? 'count' : 'rows'} known (every thread)`, cpu);
  row(UNPAGED ? 'bare query of the first window (100 rows)' : 'bare grid query of the first page', bare);
  console.log(`ratio server / bare: p50 ${(percentile(server, 0.5) / percentile(bare, 0.5)).toFixed(2)}, ` +
    `p95 ${(percentile(server, 0.95) / percentile(bare, 0.95)).toFixed(2)}`);

  if (TRACE) {
    await browsers.browser.startTracing(page, { path: TRACE, screenshots: false });
    for (let i = 0; i < 5; ++i) await open(OPTION);
    await browsers.browser.stopTracing();
    console.log(`trace of 5 opens: ${TRACE}`);
  }
  if (CPU_PROFILE) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
    for (let i = 0; i < 10; ++i) await open(OPTION);
    const { profile } = await cdp.send('Profiler.stop');
    writeFileSync(CPU_PROFILE, JSON.stringify(profile));
    console.log(`script profile of 10 opens: ${CPU_PROFILE}`);
  }

  if (SESSIONS > 0) {
    // Sessions of their own, each holding the open screen.
    const pages = [];
    const opened = async () => {
      const context = await browsers.newContext();
      const p = await context.newPage();
      await p.goto(app.url + '/');
      await p.waitForFunction((f) => window[f] && window[f].pgGeneral && document.querySelector('.ov-tree-row'), FORM);
      await p.evaluate((o) => [...document.querySelectorAll('.ov-tree-row')]
        .find((r) => [...r.querySelectorAll('span')].some((s) => s.textContent.trim() === o)).click(), OPTION);
      await p.waitForFunction(([f, n]) => window[f].dbgSearchCRUD && window[f].dbgSearchCRUD.el.textContent.includes(n),
        [FORM, NEWEST], { timeout: 120_000 });
      pages.push(context);
    };
    for (let i = 0; i < 3; ++i) await opened();  // one-off costs
    const beforeKb = rssKb(app.pid);
    for (let i = 0; i < SESSIONS; ++i) await opened();
    await new Promise((r) => setTimeout(r, 1000));
    const afterKb = rssKb(app.pid);
    console.log(`memory: ${((afterKb - beforeKb) / SESSIONS).toFixed(1)} KB per session with the screen open ` +
      `(${SESSIONS} sessions, VmRSS ${beforeKb} KB to ${afterKb} KB)`);
    for (const c of pages) await c.close();
  }
} finally {
  clearTimeout(deadline);
  await browsers.close();
  await app.stop();
}
