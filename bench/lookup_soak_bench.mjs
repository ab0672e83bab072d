// Soak of the product's server with many sessions using lookups at once, over
// the raw protocol (no browser): each session logs in, enters the company,
// opens Compras from the menu and then, round after round: New, the
// supplier lookup (a modal form whose handler waits for the user), a search,
// a page, closing the lookup, Cancel; every fourth round also saves a new
// purchase with the first supplier the lookup lists. Rounds run back to back, one post in flight
// per session, as a browser sends them, each after a pause of 0.5-1.5 s as a
// person takes to read an answer (the grids' confirmations go at once).
//
//   node bench/lookup_soak_bench.mjs [--sessions N] [--seconds S] [--ramp S] [--binary PATH]
//        [--pool-size N] [--server-cpus LIST]
//
// --pool-size sets the server's database connections ([DataBase] pool_size);
// --server-cpus pins the server from its start (a taskset CPU list), so that
// it sizes its worker pool to them. At the end it also prints the waits for a
// connection that ran out, the most threads the server ran (read every 5 s)
// and its worker pool watcher's share of its CPU time.
//
// Starts the product's server (build/orventaplisto, or --binary) on a
// loopback port over the embedded Firebird database with the test fixtures.
// Prints, per minute and at the end: rounds, posts, errors, the post round
// trip's p50 / p99 / max and the server's RSS. Exits 1 when the server died
// or any post failed (a status other than 200, no answer within 60 s, a
// control the flow expects missing, a message box shown). SOAK_DEBUG=1
// prints each post and the controls its answer made.
import { chmodSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import http from 'node:http';
import { configureLayout } from '../tests/browser/lib/main_screen.mjs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { POST_LIMIT_MS, percentile, rssMb, sessionsInTurn } from './lib/soak_session.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const SESSIONS = Number(option('--sessions', 300));
const SECONDS = Number(option('--seconds', 600));
const POOL_SIZE = option('--pool-size', undefined);
const SERVER_CPUS = option('--server-cpus', undefined);
// Pinned from its start: a script that runs the server under taskset.
const pinned = (binary) => {
  const script = join(mkdtempSync(join(tmpdir(), 'ov-pinned-')), 'server');
  writeFileSync(script, `#!/bin/sh\nexec taskset -c ${SERVER_CPUS} ${binary} "$@"\n`);
  chmodSync(script, 0o755);
  return script;
};
const BINARY = SERVER_CPUS
  ? pinned(option('--binary', new URL('../build/orventaplisto', import.meta.url).pathname))
  : option('--binary', undefined);
const RAMP_SECONDS = Number(option('--ramp', Math.min(180, SECONDS / 3)));
const stats = { times: [], posts: 0, rounds: 0, saves: 0, errors: 0, errorTexts: new Map(), stop: false };
const server = await startServerWithFixtures('firebird', {
  binary: BINARY,
  // Every session is the master's: no cap per account.
  sections: '[Server]\r\nmax_sessions=2000\r\nmax_sessions_per_address=2000\r\npages_per_minute_per_address=0\r\nmax_connections_per_address=4000\r\nmax_sessions_per_account=0\r\n' +
    (POOL_SIZE ? `[DataBase]\r\npool_size=${POOL_SIZE}\r\n` : ''),
});
configureLayout(server, 'menu_type=3\r\n');
const pid = server.child.pid;
let died = null;
server.exited.then((code) => { died = code; });

const deadline = setTimeout(() => { console.error('lookup_soak_bench: over time'); process.exit(1); },
  (SECONDS + 300) * 1000);
const agent = new http.Agent({ keepAlive: true, maxSockets: SESSIONS * 2 });
const rssBefore = rssMb(pid);
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`lookup soak: ${SESSIONS} sessions, ${SECONDS} s (ramp ${RAMP_SECONDS} s), server pid ${pid}, rss ${rssBefore.toFixed(1)} MB, ` +
  `load ${load()}, ${new Date().toISOString()}`);

const noteError = (e) => {
  stats.errors++;
  const text = String(e.message ?? e).slice(0, 160);
  if (!stats.errorTexts.has(text)) console.log(`first error: ${text}`);
  stats.errorTexts.set(text, (stats.errorTexts.get(text) ?? 0) + 1);
};

// A session that meets an error is counted and replaced by a new one, so
// that the load stays at N sessions.
const runSession = (n) => sessionsInTurn(n, {
  server, agent, stats,
  going: () => !stats.stop && died === null,
  failed: (session, e) => noteError(e),
});

