// Logged-in sessions left alone: what each one costs the server.
//
//   node bench/idle_sessions_bench.mjs [--sessions N] [--settle S] [--asked N] [--binary PATH]
//
// Starts the product's server over the embedded Firebird with the test
// fixtures, as memory_cycles_bench does (--binary: another build's server,
// to compare). One session logs in first and is not counted; then the
// server's resident memory (VmRSS) is read, N sessions (200) log in one after
// another as the browser does (the lookup soak's: the screen size, the
// log-in, the company entered; posts numbered and batches confirmed) and are
// left open and idle; after S seconds (30: long enough for what the server
// lets go a while after its last answer went out, and for the allocator to
// hand freed pages back) the memory is read again. Prints (after - before) / N.
// Then one more page logs in and, confirming nothing from then on, posts
// ASKED (5) bare posts that name the batch before its log-in's answer (the
// largest a page gets): the size of each answer says how often the server
// sends the batches it keeps again.
import http from 'node:http';
import { configureLayout } from '../tests/browser/lib/main_screen.mjs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { Session, rssMb } from './lib/soak_session.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const SESSIONS = Number(option('--sessions', 200));
const SETTLE_SECONDS = Number(option('--settle', 30));
const BINARY = option('--binary', undefined);
const ASKED = Number(option('--asked', 5));

const server = await startServerWithFixtures('firebird', {
  binary: BINARY,
  // Every session logs in as the one fixture account, from one address.
  sections: '[Server]\r\nmax_sessions=2000\r\nmax_sessions_per_address=2000\r\npages_per_minute_per_address=0\r\n' +
    'max_sessions_per_account=0\r\nmax_connections_per_address=4000\r\n',
});
configureLayout(server, 'menu_type=3\r\n');
const deadline = setTimeout(() => { console.error('idle_sessions_bench: over time'); process.exit(1); },
  (SESSIONS * 5 + SETTLE_SECONDS + 120) * 1000);
const until = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

try {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 4 });
  const stats = { times: [], posts: 0, stop: true };  // no pauses between posts
  const logIn = async () => {
    const session = new Session(server, agent, stats);
    await session.open();
    await session.login();
  };
  await logIn();
  await until(SETTLE_SECONDS * 1000);
  const before = rssMb(server.child.pid);
  const started = performance.now();
  for (let i = 0; i < SESSIONS; ++i) await logIn();
  const seconds = (performance.now() - started) / 1000;
  await until(SETTLE_SECONDS * 1000);
  const after = rssMb(server.child.pid);
  console.log(`${SESSIONS} sessions logged in in ${seconds.toFixed(1)} s (${stats.posts} posts), ` +
    `resident ${before.toFixed(1)} MiB before, ${after.toFixed(1)} MiB ${SETTLE_SECONDS} s after the last`);
  console.log(`per logged-in session: ${(((after - before) * 1024) / SESSIONS).toFixed(1)} KiB`);

  // A page that confirms nothing after its log-in's last post was sent:
  // neither the grids' loads (which a page confirms with a post) nor any
  // batch after the one before the company was entered.
  const asking = new Session(server, agent, stats);
  asking.noteLoad = (item) => { if (item.props?.nodes) asking.menu = item.props.nodes; };
  let beforeEnter = 0;
  const click = asking.click.bind(asking);
  asking.click = (name) => {
    if (name === 'btnEnter') beforeEnter = asking.seq;
    return click(name);
  };
  await asking.open();
  await asking.login();
  const sizes = [];
  for (let i = 0; i < ASKED; ++i) {
    const body = JSON.stringify({ seq: beforeEnter, post: ++asking.post_, changes: [], events: [] });
    const answer = await asking.request('POST', '/ov/event', body,
      { 'Content-Type': 'application/json', 'X-OV-Session': asking.sessionId });
    sizes.push(answer.status === 200 ? Buffer.byteLength(answer.text) : `status ${answer.status}`);
  }
  console.log(`a ${Buffer.byteLength(JSON.stringify({ seq: beforeEnter, post: asking.post_, changes: [], events: [] }))}-byte post ` +
    `naming the batch before the log-in's answer, ${ASKED} times: answers of ${sizes.join(', ')} bytes`);
  agent.destroy();
} finally {
  clearTimeout(deadline);
  await server.stop();
  server.cleanup();
}
