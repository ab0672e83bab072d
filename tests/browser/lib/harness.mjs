// Test harness: starts the server in a temporary home folder and drives
// Debian's Chromium through playwright-core.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const buildDir = process.env.BUILD_DIR ?? join(root, 'build');
export const serverBinary = join(buildDir, 'orventaplisto');
export const configName = 'ORVENTAPLISTO_cfg.ini';

// A TCP port free on loopback, for a server the test starts next. It comes
// from below the range the system hands out to outgoing connections: a port
// from that range could be taken by any client's connection (another test's
// database links, its browser's) before the server binds it.
const firstClientPort = (() => {
  try {
    return Number(readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || 32768;
  } catch {
    return 32768;
  }
})();
const lowestPort = 10000;

function listensFreely(port) {
  return new Promise((resolve) => {
    const srv = net.createServer();
    srv.once('error', () => resolve(false));
    srv.listen(port, '127.0.0.1', () => srv.close(() => resolve(true)));
  });
}

export async function freePort() {
  const span = Math.max(firstClientPort - lowestPort, 1000);
  for (let tries = 0; tries < 200; tries++) {
    const port = lowestPort + Math.floor(Math.random() * span);
    if (await listensFreely(port)) return port;
  }
  throw new Error(`no free port found between ${lowestPort} and ${lowestPort + span}`);
}

// Time limits of a server's start and stop: a server that hangs fails its
// test with a clear message instead of holding the whole run.
export const START_TIMEOUT_MS = 60_000;
export const STOP_TIMEOUT_MS = 15_000;

// Every process the harness started and that still runs.
const liveProcesses = new Set();

// Kills what is still running (a hung server, a test that failed early).
export function killLeftoverProcesses() {
  for (const child of liveProcesses) child.kill('SIGKILL');
}
process.on('exit', killLeftoverProcesses);

// What `promise` gives, or TIMED_OUT when `ms` pass first.
const TIMED_OUT = Symbol('timed out');
async function within(promise, ms) {
  let timer;
  const limit = new Promise((resolve) => (timer = setTimeout(() => resolve(TIMED_OUT), ms)));
  try {
    return await Promise.race([promise, limit]);
  } finally {
    clearTimeout(timer);
  }
}

// Sends `signal` and waits for the exit code; a process still running after
// `timeoutMs` is killed and the stop fails saying so.
async function stopProcess(child, exited, signal, what, timeoutMs = STOP_TIMEOUT_MS) {
  if (child.exitCode === null && child.signalCode === null) child.kill(signal);
  const code = await within(exited, timeoutMs);
  if (code !== TIMED_OUT) return code;
  child.kill('SIGKILL');
  await exited;
  throw new Error(`${what} (pid ${child.pid}) did not stop within ${timeoutMs} ms ` +
    `of ${signal}; it was killed`);
}

// Spawns a server binary and waits until its output matches `ready`.
// `match` is that match, or null when the process exited first. A process
// that is not ready within START_TIMEOUT_MS is killed and the start fails.
async function spawnUntilReady(binary, args, ready, options = {}) {
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  liveProcesses.add(child);
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    liveProcesses.delete(child);
    resolve(code ?? signal);
  }));
  const started = new Promise((resolve) => {
    child.stdout.on('data', (d) => {
      stdout += d;
      const m = stdout.match(ready);
      if (m) resolve(m);
    });
    exited.then(() => resolve(null));
  });
  const match = await within(started, START_TIMEOUT_MS);
  if (match === TIMED_OUT) {
    child.kill('SIGKILL');
    await exited;
    throw new Error(`${binary} was not ready within ${START_TIMEOUT_MS} ms; it was killed\n` +
      `stdout: ${stdout}\nstderr: ${stderr}`);
  }
  return { child, exited, match, stdout: () => stdout, stderr: () => stderr };
}

