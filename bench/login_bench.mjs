// The log-in screen: the bytes its page transfers, and log-in to the drawn
// main screen.
//
//   node bench/login_bench.mjs [--runs N]
//
// Starts the product's server (build/orventaplisto) on a loopback port with
// a new home folder, so that it makes its embedded Firebird database with the
// shipped seed, in pt_BR. Then, in Debian's Chromium:
// 1. The bytes transferred from "/" until the log-in screen is drawn and the
//    network is idle: in a new browser context (cold cache) and again in the
//    same context (warm cache); medians of 5 visits each.
// 2. N log-ins (30 by default, after 3 not counted) of the seeded master,
//    each in a new page (a new session) of one context, whose cache is warm
//    after the first, as for a returning user: the time from the click on the log-in button to
//    the drawn main screen (total, timed in the page), and the server's part
//    of it: the event posts made meanwhile, from the request sent to the
//    answer's first byte (the handler's batch goes out when it is done),
//    added up; on loopback the wire adds next to nothing.
// Prints p50 and p95 of both; ends within about four minutes (debug lines
// on stderr with OV_BENCH_DEBUG=1).
import { launchBrowserContexts, freePort, startServer } from '../tests/browser/lib/harness.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 30;
const WARMUP = 3;
const VISITS = 5;
const WAIT_MS = 30_000;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const median = (xs) => percentile(xs, 0.5);
const debug = (text) => process.env.OV_BENCH_DEBUG && console.error(new Date().toISOString().slice(11, 23), text);

const port = await freePort();
const server = await startServer({ config: `[App]\r\napp_port=${port}\r\nlanguage=pt_BR\r\n` });
const deadline = setTimeout(() => { console.error('login_bench: over time'); process.exit(1); }, 400_000);

const loginReady = (page) => page.waitForFunction(() => window.frmLogin?.cbLanguage?.el?.querySelector('option'),
  null, { timeout: WAIT_MS });
const selector = (page, name) => page.evaluate((n) => '#' + window.frmLogin[n].config.jsName + '_id', name);

// A page whose network traffic is watched: bytes of every answer, and the
// event posts with the time to their answer's first byte.
async function watchedPage(context) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // No network here: the theme's web-font links would wait for a name
  // lookup that never answers. Blocked through the protocol, as routing
  // would turn the browser's cache off.
  await cdp.send('Network.setBlockedURLs', { urls: ['*://fonts.googleapis.com/*', '*://fonts.gstatic.com/*'] });
  const watch = { bytes: 0, posts: new Map() };
  cdp.on('Network.requestWillBeSent', (e) => {
    if (e.request.method === 'POST' && e.request.url.includes('/ov/event')) {
      watch.posts.set(e.requestId, { firstByteMs: null });
    }
  });
  // The answer's first byte: the handler's batch goes out when it is done.
  cdp.on('Network.responseReceived', (e) => {
    const post = watch.posts.get(e.requestId);
    if (post && e.response.timing) post.firstByteMs = e.response.timing.receiveHeadersEnd - e.response.timing.sendEnd;
  });
  cdp.on('Network.loadingFinished', (e) => {
    watch.bytes += e.encodedDataLength;
  });
  return { page, watch };
}

// ---- 1. the log-in page's bytes ----

async function visit(context) {
  const { page, watch } = await watchedPage(context);
  await page.goto(server.url + '/');
  await loginReady(page);
  await page.waitForLoadState('networkidle');
  await page.close();
  return watch.bytes;
}

const browsers = await launchBrowserContexts();
try {
  const cold = [], warm = [];
  for (let i = 0; i < VISITS; ++i) {
    const context = await browsers.newContext({ viewport: { width: 1280, height: 800 } });
    cold.push(await visit(context));
    warm.push(await visit(context));
    await context.close();
  }
  const kib = (xs) => (median(xs) / 1024).toFixed(1);
  console.log(`log-in page, cold cache: ${kib(cold)} KiB transferred`);
  console.log(`log-in page, warm cache: ${kib(warm)} KiB transferred`);

  // ---- 2. log-in to the drawn main screen ----

  const total = [], serverMs = [];
  // One context for every log-in, as a returning user: its cache is warm
  // after the first; each log-in is a new page and a new session.
  const context = await browsers.newContext({ viewport: { width: 1280, height: 800 } });
  for (let i = 0; i < runs + WARMUP; ++i) {
    const { page, watch } = await watchedPage(context);
    debug(`run ${i}`);
    await page.goto(server.url + '/');
    await loginReady(page);
    await page.fill((await selector(page, 'edUserName')) + '-inputEl', 'admin@example.com');
    await page.fill((await selector(page, 'edPassword')) + '-inputEl', 'admin');
    const button = await selector(page, 'btnLog_In');
    watch.posts.clear();
    const ms = await page.evaluate(([sel, limit]) => new Promise((resolve, reject) => {
      const start = performance.now();
      document.querySelector(sel).click();
      const check = () => {
        const m = window.MainForm;
        if (m && m.labbtnExit && m.el.isConnected) {
          resolve(performance.now() - start);
        } else if (performance.now() - start > limit) {
          reject(new Error('the main screen was not drawn'));
        } else {
          requestAnimationFrame(check);
        }
      };
      check();
    }), [button, WAIT_MS]);
    debug(`run ${i}: main screen drawn in ${ms.toFixed(1)} ms`);
    const posts = [...watch.posts.values()];
    if (!posts.length || posts.some((p) => p.firstByteMs === null)) throw new Error('an event post has no answer');
    debug(`run ${i}: ${posts.length} posts`);
    if (i >= WARMUP) {
      total.push(ms);
      serverMs.push(posts.reduce((sum, p) => sum + p.firstByteMs, 0));
    }
    await page.close();
  }
  await context.close();
  const row = (name, xs) => console.log(`${name}: p50 ${percentile(xs, 0.5).toFixed(1)} ms, p95 ${percentile(xs, 0.95).toFixed(1)} ms`);
  console.log(`log-ins: ${runs} (after ${WARMUP} not counted)`);
  row('click to drawn main screen', total);
  row('server: event posts, sent to first byte of the answer', serverMs);
} finally {
  clearTimeout(deadline);
  await browsers.close();
  await server.stop();
  server.cleanup();
}
