// Menu click to record screen on the product's main screen: after a real
// log-in, a click on the "Feriados" entry of the side menu until the holidays
// screen is drawn in its new tab with its first page listed, over a holidays
// table of 100,000 rows, in Chromium; and the server's share of it (the event
// requests of the click and of the screen's ready, from request sent to answer
// read, on loopback) against the bare first-page query run by the sqlite3
// shell on the same database, and against the same query without its limit
// (the whole result, which a screen whose grid is not paged reads).
//
//   node bench/main_launcher_bench.mjs [--runs N]
//
// Starts the product's server on a loopback port over SQLite with the
// fixtures and drives it with Debian's Chromium; ends within about two
// minutes.
import { execFileSync } from 'node:child_process';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { configureLayout, enterMainScreen, revealEntry } from '../tests/browser/lib/main_screen.mjs';
import { timeMenuLaunch } from './lib/menu_click.mjs';
import { browserRun } from './lib/browser_run.mjs';

const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 20;
const ROWS = 100_000;
// The grid lists the holidays by description: its first page, as the screen reads it.
const NEWEST = 'ANIVERSÁRIO DA CIDADE EXEMPLO';
const WHOLE = 'select tab.codigo, tab.data, tab.descricao, tab.facultativo, tab.tipo, tab.codigo ' +
  'from feriados tab order by tab.descricao';
const FIRST_PAGE = `${WHOLE} limit 19;`;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

const server = await startServerWithFixtures('sqlite');
const deadline = setTimeout(() => { console.error('main_launcher_bench: over time'); process.exit(1); }, 240_000);
execFileSync('sqlite3', [server.databaseFile], {
  input: `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS + 999})
   INSERT INTO feriados (codigo, data, descricao, tipo) SELECT i, '2026-01-01', 'FERIADO ' || i, 'F' FROM n;`,
});
configureLayout(server, 'menu_type=3\r\n');
const { browsers, owner, end } = await browserRun(server, deadline);
try {
  const page = await enterMainScreen(browsers, owner, server);
  // Opens the groups above the entry once.
  const leaf = await revealEntry(page, 'Feriados');
  const total = [], share = [];
  for (let i = 0; i < runs + 3; ++i) {
    const { ms, server: serverMs } = await timeMenuLaunch(page, leaf, NEWEST);
    if (i >= 3) {
      total.push(ms);
      share.push(serverMs);
    }
  }
  // The same first page and the whole result, read by the sqlite3 shell with
  // its timer: the CPU time (user + sys), as its wall time has only
  // millisecond steps; the rows go to /dev/null, the timer's lines do not.
  const timed = execFileSync('sqlite3', [server.databaseFile], {
    input: '.timer on\n.output /dev/null\n' + `${FIRST_PAGE}\n`.repeat(runs + 3) + `${WHOLE};\n`.repeat(runs + 3),
  }).toString();
  const cpu = [...timed.matchAll(/Run Time: real [\d.]+ user ([\d.]+) sys ([\d.]+)/g)]
    .map((m) => (Number(m[1]) + Number(m[2])) * 1000);
  const bare = cpu.slice(3, runs + 3);
  const whole = cpu.slice(runs + 6);

  const row = (name, xs) => console.log(`${name}: p50 ${percentile(xs, 0.5).toFixed(2)} ms, p95 ${percentile(xs, 0.95).toFixed(2)} ms`);
  console.log(`runs ${runs}, holidays ${ROWS + 12} rows`);
  row('click to first page drawn', total);
  row('server: event requests of the click and the ready', share);
  row('bare first-page query (sqlite3 shell, CPU)', bare);
  row('bare whole-result query (sqlite3 shell, CPU)', whole);
} finally {
  await end();
}
