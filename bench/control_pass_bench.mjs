// The control pass over a form of 200 decorated controls (labels with icon
// captions and tips, edits with link and dial buttons and input icons,
// buttons with icons, panels with rounding and borders): the server's time
// for the pass and the bytes of the event's answer, for the first pass (which
// makes the buttons and captions) and for repeated passes (which should
// change nothing), next to an event that does nothing else.
//
//   node bench/control_pass_bench.mjs [--runs N]
//
// Starts the core test application (build/tests/coreapp) on a loopback port
// with its benchmark form and drives it with Debian's Chromium; ends within
// about a minute.
import { launchBrowserContexts, startApp } from '../tests/browser/lib/harness.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 30;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmToolkitBench' } });
const browsers = await launchBrowserContexts();
const deadline = setTimeout(() => { console.error('control_pass_bench: over time'); process.exit(1); }, 120_000);
try {
  const context = await browsers.newContext();
  // The answer streams while the runtime reads it: count its bytes from a
  // copy of the body as it arrives.
  await context.addInitScript(() => {
    const original = window.fetch;
    window.eventBytes = [];
    window.fetch = async (...args) => {
      const response = await original(...args);
      if (String(args[0]).endsWith('/ov/event'))
        response.clone().arrayBuffer().then((b) => window.eventBytes.push(b.byteLength));
      return response;
    };
  });
  const page = await context.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.MainForm && window.MainForm.btnPass);

  // One click and its answer: [server microseconds, answer bytes].
  async function click(name) {
    const before = await page.evaluate(() => window.MainForm.labTime.el.textContent);
    const counted = await page.evaluate(() => window.eventBytes.length);
    await page.click('#' + await page.evaluate((n) => window.MainForm[n].config.jsName + '_id', name));
    await page.waitForFunction((b) => window.MainForm.labTime.el.textContent !== b, before);
    await page.waitForFunction((n) => window.eventBytes.length > n, counted);
    const bytes = await page.evaluate(() => window.eventBytes[window.eventBytes.length - 1]);
    const us = Number((await page.evaluate(() => window.MainForm.labTime.el.textContent)).split(' ')[2]);
    return [us, bytes];
  }

  const first = await click('btnPass');
  const repeated = [];
  const idle = [];
  for (let i = 0; i < runs; ++i) {
    repeated.push(await click('btnPass'));
    idle.push(await click('btnIdle'));
  }
  const controls = await page.evaluate(() => window.ov.controls.size);
  console.log(`controls in the browser: ${controls}`);
  console.log(`first pass:    ${(first[0] / 1000).toFixed(2)} ms server, ${first[1]} bytes`);
  console.log(`repeated pass: ${(median(repeated.map((r) => r[0])) / 1000).toFixed(2)} ms server (median of ${runs}), ` +
    `${median(repeated.map((r) => r[1]))} bytes`);
  console.log(`idle event:    ${median(idle.map((r) => r[1]))} bytes`);
} finally {
  clearTimeout(deadline);
  await browsers.close();
  await app.stop();
}