// Sessions come in over the first three minutes: faster, on a busy machine,
// their log-ins and dashboards alone hold every database connection past
// its wait.
const started = performance.now();
const runs = [];
for (let n = 0; n < SESSIONS; n++) {
  runs.push(new Promise((resolve) => setTimeout(resolve, (RAMP_SECONDS * 1000 * n) / SESSIONS)).then(() => runSession(n)));
}
let window_ = [];
const report = (label, times) => {
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`${label}: rounds ${stats.rounds}, saves ${stats.saves}, posts ${stats.posts}, errors ${stats.errors}, ` +
    `post p50 ${percentile(sorted, 0.5).toFixed(1)} ms, p99 ${percentile(sorted, 0.99).toFixed(1)} ms, ` +
    `max ${(sorted.at(-1) ?? 0).toFixed(1)} ms, rss ${died === null ? rssMb(pid).toFixed(1) : '-'} MB, load ${load()}`);
};
// The server's threads, and CPU ticks of the process and of its pool's watcher.
const threadsNow = () => Number(/Threads:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
const ticksOf = (stat) => { const f = stat.slice(stat.lastIndexOf(')') + 2).split(' '); return Number(f[11]) + Number(f[12]); };
const watcherTicks = () => {
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      if (readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim() === 'ov-pool-watch')
        // Nanoseconds it ran, from the scheduler (ticks would miss its short runs).
        return Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]) / 1e7;
    } catch { /* a thread that just left */ }
  }
  return 0;
};
let mostThreads = threadsNow();
const threadWatch = setInterval(() => { if (died === null) mostThreads = Math.max(mostThreads, threadsNow()); }, 5000);
const ticker = setInterval(() => {
  const fresh = stats.times.slice(window_.length);
  window_ = stats.times.slice();
  report(`${Math.round((performance.now() - started) / 1000)} s`, fresh);
}, 60_000);
await Promise.race([
  new Promise((resolve) => setTimeout(resolve, SECONDS * 1000)),
  server.exited,
]);
stats.stop = true;
clearInterval(ticker);
await Promise.race([Promise.all(runs), new Promise((resolve) => setTimeout(resolve, POST_LIMIT_MS + 5000))]);
report('all', stats.times);
clearInterval(threadWatch);
if (died === null) {
  const all = ticksOf(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  const watcher = watcherTicks();
  console.log(`server threads at most ${mostThreads}, now ${threadsNow()}; CPU ${(all / 100).toFixed(1)} s, ` +
    `the pool's watcher ${(watcher / 100).toFixed(2)} s (${(100 * watcher / Math.max(all, 1)).toFixed(2)} %)`);
}
const linkWaits = [...stats.errorTexts].filter(([text]) => /none came free within/.test(text))
  .reduce((n, [, count]) => n + count, 0);
console.log(`waits for a database connection that ran out: ${linkWaits}`);
const rssAfter = died === null ? rssMb(pid) : 0;
console.log(`rss before ${rssBefore.toFixed(1)} MB, after ${died === null ? rssAfter.toFixed(1) + ' MB' : '-'}`);
// Exceptions no handler took are errors too, even when the flow went on.
const unhandled = server.logText().split('\n').filter((line) => line.includes('>>> unhandled'));
for (const line of unhandled) noteError(new Error(line.replace(/^.*>>> /, 'server log: ')));
for (const [text, count] of stats.errorTexts) console.log(`error x${count}: ${text}`);
// The server logs the report of each exception a handler raised: show the last few.
if (stats.errors > 0) {
  const reports = server.logText().split('\n').filter((line) => line.includes('Class:'));
  for (const line of reports.slice(-5)) console.log(`server log: ${line.replace(/<[^>]*>/g, ' ').slice(0, 600)}`);
}
console.log(`errors in all: ${stats.errors}`);
// Read before the server is stopped: stopping it settles `died` too.
const failed = died !== null || stats.errors > 0;
if (died !== null) {
  console.log(`THE SERVER DIED (${died}) after ${((performance.now() - started) / 1000).toFixed(1)} s`);
  console.log(server.output().stderr.split('\n').slice(-30).join('\n'));
} else {
  await server.stop();
}
server.cleanup();
clearTimeout(deadline);
agent.destroy();
process.exit(failed ? 1 : 0);
