// One round of bench/sanitizer_flood.sh: the server BINARY (a sanitizer
// build) on a new home (the embedded Firebird with the shipped seed, pt_BR,
// the side menu) under the unread-script flood of `flood_bench.mjs answers
// --shape script`, ADDRESSES (64) loopback addresses x PER-ADDRESS (200)
// connections that ask for /files/vendor/jsqr/jsQR.js gzipped 16 times at
// once, read only the status line and reset the connection after 4 s, for
// SECONDS (65). Meanwhile BROWSERS (2) users in headless Chromium log in as
// the admin, open Clientes from the side menu, close its tab and open it
// again, logging in anew after every 4 opens, until the flood ends (a step
// still going 30 s after that is cut).
//
//   node bench/sanitizer_flood.mjs --binary PATH --logs DIR [--seconds N]
//        [--browsers N] [--addresses N] [--per-address N] [--database FILE]
//        [--server-cpus LIST] [--flood-cpus LIST]
//
// Prints a line: the log-ins' and the opens' times, the flood's connections
// and the browsers' answers of 400 and above; then a line for each step of a
// user's that failed (the user starts again; a user who never opened
// Clientes failed too), whose page and requests are
// kept in DIR/failed-*. The server's stdout, stderr and log go to
// DIR/server.out, server.err and server.log (the sanitizers' reports go
// where their log_path says). --database FILE copies an embedded database in
// instead of making one; a round whose server ends cleanly leaves its own
// there when FILE does not exist yet. Exits 2 when the server died or did not
// end with code 0, 1 when a user's step failed.
import { execFileSync, fork } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { freePort, launchBrowserContexts, startServer } from '../tests/browser/lib/harness.mjs';
import { ADMIN, SEEDED_COMPANY } from '../tests/browser/lib/fixtures.mjs';
import { revealEntry, selector } from '../tests/browser/lib/main_screen.mjs';
import { clickAsPerson } from '../tests/browser/lib/pointer.mjs';

const textArg = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : null);
const arg = (name, fallback) => Number(textArg(name) ?? fallback);
const binary = textArg('--binary');
const logs = textArg('--logs');
const seconds = arg('--seconds', 65);
const users = arg('--browsers', 2);
const addresses = arg('--addresses', 64);
const perAddress = arg('--per-address', 200);
const database = textArg('--database');
// taskset CPU lists that keep the server and the flood's clients apart on a
// shared machine, as flood_bench.mjs's --server-cpus and --flood-cpus do.
const pin = (pid, cpus) => cpus && execFileSync('taskset', ['-a', '-cp', cpus, String(pid)], { stdio: 'ignore' });
// A step of a user's (a log-in, an open) that takes longer failed: the
// sanitizers slow the server some tenfold, and the flood adds its share.
const STEP_MS = 60_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const times = (xs) => (xs.length ? `median ${percentile(xs, 0.5).toFixed(0)} ms, max ${Math.max(...xs).toFixed(0)} ms` : '-');

mkdirSync(logs, { recursive: true });
const dbFile = (home) => join(home, 'files', 'database', 'ov_db.fdb');
const server = await startServer({
  binary,
  config: `[App]\r\napp_port=${await freePort()}\r\nlanguage=pt_BR\r\n[Layout]\r\nmenu_type=3\r\n`,
  prepare: (home) => {
    if (!database || !existsSync(database)) return;
    mkdirSync(join(home, 'files', 'database'), { recursive: true });
    copyFileSync(database, dbFile(home));
  },
});
pin(server.child.pid, textArg('--server-cpus'));
const deadline = setTimeout(() => {
  console.log('fail: the round ran over time');
  process.exit(1);
}, seconds * 1000 + 5 * STEP_MS);