// Starts the server. `config` (text, or a function of the home folder giving
// it) is written as the configuration file first, unless it is null (then the
// server makes its own). `prepare(home)` runs next, before the server starts
// (loading test data). `env` adds variables (OV_TEST_PORT: listen there, not
// on the configured port). `binary` replaces the product's server by another
// build of it. Resolves when the server prints that it listens; a server
// that ends before then fails the call with its output.
export async function startServer({ config = null, port = null, env = {}, prepare = null,
  binary = serverBinary } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'ov-home-'));
  mkdirSync(join(home, 'files'), { recursive: true });
  if (typeof config === 'function') config = config(home);
  if (port !== null && config === null) config = `[App]\r\napp_port=${port}\r\nsession_log=s\r\n`;
  if (config !== null) writeFileSync(join(home, 'files', configName), config);
  if (prepare) await prepare(home);
  const { child, exited, match, stdout, stderr } = await spawnUntilReady(
    binary, ['--home', home, '--files', join(root, 'files')], /listening on http:\/\/localhost:(\d+)\//,
    { env: { ...process.env, ...env } });
  if (!match) {
    rmSync(home, { recursive: true, force: true });
    throw new Error(`the server did not start:\nstdout: ${stdout()}\nstderr: ${stderr()}`);
  }
  const listening = Number(match[1]);
  const server = {
    home,
    child,
    port: listening,
    url: `http://127.0.0.1:${listening}`,
    output: () => ({ stdout: stdout(), stderr: stderr() }),
    exited,
    configText: () => readFileSync(join(home, 'files', configName), 'utf8'),
    logText: () => {
      const log = join(home, 'logs', 'ORVENTAPLISTO.log');
      return existsSync(log) ? readFileSync(log, 'utf8') : '';
    },
    // Resolves to the exit code (or the signal's name when a signal ended it).
    stop(signal = 'SIGINT', { timeoutMs = STOP_TIMEOUT_MS } = {}) {
      return stopProcess(child, exited, signal, 'the server', timeoutMs);
    },
    cleanup() {
      rmSync(home, { recursive: true, force: true });
    },
  };
  return server;
}

// Starts the test application of tests/app on a free port. `env` adds
// variables (OV_TEST_MAIN names the first form's class).
export async function startTestApp({ env = {} } = {}) {
  return startApp(join('tests', 'app', 'ov_test_app'), { env });
}

// Features switched off in the browser. Chromium reads one --disable-features
// (the last one given), so this list repeats the one playwright-core passes
// (its version is pinned in web/package-lock.json) and adds the spare
// renderer Chromium keeps started ahead for the next page: a test's page
// opens in a new context, which never takes the spare, so each page cost two
// renderer starts.
const DISABLED_FEATURES = [
  // playwright-core's own
  'AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'DialMediaRouteProvider',
  'GlobalMediaControls', 'HttpsUpgrades', 'LensOverlay', 'MediaRouter', 'PaintHolding',
  'ThirdPartyStoragePartitioning', 'BlockOriginHeaderModificationOnRedirect',
  'AvoidCorsURLLoaderRestartOnRedirect', 'Translate', 'AutoDeElevate', 'OptimizationHints',
  'NetworkTimeServiceQuerying', 'AimEnabled',
  // the spare renderer
  'SpareRendererForSitePerProcess',
];

