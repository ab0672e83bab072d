// The main screen's first load and its cost per session.
//
//   node bench/main_screen_bench.mjs [--runs N] [--sessions N]
//
// Starts the core test application (build/tests/coreapp) on a loopback port
// with its stand-in log-in, which leads to the product's main screen.
// 1. In Debian's Chromium: the bytes the page transfers from "/" until the
//    main screen is drawn, with a cold cache (a new browser context) and a
//    warm one (the same context again), and the time from the log-in click
//    to the drawn main screen (median of N runs each).
// 2. Without a browser: N sessions (200 by default) each log in and keep
//    the main screen open; the server's resident memory before and after
//    gives the memory per session.
// Ends within about two minutes.
import { readFileSync, readdirSync } from 'node:fs';
import { launchBrowserContexts, startApp } from '../tests/browser/lib/harness.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const runs = arg('--runs', 5);
const sessions = arg('--sessions', 200);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmCoreMainLogin' } });
const deadline = setTimeout(() => { console.error('main_screen_bench: over time'); process.exit(1); }, 240_000);

// The server process: the one whose command line names the app's home.
function serverPid() {
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(app.home)) return pid;
    } catch { /* gone */ }
  }
  throw new Error('server process not found');
}
const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

// ---- 1. first load in Chromium ----

// Loads "/" and logs in; resolves to [bytes transferred, ms from the click to
// the drawn main screen].
async function load(context) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.frmMainLogin && window.frmMainLogin.btnEnter);
  const id = await page.evaluate(() => window.frmMainLogin.edName.config.jsName);
  await page.fill(`#${id}_id-inputEl`, 'Bench');
  const button = await page.evaluate(() => window.frmMainLogin.btnEnter.config.jsName);
  const start = performance.now();
  await page.click(`#${button}_id`);
  await page.waitForFunction(() => window.MainForm && window.MainForm.labUser &&
    window.MainForm.labUser.el.textContent === 'Bench' && window.MainForm.bsTabs_Main.el.querySelector('button'));
  const ms = performance.now() - start;
  await page.waitForLoadState('networkidle');
  await page.close();
  return [bytes, ms];
}

const browsers = await launchBrowserContexts();
try {
  const cold = [];
  const warm = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browsers.newContext({ viewport: { width: 1280, height: 800 } });
    cold.push(await load(context));
    warm.push(await load(context));
    await context.close();
  }
  const kb = (xs) => (median(xs.map((x) => x[0])) / 1024).toFixed(1);
  const ms = (xs) => median(xs.map((x) => x[1])).toFixed(0);
  console.log(`first load, cold cache: ${kb(cold)} KiB transferred, log-in to drawn ${ms(cold)} ms`);
  console.log(`first load, warm cache: ${kb(warm)} KiB transferred, log-in to drawn ${ms(warm)} ms`);
} finally {
  await browsers.close();
}

// ---- 2. memory per session ----

const opened = new Set();
const mainScreenOpen = async (session) => opened.has(session);

// One session through the protocol: the page's boot batch, the screen size,
// then the click on the stand-in log-in's button.
async function openSession(cookie) {
  const page = await fetch(app.url + '/', { headers: cookie ? { cookie } : {} });
  const setCookie = page.headers.get('set-cookie');
  if (setCookie) cookie = setCookie.split(';')[0];
  const html = await page.text();
  const boot = JSON.parse(/<script type="application\/json" id="ov-boot">(.*?)<\/script>/s.exec(html)[1]);
  const button = boot.batch.create.find((c) => c.props && c.props.name === 'btnEnter');
  let seq = boot.batch.seq ?? 1;
  const post = async (events) => {
    const r = await fetch(app.url + '/ov/event', {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-ov-session': boot.session, cookie },
      body: JSON.stringify({ seq, changes: [], events }),
    });
    for (const line of (await r.text()).split('\n').filter(Boolean)) {
      const b = JSON.parse(line);
      if (typeof b.seq === 'number') seq = b.seq;
      if (JSON.stringify(b).includes('"labUser"')) opened.add(boot.session);
    }
  };
  await post([{ id: 0, name: 'screen', params: { width: 1280, height: 800, device: { desktop: true } } }]);
  await post([{ id: button.id, name: 'click', params: {} }]);
  if (!(await mainScreenOpen(boot.session, cookie))) throw new Error('no main screen');
  return cookie;
}

try {
  const pid = serverPid();
  let cookie = await openSession(null);  // warms the server up
  const before = rssKiB(pid);
  for (let i = 0; i < sessions; ++i) cookie = await openSession(cookie);
  const after = rssKiB(pid);
  console.log(`server memory: ${(before / 1024).toFixed(1)} MiB with one session, ` +
    `${(after / 1024).toFixed(1)} MiB after ${sessions} more with the main screen open: ` +
    `${((after - before) / sessions).toFixed(0)} KiB per session`);
} finally {
  clearTimeout(deadline);
  await app.stop();
}
