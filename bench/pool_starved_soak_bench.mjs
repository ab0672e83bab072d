// The lookup soak's sessions on a server whose database pool cannot keep up:
// one connection and no wait for it ([DataBase] pool_size=1,
// pool_wait_seconds=0), a few thousand products more, no cap per account.
// Many posts then fail on the pool and the page shows the error; what must
// never happen is a post left unanswered, or a session that answers no more.
//
//   node bench/pool_starved_soak_bench.mjs [--sessions N] [--seconds S] [--ramp S]
//        [--products N] [--binary PATH]
//
// Each session runs the soak's visit (log-in, the company, Compras, lookup
// and save rounds). When its flow meets an error (a message, an alert, a
// status other than 200), the bench posts once more to that session, as a
// person clicks again, and counts whether it was answered (200, or 410 for a
// session that ended and said so); then the page leaves (its close beacon)
// and a new session takes its place. At the end every page leaves, and the
// control panel must list no session within 30 s.
//
// Prints per minute and at the end: posts, flows that met an error (by
// text), posts after an error and how they were answered, posts unanswered
// within 60 s, answers 500, the sessions still listed, and the server log's
// lines of failed turns. Exits 1 when the server died, a post went
// unanswered or was answered 500, or a session stayed listed.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { configureLayout } from '../tests/browser/lib/main_screen.mjs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { POST_LIMIT_MS, sessionsInTurn } from './lib/soak_session.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const SESSIONS = Number(option('--sessions', 100));
const SECONDS = Number(option('--seconds', 300));
const RAMP_SECONDS = Number(option('--ramp', Math.min(60, SECONDS / 3)));
const PRODUCTS = Number(option('--products', 3000));
const BINARY = option('--binary', undefined);
// The shipped control-panel password, answered on loopback.
const PANEL_AUTH = 'Basic ' + Buffer.from('orventaadmin:Orventa#Admin26').toString('base64');

const products = `set term ^ ;
execute block as
  declare i integer = 0;
  declare base integer;
begin
  select coalesce(max(codigo), 0) from produtos into :base;
  while (i < ${PRODUCTS}) do begin
    i = i + 1;
    insert into produtos (codigo, descricao, valor_compra, valor_venda)
      values (:base + :i, 'PRODUTO ' || (:base + :i), 10, 15);
  end
end^
set term ; ^`;
const server = await startServerWithFixtures('firebird', {
  binary: BINARY,
  sql: PRODUCTS > 0 ? products : '',
  sections: '[Server]\r\nmax_sessions=2000\r\nmax_sessions_per_address=2000\r\npages_per_minute_per_address=0\r\nmax_connections_per_address=4000\r\n' +
    'max_sessions_per_account=0\r\n[DataBase]\r\npool_size=1\r\npool_wait_seconds=0\r\n',
});
configureLayout(server, 'menu_type=3\r\n');
const pid = server.child.pid;
let died = null;
server.exited.then((code) => { died = code; });
const deadline = setTimeout(() => { console.error('pool_starved_soak_bench: over time'); process.exit(1); },
  (SECONDS + 2 * POST_LIMIT_MS / 1000 + 120) * 1000);

const agent = new http.Agent({ keepAlive: true, maxSockets: SESSIONS * 2 });
const stats = { times: [], posts: 0, rounds: 0, saves: 0, stop: false };
const count = { flows: 0, errors: 0, unanswered: 0, status500: 0, probes: 0, probesAnswered: 0, probesEnded: 0 };
const errorTexts = new Map();
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const noteError = (e) => {
  // By kind: numbers and the log's references left out.
  const text = String(e.message ?? e).replace(/\d+/g, 'N').replace(/Refer[eê]nc[^|]*/g, '').slice(0, 110);
  if (/no answer within/.test(text)) count.unanswered++;
  if (/answered 500/.test(text)) count.status500++;
  count.errors++;
  errorTexts.set(text, (errorTexts.get(text) ?? 0) + 1);
};

// After an error: one more post, as a person clicks again. A session that
// ended says so (410); any other session answers.
async function probe(session) {
  if (!session.sessionId) return;
  count.probes++;
  const body = JSON.stringify({ seq: session.seq, post: ++session.post_, changes: [], events: [] });
  try {
    const answer = await session.request('POST', '/ov/event', body,
      { 'Content-Type': 'application/json', 'X-OV-Session': session.sessionId });
    if (answer.status === 200) count.probesAnswered++;
    else if (answer.status === 410) count.probesEnded++;
    else noteError(new Error(`a post after an error answered ${answer.status}`));
  } catch (e) {
    noteError(e);
  }
}

const runSlot = (n) => sessionsInTurn(n, {
  server, agent, stats,
  going: () => !stats.stop && died === null,
  made: () => count.flows++,
  failed: async (session, e) => {
    noteError(e);
    await probe(session);
  },
  // The page leaves, also at the end of the run.
  done: async (session) => {
    if (session.sessionId && died === null) await session.close().catch(() => {});
  },
});

const listed = async () => {
  const res = await fetch(server.url + '/server', { headers: { Authorization: PANEL_AUTH } });
  const m = /<tr><th>Sessions<\/th><td>(\d+)<\/td>/.exec(await res.text());
  return m ? Number(m[1]) : NaN;
};
const report = (label) => console.log(`${label}: posts ${stats.posts}, rounds ${stats.rounds}, flows ${count.flows}, ` +
  `errors ${count.errors}, unanswered ${count.unanswered}, 500 ${count.status500}, ` +
  `posts after an error ${count.probes} (answered ${count.probesAnswered}, ended ${count.probesEnded}), load ${load()}`);

console.log(`pool starved soak: ${SESSIONS} sessions, ${SECONDS} s (ramp ${RAMP_SECONDS} s), ${PRODUCTS} products more, ` +
  `server pid ${pid}, load ${load()}, ${new Date().toISOString()}`);
const started = performance.now();
const slots = [];
for (let n = 0; n < SESSIONS; n++)
  slots.push(new Promise((resolve) => setTimeout(resolve, (RAMP_SECONDS * 1000 * n) / SESSIONS)).then(() => runSlot(n)));
const ticker = setInterval(() => report(`${Math.round((performance.now() - started) / 1000)} s`), 60_000);
await Promise.race([new Promise((resolve) => setTimeout(resolve, SECONDS * 1000)), server.exited]);
stats.stop = true;
clearInterval(ticker);
await Promise.race([Promise.all(slots), new Promise((resolve) => setTimeout(resolve, POST_LIMIT_MS + 5000))]);
report('all');

// Every page has left: the server lists no session once their ends ran.
let left = NaN;
if (died === null) {
  for (let i = 0; i < 60; i++) {
    left = await listed();
    if (left === 0) break;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
}
const log = server.logText().split('\n');
const failedTurns = log.filter((line) => /worker task failed|its turn failed|answers cannot be made|answer not made/.test(line));
for (const [text, n] of [...errorTexts].sort((a, b) => b[1] - a[1])) console.log(`error x${n}: ${text}`);
for (const line of failedTurns.slice(0, 5)) console.log(`server log: ${line.slice(0, 300)}`);
console.log(`failed turns in the server log: ${failedTurns.length}; sessions listed after every page left: ${left}`);
const failed = died !== null || count.unanswered > 0 || count.status500 > 0 || left !== 0;
if (died !== null) console.log(`THE SERVER DIED (${died})`);
else await server.stop();
server.cleanup();
clearTimeout(deadline);
agent.destroy();
process.exit(failed ? 1 : 0);