// Debian's Chromium as its headless shell, with the flags this machine
// needs. The shell draws pages with the same engine as the browser but has
// none of the browser's windows around them (nor its PDF viewer): the whole
// browser test run took a sixth less CPU with it than with the browser.
const CHROMIUM_OPTIONS = {
  executablePath: '/usr/bin/chromium-headless-shell',
  headless: true,
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--disable-features=${DISABLED_FEATURES.join(',')}`,
  ],
};

// Loaded on first use: tests without a browser do not need playwright-core.
function chromium() {
  const require = createRequire(join(root, 'web', 'package.json'));
  return require('playwright-core').chromium;
}

// That Chromium with one persistent context: pages share its cookies.
export async function launchBrowser() {
  const userDataDir = mkdtempSync(join(tmpdir(), 'ov-chromium-'));
  const context = await chromium().launchPersistentContext(userDataDir, CHROMIUM_OPTIONS);
  return {
    context,
    async newPage() {
      return context.newPage();
    },
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Starts a test application (its path absolute or below the build folder) on
// a free port in a temporary home folder, as startTestApp does for tests/app.
// `env` adds variables; the port is in OV_TEST_PORT.
export async function startApp(binaryPath, { env = {} } = {}) {
  const binary = binaryPath.startsWith('/') ? binaryPath : join(buildDir, binaryPath);
  const home = mkdtempSync(join(tmpdir(), 'ov-app-'));
  const port = await freePort();
  const { child, exited, match, stderr } = await spawnUntilReady(
    binary, ['--home', home, '--files', join(root, 'files')], /listening on/,
    { env: { ...process.env, ...env, OV_TEST_PORT: String(port) } });
  if (!match) throw new Error(`${binaryPath} did not start: ${stderr()}`);
  return {
    url: `http://127.0.0.1:${port}`,
    pid: child.pid,
    home,
    filesFolder: join(home, 'files'),
    configFile: join(home, 'files', configName),
    log: stderr,
    running: () => child.exitCode === null,
    // Resolves to the exit code (or the signal's name when a signal ended it).
    async stop(signal = 'SIGINT', { timeoutMs = STOP_TIMEOUT_MS } = {}) {
      try {
        return await stopProcess(child, exited, signal, binaryPath, timeoutMs);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    },
  };
}

// Debian's Chromium, headless, for tests that need browser contexts of their
// own (each with its own cookies and user agent: browser.newContext({...})).
// `args` adds Chromium flags (a fake camera, say).
export async function launchBrowserContexts({ args = [] } = {}) {
  const browser = await chromium().launch({ ...CHROMIUM_OPTIONS, args: [...CHROMIUM_OPTIONS.args, ...args] });
  return {
    browser,
    newContext: (options = {}) => browser.newContext(options),
    close: () => browser.close(),
  };
}

// A new page of `browser` at `url` (1200x800) that gathers the page's script
// errors and console errors; when test `t` ends the page closes and none
// may have been seen.
export async function openWatchedPage(browser, t, url) {
  const page = await browser.newPage();
  page.errors = [];
  // (The server has no favicon: the browser's request for it is no fault here.)
  page.on('console', (m) => m.type() === 'error' && !m.location().url.endsWith('/favicon.ico') &&
    page.errors.push(m.text()));
  page.on('pageerror', (err) => page.errors.push(String(err)));
  t.after(async () => {
    await page.close();
    assert.deepEqual(page.errors, [], 'no script errors');
  }, { timeout: STOP_TIMEOUT_MS });
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(url);
  return page;
}

// A page of a new context of `browsers` (from launchBrowserContexts) at `url`,
// 1280x800 unless `contextOptions` say otherwise, with no way out of
// loopback (the theme's web-font links get an empty answer). The page gathers
// its script and console errors in `page.errors` and its responses in
// `page.responses`; the context closes when test `t` ends.
export async function openLoopbackPage(browsers, t, url, contextOptions = {}) {
  const context = await browsers.newContext({ viewport: { width: 1280, height: 800 }, ...contextOptions });
  t.after(() => context.close());
  // Only web addresses: the browser's own pages (its PDF viewer's module
  // scripts, say) must load as they are.
  await context.route((u) => /^https?:$/.test(u.protocol) && u.hostname !== '127.0.0.1', (route) =>
    route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  const page = await context.newPage();
  page.errors = [];
  page.on('console', (m) => m.type() === 'error' && !m.location().url.endsWith('/favicon.ico') &&
    page.errors.push(m.text()));
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.responses = [];
  page.on('response', (r) => page.responses.push(r));
  await page.goto(url);
  return page;
}