// The flood, from flood_bench.mjs's own workers, four of them.
const ask = `GET /files/vendor/jsqr/jsQR.js HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nAccept-Encoding: gzip\r\n\r\n`;
const workers = [];
const opened = [];
let ready = 0;
const share = Math.ceil(addresses / 4);
for (let w = 0; w * share < addresses; ++w) {
  const part = { first: w * share, count: Math.min(share, addresses - w * share), perAddress, heads: [ask.repeat(16)], trickle: 'reset' };
  const worker = fork(new URL('./flood_bench.mjs', import.meta.url), ['worker', JSON.stringify(part)],
    { env: { ...process.env, FLOOD_PORT: String(server.port) } });
  worker.on('message', (m) => (m.ready ? ++ready : (opened[w] = m.opened)));
  pin(worker.pid, textArg('--flood-cpus'));
  workers.push(worker);
}
for (let waited = 0; ready < workers.length && waited < 300; ++waited) await sleep(1000);
const end = performance.now() + seconds * 1000;

// Opens Clientes from the side menu and closes its tab again: the click on
// the menu's leaf until the screen's grid is drawn and nothing is in flight
// (the seed's clients screen lists none until a search).
async function openClients(page) {
  if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
    await clickAsPerson(page, await selector(page, 'btnMenu'), { timeout: STEP_MS });
    await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200,
      null, { timeout: STEP_MS });
  }
  const leaf = await revealEntry(page, 'Clientes');
  const t0 = performance.now();
  await clickAsPerson(page, `.ov-tree-row[data-node="${leaf}"]`, { timeout: STEP_MS });
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected && !window.ov?.posting,
    null, { timeout: STEP_MS });
  const ms = performance.now() - t0;
  await page.click(`${await selector(page, 'bsTabs_Main')} button .fa-times`, { timeout: STEP_MS });
  await page.waitForFunction(() => window.MainForm.pgGeneral.config.tabs.length === 1, null, { timeout: STEP_MS });
  return ms;
}

