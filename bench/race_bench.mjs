// The car race of the demonstrations (MEGA DEMO, "OV Racing") as Chromium
// draws it: per run, from the Start click, the three lights (one timer tick
// each, the timer's default second) and then the race, in which every car
// move is pushed to the browser as it is made. The page records each change
// of a car's position it draws; the server's CPU time (user + system, read
// from /proc/<pid>/stat, 10 ms steps) is taken around each run.
//
//   node bench/race_bench.mjs [--runs N]
//
// Starts the product's server on a loopback port over SQLite with the
// fixtures; ends within about two minutes for the default 10 runs.
import { readFileSync } from 'node:fs';
import { launchBrowserContexts } from '../tests/browser/lib/harness.mjs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { answered, configureLayout, enterMainScreen, openMenuEntry, screenControl } from '../tests/browser/lib/main_screen.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 10;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const median = (xs) => percentile(xs, 0.5);
// User + system CPU of a process in milliseconds.
const cpuMs = (pid) => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) * 10;
};

const server = await startServerWithFixtures('sqlite');
const deadline = setTimeout(() => { console.error('race_bench: over time'); process.exit(1); }, 60_000 + runs * 30_000);
configureLayout(server, 'menu_type=3\r\n');
const browsers = await launchBrowserContexts();
const cleanups = [];
try {
  const page = await enterMainScreen(browsers, { after: (fn) => cleanups.push(fn) }, server);
  await openMenuEntry(page, 'OV Racing');
  if (await page.locator('.swal2-popup').count()) await answered(page, () => page.locator('.swal2-confirm').click());
  const start = await screenControl(page, 'btnStart');
  // Watches the cars: the time of every drawn move and of the lime car.
  await page.evaluate(() => {
    const cars = Object.keys(window).filter((k) => {
      try { return /^imgCar/.test(window[k]?.config?.name); } catch { return false; }
    }).map((k) => window[k]);
    window.__race = { moves: [], lime: null };
    const observer = new MutationObserver((records) => {
      const now = performance.now();
      for (const r of records) {
        const car = cars.find((c) => c.el === r.target);
        if (!car) continue;
        if (r.oldValue?.match(/top:[^;]*/)?.[0] !== r.target.getAttribute('style')?.match(/top:[^;]*/)?.[0])
          window.__race.moves.push(now);
        if (car.config.font?.color && window.__race.lime === null) window.__race.lime = now;
      }
    });
    for (const c of cars) observer.observe(c.el, { attributes: true, attributeFilter: ['style'], attributeOldValue: true });
  });

  const lights = [], race = [], moves = [], perSecond = [], cpuPerMove = [];
  for (let i = 0; i < runs + 1; ++i) {
    await page.waitForFunction((s) => !document.querySelector(s)?.disabled, start, { timeout: 30_000 });
    const cpuBefore = cpuMs(server.child.pid);
    const t0 = await page.evaluate(() => {
      window.__race.moves = [];
      window.__race.lime = null;
      return performance.now();
    });
    await page.click(start);
    await page.waitForFunction(() => window.__race.lime !== null, null, { timeout: 30_000 });
    // The race is over once Start is enabled again.
    await page.waitForFunction((s) => !document.querySelector(s)?.disabled, start, { timeout: 30_000 });
    const cpu = cpuMs(server.child.pid) - cpuBefore;
    const r = await page.evaluate(() => window.__race);
    // The first run warms up; the click's moves back to the start are left
    // out (they land at once, long before the third light goes off).
    const raceMoves = r.moves.filter((t) => t - t0 > 2500);
    if (i === 0 || raceMoves.length === 0) continue;
    const first = raceMoves[0];
    lights.push(first - t0);
    race.push(r.lime - first);
    moves.push(raceMoves.length);
    perSecond.push(raceMoves.length / ((r.lime - first) / 1000 || 1));
    cpuPerMove.push(cpu / raceMoves.length);
  }
  const ms = (x) => `${Math.round(x)} ms`;
  console.log(`race_bench: ${runs} races in Chromium (load ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
  console.log(`  click to first move (lights)   median ${ms(median(lights))}  p90 ${ms(percentile(lights, 0.9))}`);
  console.log(`  first move to lime car         median ${ms(median(race))}  p90 ${ms(percentile(race, 0.9))}`);
  console.log(`  moves drawn per race           median ${median(moves)}  min ${Math.min(...moves)}  max ${Math.max(...moves)}`);
  console.log(`  moves drawn per second         median ${Math.round(median(perSecond))}`);
  console.log(`  server CPU per move            median ${median(cpuPerMove).toFixed(3)} ms`);
} finally {
  clearTimeout(deadline);
  for (const fn of cleanups.reverse()) await fn();
  await browsers.close();
  await server.stop();
  server.cleanup();
}
