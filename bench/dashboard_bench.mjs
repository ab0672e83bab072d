// Log-in to the e-commerce dashboard drawn, on the product's build over the
// embedded Firebird with the fixtures: in Chromium, from the click on the
// company choice's Enter button until the dashboard in the main screen's
// first tab has drawn its bar chart (Chart.js) and its price curve
// (ApexCharts); the server's share of it (the event requests in that time,
// from request sent to answer read, on loopback); then the server's resident
// memory per session with the dashboard open.
//
//   node bench/dashboard_bench.mjs [--runs N] [--sessions N]
//
// Each run is a new browser context (a new session, cold cache). Ends within
// about four minutes.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { freePort, openLoopbackPage, root, startServer } from '../tests/browser/lib/harness.mjs';
import { ADMIN, SEEDED_COMPANY } from '../tests/browser/lib/fixtures.mjs';
import { WAIT_MS, click, selector } from '../tests/browser/lib/main_screen.mjs';
import { browserRun } from './lib/browser_run.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = arg('--runs', 20);
const sessions = arg('--sessions', 20);
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

const fixtureTool = join(process.env.BUILD_DIR ?? join(root, 'build'), 'tests', 'fixtures', 'ov_fixtures');
const port = await freePort();
const server = await startServer({
  // The sessions measured are all the master's: no cap per account.
  config: () => `[App]\r\napp_port=${port}\r\nsession_log=0\r\nlanguage=pt_BR\r\n[Server]\r\nmax_sessions_per_account=0\r\n[Layout]\r\nmenu_type=3\r\n`,
  prepare: (home) => execFileSync(fixtureTool, [home], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 60_000 }),
});
const deadline = setTimeout(() => { console.error('dashboard_bench: over time'); process.exit(1); }, 360_000);
const { browsers, owner: t, cleanups, end } = await browserRun(server, deadline);

// Logs in up to the company choice; resolves with the time from Enter to the
// dashboard drawn and the server's share of it.
async function logIn() {
  const page = await openLoopbackPage(browsers, t, server.url + '/', { viewport: { width: 1366, height: 768 } });
  await page.waitForFunction(() => window.frmLogin?.btnLog_In, null, { timeout: WAIT_MS });
  await page.fill((await selector(page, 'edUserName', 'frmLogin')) + '-inputEl', ADMIN.email);
  await page.fill((await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', ADMIN.password);
  await click(page, 'btnLog_In', 'frmLogin');
  await page.locator(`${await selector(page, 'dbgCompanies', 'frmLogin')} tr.ov-dbgrid-row`, { hasText: SEEDED_COMPANY.name })
    .click({ timeout: WAIT_MS });
  const enter = await selector(page, 'btnEnter', 'frmLogin');
  const inFlight = new Set();
  const ours = (r) => /\/ov\/(event|tree)$/.test(new URL(r.url()).pathname);
  page.on('request', (r) => ours(r) && inFlight.add(r));
  for (const done of ['requestfinished', 'requestfailed']) page.on(done, (r) => inFlight.delete(r));
  const { start, end } = await page.evaluate((button) => new Promise((resolve) => {
    performance.clearResourceTimings();
    const begin = performance.now();
    document.querySelector(button).click();
    const drawn = () => window.Chart && Object.values(window.Chart.instances).some((c) => c.canvas.id === 'chart-vendas_ps_db') &&
      document.querySelector('#chart_db .apexcharts-canvas');
    const check = () => (drawn() ? resolve({ start: begin, end: performance.now() }) : requestAnimationFrame(check));
    check();
  }), enter);
  // A request's timing is listed only once its answer has ended, and the
  // answer that drew the charts may still be streaming then: wait for the
  // runtime's requests to end, then count each one's time from sent to
  // answer read within the span from Enter to drawn (the runtime sends one
  // at a time, so the spans do not overlap).
  for (const until = Date.now() + WAIT_MS; inFlight.size > 0 && Date.now() < until;)
    await new Promise((resolve) => setTimeout(resolve, 20));
  const serverMs = await page.evaluate(([from, to]) => performance.getEntriesByType('resource')
    .filter((e) => /\/ov\/(event|tree)$/.test(new URL(e.name).pathname))
    .reduce((sum, e) => sum + Math.max(0, Math.min(e.responseEnd, to) - Math.max(e.requestStart, from)), 0), [start, end]);
  return { ms: end - start, server: serverMs };
}

try {
  const total = [], share = [];
  for (let i = 0; i < runs + 3; ++i) {
    const { ms, server: serverMs } = await logIn();
    if (i >= 3) {
      total.push(ms);
      share.push(serverMs);
    }
    // Each run's context closes: its session stays until its time-out, so
    // the memory is measured on a fresh count below.
    await cleanups.pop()();
  }
  const before = rssKiB(server.child.pid);
  for (let i = 0; i < sessions; ++i) await logIn();
  const after = rssKiB(server.child.pid);

  const row = (name, xs) => console.log(`${name}: p50 ${percentile(xs, 0.5).toFixed(1)} ms, p95 ${percentile(xs, 0.95).toFixed(1)} ms`);
  console.log(`runs ${runs}, sessions ${sessions}`);
  row('Enter to dashboard drawn (Chromium)', total);
  row('server: event requests in that time', share);
  console.log(`server memory per session with the dashboard open: ${((after - before) / sessions).toFixed(0)} KiB ` +
    `(resident ${before} KiB before, ${after} KiB after)`);
} finally {
  await end();
}
