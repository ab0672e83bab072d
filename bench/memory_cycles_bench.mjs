// One server under load again and again: does it come back to where it was?
// Cycles of logged-in sessions (the lookup soak's sessions: log-in, the
// company, Compras, lookup rounds and every fourth round a saved purchase)
// beside a crowd of log-in pages nobody uses, all on one server. At the end
// of a cycle every session leaves as a browser does (its page's close
// beacon), and the bench waits for the server to settle before the next.
//
//   node bench/memory_cycles_bench.mjs [--cycles N] [--sessions N] [--seconds S] [--ramp S]
//        [--pages-per-second N] [--saves] [--purchases N] [--binary PATH] [--server-env NAME=VALUE]...
//
// Without --saves the sessions save nothing, so every cycle meets the same
// data; with it the purchases table grows by every saved purchase.
// --purchases N puts N purchases of the seeded company into the database
// before the server starts (a table as a few cycles with saves leave it).
// Prints per minute and per cycle: the post round trip's p50 / p90 / p99,
// the server's resident memory (RSS) at its peak and after the sessions
// left, its threads, and the load average; at the end the memory after each
// cycle against the first and the p50 of each cycle. Exits 1 when the
// server died or any flow failed.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { configureLayout } from '../tests/browser/lib/main_screen.mjs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { POST_LIMIT_MS, percentile, rssMb, sessionsInTurn } from './lib/soak_session.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const CYCLES = Number(option('--cycles', 3));
const SESSIONS = Number(option('--sessions', 300));
const SECONDS = Number(option('--seconds', 600));
const RAMP_SECONDS = Number(option('--ramp', Math.min(180, SECONDS / 3)));
const PAGES_PER_SECOND = Number(option('--pages-per-second', 4));
const SAVES = process.argv.includes('--saves');
const BINARY = option('--binary', undefined);
const PURCHASES = Number(option('--purchases', 0));
// Variables for the server alone (an allocator's settings, say).
const serverEnv = Object.fromEntries(process.argv.flatMap((arg, at) =>
  (process.argv[at - 1] === '--server-env' ? [arg.split(/=(.*)/s).slice(0, 2)] : [])));
// The crowd's pages end a minute after their last use (login_idle_minutes):
// the memory after a cycle is read once they too have gone.
const SETTLE_SECONDS = 80;
const CROWD_ADDRESSES = 40;

// Keys after the highest one, each with the company's first supplier.
const purchases = `set term ^ ;
execute block as
  declare i integer = 0;
  declare base integer;
  declare supplier integer;
begin
  select coalesce(max(codigo), 0) from compras into :base;
  select min(codigo) from fornecedores into :supplier;
  while (i < ${PURCHASES}) do begin
    i = i + 1;
    insert into compras (codigo, codiemp, codiforn, dtcadastro) values (:base + :i, 1, :supplier, current_date);
  end
end^
set term ; ^`;
const server = await startServerWithFixtures('firebird', {
  binary: BINARY,
  env: serverEnv,
  sql: PURCHASES > 0 ? purchases : '',
  // Every session logs in as the one fixture account: no cap per account.
  sections: '[Server]\r\nmax_sessions=2000\r\nmax_sessions_per_address=2000\r\npages_per_minute_per_address=0\r\nmax_sessions_per_account=0\r\n' +
    'max_connections_per_address=4000\r\ntrusted_proxies=127.0.0.1\r\nlogin_idle_minutes=1\r\n',
});
configureLayout(server, 'menu_type=3\r\n');
const pid = server.child.pid;
let died = null;
server.exited.then((code) => { died = code; });
const deadline = setTimeout(() => { console.error('memory_cycles_bench: over time'); process.exit(1); },
  (CYCLES * (SECONDS + POST_LIMIT_MS / 1000 + SETTLE_SECONDS + 60) + 120) * 1000);

const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const threads = () => /Threads:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? '-';
const until = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const errorTexts = new Map();
let errors = 0;
const noteError = (e) => {
  errors++;
  const text = String(e.message ?? e).slice(0, 160);
  if (!errorTexts.has(text)) console.log(`first error: ${text}`);
  errorTexts.set(text, (errorTexts.get(text) ?? 0) + 1);
};
const spread = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { p50: percentile(sorted, 0.5), p90: percentile(sorted, 0.9), p99: percentile(sorted, 0.99), n: sorted.length };
};
const shown = ({ p50, p90, p99, n }) =>
  `posts ${n}, p50 ${p50.toFixed(1)} ms, p90 ${p90.toFixed(1)} ms, p99 ${p99.toFixed(1)} ms`;