// Logs the admin in on a page of a new context, as a person does, and waits
// for the main screen. The tests' own log-in (enterMainScreen) gives each
// step 20 s: too few for a sanitizer build under the flood. Addresses beyond
// loopback (the theme's web fonts) get an empty answer.
async function logIn(context) {
  context.setDefaultTimeout(STEP_MS);
  context.setDefaultNavigationTimeout(STEP_MS);
  await context.route((u) => /^https?:$/.test(u.protocol) && u.hostname !== '127.0.0.1', (route) =>
    route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  const page = await context.newPage();
  const t0 = performance.now();
  page.on('response', (r) => r.status() >= 400 && (refused[r.status()] = (refused[r.status()] ?? 0) + 1));
  // The page's requests, for the record of a step that failed.
  page.trail = [];
  page.on('requestfinished', async (r) => page.trail.push(`${((performance.now() - t0) / 1000).toFixed(1)} s `
    + `${r.method()} ${new URL(r.url()).pathname} ${(await r.response().catch(() => null))?.status()} ${(r.postData() ?? '').slice(0, 120)}`));
  page.on('requestfailed', (r) => page.trail.push(`${((performance.now() - t0) / 1000).toFixed(1)} s `
    + `${r.method()} ${new URL(r.url()).pathname} failed ${r.failure()?.errorText} ${(r.postData() ?? '').slice(0, 120)}`));
  // A log-in page refused as busy is asked again after its Retry-After, as
  // a person reloads it.
  for (;;) {
    const answer = await page.goto(server.url + '/');
    if (answer?.status() !== 503 || performance.now() - t0 > STEP_MS) break;
    await sleep(1000 * Number(answer.headers()['retry-after'] ?? 1));
  }
  await page.waitForFunction(() => window.frmLogin?.cbLanguage?.el?.querySelector('option') &&
    window.frmLogin.edUserName.el.contains(document.activeElement));
  pagesReady.push(performance.now() - t0);
  await page.fill((await selector(page, 'edUserName', 'frmLogin')) + '-inputEl', ADMIN.email);
  await page.fill((await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', ADMIN.password);
  const companies = `${await selector(page, 'dbgCompanies', 'frmLogin')} tr.ov-dbgrid-row`;
  await clickAsPerson(page, await selector(page, 'btnLog_In', 'frmLogin'), { timeout: STEP_MS });
  await page.waitForFunction((rows) => window.MainForm?.labUser?.el?.textContent || document.querySelector(rows), companies);
  if (!await page.evaluate(() => !!window.MainForm?.labUser?.el?.textContent)) {
    await clickAsPerson(page, page.locator(companies, { hasText: SEEDED_COMPANY.name }), { timeout: STEP_MS });
    await clickAsPerson(page, await selector(page, 'btnEnter', 'frmLogin'), { timeout: STEP_MS });
  }
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent);
  return page;
}

// What the user's page showed when a step failed, and a picture of it in LOGS.
async function pageState(context) {
  const page = context.pages()[0];
  if (!page) return 'none';
  const name = join(logs, `failed-${Date.now()}`);
  await page.screenshot({ path: `${name}.png`, timeout: 10_000 }).catch(() => {});
  writeFileSync(`${name}.txt`, page.trail.join('\n'));
  return page.evaluate(() => JSON.stringify({
    posting: !!window.ov?.posting, main: !!window.MainForm, tabs: window.MainForm?.pgGeneral?.config.tabs.length,
    grid: !!window.MainForm?.dbgSearchCRUD?.el.isConnected,
    alerts: [...document.querySelectorAll('.swal2-container')].map((c) => c.textContent.slice(0, 80)),
  })).catch((e) => `unknown (${e.message.split('\n')[0]})`);
}

const refused = {};  // the browsers' answers of status 400 and above, by status
const pagesReady = [];  // of the log-ins: the log-in page until it takes the user's name
const logins = [];
const opens = [];
const failures = [];
const browsers = await launchBrowserContexts();
async function user(n) {
  let done = 0;
  while (performance.now() < end && server.child.exitCode === null) {
    let context;
    let step = 'log-in';
    try {
      context = await browsers.newContext({ viewport: { width: 1280, height: 800 } });
      const t0 = performance.now();
      const page = await logIn(context);
      logins.push(performance.now() - t0);
      for (let i = 0; i < 4 && performance.now() < end; ++i) {
        step = `open ${i + 1} of Clientes`;
        opens.push(await openClients(page));
        ++done;
      }
    } catch (e) {
      if (cut) break;
      failures.push(`user ${n}: ${step}: ${e.message.split('\n')[0]}; the page: ${await pageState(context)}`);
    } finally {
      await context?.close().catch(() => {});
    }
  }
  if (!done && !failures.some((f) => f.startsWith(`user ${n}:`))) failures.push(`user ${n}: no open of Clientes`);
}
// A step still going 30 s after the flood's end is cut there.
let cut = false;
const cutter = setTimeout(() => {
  cut = true;
  browsers.close();
}, end - performance.now() + 30_000);
await Promise.all(Array.from({ length: users }, (_, n) => user(n + 1)));
clearTimeout(cutter);
for (const worker of workers) worker.send('stop');
if (!cut) await browsers.close();

const died = server.child.exitCode !== null || server.child.signalCode !== null;
let exit;
try {
  exit = await server.stop('SIGINT', { timeoutMs: 120_000 });
} catch (e) {
  exit = e.message;
}
const { stdout, stderr } = server.output();
writeFileSync(join(logs, 'server.out'), stdout);
writeFileSync(join(logs, 'server.err'), stderr);
writeFileSync(join(logs, 'server.log'), server.logText());
writeFileSync(join(logs, 'times.json'), JSON.stringify({ pagesReady, logins, opens }));
// Taken once the server has closed it cleanly.
if (database && !existsSync(database) && exit === 0) copyFileSync(dbFile(server.home), database);
server.cleanup();
clearTimeout(deadline);

const serverFailed = died || exit !== 0;
if (died) failures.push(`the server died during the flood (${exit})`);
else if (exit !== 0) failures.push(`the server ended with ${exit}`);
console.log(`${failures.length ? 'fail' : 'ok'}: ${logins.length} log-ins (${times(logins)}; the page ${times(pagesReady)}), `
  + `${opens.length} opens of Clientes (${times(opens)}), flood ${opened.reduce((a, b) => a + (b ?? 0), 0)} connections`
  + `${Object.keys(refused).length ? `, browsers refused ${JSON.stringify(refused)}` : ''}`);
for (const f of failures) console.log(`  ${f}`);
process.exit(serverFailed ? 2 : failures.length ? 1 : 0);