// Log-in pages fetched and left, from many addresses, at a steady rate.
let crowdPages = 0;
let crowdBusy = 0;
async function crowd(stats) {
  let n = 0;
  const started = performance.now();
  const inFlight = new Set();
  while (!stats.stop && died === null) {
    const address = `198.18.${n % CROWD_ADDRESSES}.${1 + (Math.floor(n / CROWD_ADDRESSES) % 250)}`;
    n++;
    const fetched = fetch(`http://127.0.0.1:${server.port}/`, {
      headers: { 'X-Forwarded-For': address }, signal: AbortSignal.timeout(POST_LIMIT_MS),
    }).then(async (answer) => {
      await answer.arrayBuffer();
      if (answer.status === 200) crowdPages++;
      else crowdBusy++;
    }).catch(() => { crowdBusy++; });
    inFlight.add(fetched);
    fetched.finally(() => inFlight.delete(fetched));
    await until(Math.max(0, started + (n * 1000) / PAGES_PER_SECOND - performance.now()));
  }
  await Promise.all(inFlight);
}

const runSession = (n, stats, agent, leaving) => sessionsInTurn(n, {
  server, agent, stats,
  going: () => !stats.stop && died === null,
  visitOptions: { saves: SAVES },
  failed: (session, e) => noteError(e),
  done: (session) => leaving.push(session),
});

async function cycle(number) {
  const stats = { times: [], posts: 0, rounds: 0, saves: 0, stop: false };
  const agent = new http.Agent({ keepAlive: true, maxSockets: SESSIONS * 2 });
  const leaving = [];
  const started = performance.now();
  let peak = rssMb(pid);
  const sampler = setInterval(() => { if (died === null) peak = Math.max(peak, rssMb(pid)); }, 2000);
  const crowdDone = crowd(stats);
  const runs = Array.from({ length: SESSIONS }, (_, n) =>
    until((RAMP_SECONDS * 1000 * n) / SESSIONS).then(() => runSession(n, stats, agent, leaving)));
  let seen = 0;
  const minutes = [];
  const ticker = setInterval(() => {
    const fresh = stats.times.slice(seen);
    seen = stats.times.length;
    minutes.push(spread(fresh).p50);
    console.log(`  cycle ${number} minute ${minutes.length}: ${shown(spread(fresh))}, rss ${rssMb(pid).toFixed(1)} MB, ` +
      `threads ${threads()}, load ${load()}`);
  }, 60_000);
  await Promise.race([until(SECONDS * 1000), server.exited]);
  stats.stop = true;
  clearInterval(ticker);
  await Promise.race([Promise.all([...runs, crowdDone]), until(POST_LIMIT_MS + 5000)]);
  // Every page is left as a browser leaves it.
  await Promise.all(leaving.map((session) => session.close().catch(() => {})));
  agent.destroy();
  await until(SETTLE_SECONDS * 1000);
  clearInterval(sampler);
  const after = died === null ? rssMb(pid) : 0;
  const whole = spread(stats.times);
  console.log(`cycle ${number}: ${shown(whole)}, rounds ${stats.rounds}, saves ${stats.saves}, ` +
    `crowd pages ${crowdPages} (${crowdBusy} refused), rss peak ${peak.toFixed(1)} MB, ` +
    `after ${after.toFixed(1)} MB, threads ${threads()}, load ${load()}, ` +
    `${((performance.now() - started) / 1000).toFixed(0)} s`);
  return { after, peak, whole, minutes };
}

const rssBefore = rssMb(pid);
console.log(`memory cycles: ${CYCLES} x ${SESSIONS} sessions x ${SECONDS} s (ramp ${RAMP_SECONDS} s), ` +
  `${PAGES_PER_SECOND} log-in pages/s, saves ${SAVES ? 'on' : 'off'}, ${PURCHASES} purchases added, ` +
  `server env ${JSON.stringify(serverEnv)}, server pid ${pid}, ` +
  `rss ${rssBefore.toFixed(1)} MB, load ${load()}, ${new Date().toISOString()}`);
const cycles = [];
for (let n = 1; n <= CYCLES && died === null; n++) cycles.push(await cycle(n));

if (cycles.length) {
  const first = cycles[0];
  console.log(`rss after each cycle: ${cycles.map((c) => c.after.toFixed(1)).join(', ')} MB ` +
    `(last / first ${(cycles.at(-1).after / first.after).toFixed(2)}); ` +
    `peaks ${cycles.map((c) => c.peak.toFixed(1)).join(', ')} MB`);
  console.log(`p50 of each cycle: ${cycles.map((c) => c.whole.p50.toFixed(1)).join(', ')} ms; ` +
    `p99: ${cycles.map((c) => c.whole.p99.toFixed(1)).join(', ')} ms`);
}
const unhandled = server.logText().split('\n').filter((line) => line.includes('>>> unhandled'));
for (const line of unhandled) noteError(new Error(line.replace(/^.*>>> /, 'server log: ')));
for (const [text, count] of errorTexts) console.log(`error x${count}: ${text}`);
console.log(`errors in all: ${errors}`);
const failed = died !== null || errors > 0;
if (died !== null) {
  console.log(`THE SERVER DIED (${died})`);
  console.log(server.output().stderr.split('\n').slice(-30).join('\n'));
} else {
  await server.stop();
}
server.cleanup();
clearTimeout(deadline);
process.exit(failed ? 1 : 0);
