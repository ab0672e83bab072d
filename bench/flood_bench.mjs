// Floods at the server's edge, and what a newcomer and a user at work meet
// meanwhile.
//
//   node bench/flood_bench.mjs connections [--addresses N] [--per-address N] [--seconds N]
//   node bench/flood_bench.mjs posts [--addresses N] [--posts N] [--kib N] [--seconds N]
//   (either with [--database FILE]: an embedded database made before,
//   [--binary PATH]: another build of the server, and [--server-cpus LIST]
//   [--flood-cpus LIST]: taskset CPU lists that pin the server and the
//   flood's clients apart on a shared machine)
//
// Starts the product's server (build/orventaplisto) on a loopback port with a
// new home folder (the embedded Firebird database with the shipped seed,
// pt_BR) and the product's caps.
//
// connections: ADDRESSES (200) loopback addresses 127.77.x.y, each opening
// PER-ADDRESS (256) connections, from four worker processes, that send the
// head of a GET a byte every 2-5 s and open again about a second after the
// server closes them. Every 2 s a newcomer from 127.0.0.1 fetches `GET /` on a new
// connection (10 s at most). After SECONDS (60) of flood it prints the
// newcomers' times (and of them, the connection's set-up), the server's open
// descriptors, the SYNs the kernel dropped at a full listen queue and the
// server's peak VmRSS.
//
// posts: a user logs in and enters the seeded company; then ADDRESSES (4)
// loopback addresses each open a log-in page and send POSTS (800) event
// posts of KIB (2048) KiB at once to it, again as soon as each is answered,
// for SECONDS (30). Meanwhile the user at work posts an empty event every
// 500 ms. Prints the answers to the flood by status, the user's round trips
// and statuses, and the server's peak VmRSS.
import { execFileSync, fork } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import { join } from 'node:path';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const mode = process.argv[2];
let ADMIN;
let RawLoginScreen;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const addressOf = (i) => `127.77.${Math.floor(i / 250)}.${(i % 250) + 1}`;
const rssMiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
// Pins a process and all its threads to a CPU list, when one was given.
const pin = (pid, cpus) => cpus && execFileSync('taskset', ['-a', '-cp', cpus, String(pid)], { stdio: 'ignore' });
const textArg = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : null);
// SYNs the kernel dropped at a full listen queue, machine-wide.
const listenOverflows = () => {
  const lines = readFileSync('/proc/net/netstat', 'utf8').split('\n').filter((l) => l.startsWith('TcpExt:'));
  const names = lines[0].split(/\s+/);
  return Number(lines[1].split(/\s+/)[names.indexOf('ListenOverflows')]);
};
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

// A worker of the connection flood: its addresses' slow connections, opened
// again as the server closes them, until told to stop.
async function slowConnections(first, count, perAddress) {
  const head = 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n';
  let stopping = false;
  let open = 0;
  let opened = 0;
  const connect = (address) => {
    if (stopping) return;
    const socket = net.connect({ host: '127.0.0.1', port: Number(process.env.FLOOD_PORT), localAddress: address });
    let sent = 0;
    let timer = null;
    let connected = false;
    socket.on('connect', () => {
      connected = true;
      ++open;
      ++opened;
      // A byte every 2-5 s, spread so that the writes do not come in waves.
      const trickle = () => {
        socket.write(head[sent++ % head.length]);
        timer = setTimeout(trickle, 2000 + Math.random() * 3000);
      };
      timer = setTimeout(trickle, Math.random() * 2000);
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      if (connected) --open;
      setTimeout(() => connect(address), 500 + Math.random() * 500);
    });
  };
  const report = setInterval(() => process.send({ open, opened }), 1000);
  for (let a = first; a < first + count; ++a) {
    for (let c = 0; c < perAddress; ++c) connect(addressOf(a));
    await sleep(20);
  }
  process.send({ ready: true });
  process.on('disconnect', () => process.exit(0));
  process.on('message', (m) => {
    if (m !== 'stop') return;
    stopping = true;
    clearInterval(report);
    process.exit(0);
  });
}

// A newcomer's `GET /` on a connection of its own: its status (null when it
// had no answer within 10 s) and when its connection was set up, in ms.
function newcomer(server) {
  return new Promise((resolve) => {
    const t0 = performance.now();
    let connected = null;
    const req = http.get({ host: '127.0.0.1', port: server.port, path: '/', agent: false }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode, connected }));
      res.on('error', () => resolve({ status: null, connected }));
    });
    req.on('socket', (socket) => socket.on('connect', () => (connected = performance.now() - t0)));
    req.setTimeout(10_000, () => req.destroy());
    req.on('error', () => resolve({ status: null, connected }));
  });
}

async function connectionFlood(server) {
  const addresses = arg('--addresses', 200);
  const perAddress = arg('--per-address', 256);
  const seconds = arg('--seconds', 60);
  const pid = server.child.pid;
  // The newcomer's time on this machine as it is, before the flood.
  const quiet = [];
  for (let i = 0; i < 5; ++i) {
    const t0 = performance.now();
    if ((await newcomer(server)).status === 200) quiet.push(performance.now() - t0);
  }
  quiet.sort((a, b) => a - b);
  const workers = [];
  const counts = [];
  let ready = 0;
  const share = Math.ceil(addresses / 4);
  for (let w = 0; w * share < addresses; ++w) {
    const worker = fork(process.argv[1], ['worker', String(w * share), String(Math.min(share, addresses - w * share)), String(perAddress)],
      { env: { ...process.env, FLOOD_PORT: String(server.port) } });
    pin(worker.pid, textArg('--flood-cpus'));
    worker.on('message', (m) => {
      if (m.ready) ++ready;
      else counts[w] = m;
    });
    workers.push(worker);
  }
  // The flood is timed from when every worker has started all its connections.
  for (let waited = 0; ready < workers.length && waited < 300; ++waited) await sleep(1000);
  const times = [];
  const connects = [];
  let failed = 0;
  let peak = 0;
  let peakDescriptors = 0;
  const overflowsBefore = listenOverflows();
  const started = performance.now();
  while (performance.now() - started < seconds * 1000) {
    await sleep(2000);
    peak = Math.max(peak, rssMiB(pid));
    try {
      peakDescriptors = Math.max(peakDescriptors, readdirSync(`/proc/${pid}/fd`).length);
    } catch { /* gone */ }
    const t0 = performance.now();
    const { status, connected } = await newcomer(server);
    if (connected !== null) connects.push(connected);
    if (status === 200) times.push(performance.now() - t0);
    else ++failed;
  }
  const overflows = listenOverflows() - overflowsBefore;
  const open = counts.reduce((n, c) => n + (c?.open ?? 0), 0);
  const opened = counts.reduce((n, c) => n + (c?.opened ?? 0), 0);
  for (const worker of workers) worker.send('stop');
  times.sort((a, b) => a - b);
  connects.sort((a, b) => a - b);
  console.log(`flood            ${addresses} addresses x ${perAddress} slow connections, ${seconds} s`);
  console.log(`client sockets   ${open} open at the end, ${opened} opened in all`);
  console.log(`server fds       ${peakDescriptors} at most`);
  console.log(`listen queue     ${overflows} SYNs dropped full (machine-wide)`);
  console.log(`before the flood ${quiet.length} of 5 served, median ${percentile(quiet, 0.5).toFixed(0)} ms, max ${quiet.at(-1).toFixed(0)} ms`);
  console.log(`newcomers        ${times.length} served, ${failed} not within 10 s`);
  if (times.length) {
    console.log(`newcomer ms      median ${percentile(times, 0.5).toFixed(0)}, max ${times.at(-1).toFixed(0)}`);
  }
  if (connects.length) {
    console.log(`of which connect median ${percentile(connects, 0.5).toFixed(0)}, max ${connects.at(-1).toFixed(0)}`);
  }
  console.log(`VmRSS            ${peak.toFixed(1)} MiB at most`);
}

// One post of `bytes` to the page of `screen`, from `address`; its status.
function bigPost(server, screen, address, body) {
  return new Promise((resolve) => {
    const req = http.request({
      host: '127.0.0.1', port: server.port, method: 'POST', path: '/ov/event', localAddress: address,
      agent: false,
      headers: { Cookie: screen.headers.Cookie, 'X-OV-Session': screen.session, 'Content-Type': 'application/json',
        'Content-Length': body.length },
    }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
      res.on('error', () => resolve('reset'));
    });
    req.setTimeout(60_000, () => req.destroy());
    req.on('error', () => resolve('reset'));
    req.end(body);
  });
}

async function postFlood(server) {
  const addresses = arg('--addresses', 4);
  const posts = arg('--posts', 800);
  const kib = arg('--kib', 2048);
  const seconds = arg('--seconds', 30);
  const pid = server.child.pid;
  const atWork = new RawLoginScreen(server, '127.0.0.1');
  await atWork.open();
  await atWork.logIn(ADMIN.email, ADMIN.password);
  if (!(await atWork.enter())) throw new Error('the user at work did not enter the company');
  const before = rssMiB(pid);

  let stop = false;
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, rssMiB(pid))), 100);
  const statuses = {};
  const floods = [];
  for (let a = 0; a < addresses; ++a) {
    const address = addressOf(a);
    // A log-in page of the address itself (no proxy: the peer is the client).
    const page = await new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port: server.port, path: '/', localAddress: address }, (res) => {
        let text = '';
        res.on('data', (d) => (text += d));
        res.on('end', () => resolve({ res, text }));
      }).on('error', reject);
    });
    const screen = {
      headers: { Cookie: page.res.headers['set-cookie'].map((c) => c.split(';')[0]).join('; ') },
      session: JSON.parse(/<script type="application\/json" id="ov-boot">(.*?)<\/script>/s.exec(page.text)[1]).session,
    };
    const memo = 'x'.repeat(kib * 1024);
    const body = Buffer.from(JSON.stringify({ seq: 1, post: 1, changes: [{ id: 1, props: { text: memo } }], events: [] }));
    for (let p = 0; p < posts; ++p) {
      floods.push((async () => {
        while (!stop) {
          const status = await bigPost(server, screen, address, body);
          statuses[status] = (statuses[status] ?? 0) + 1;
          if (status !== 200) await sleep(100);
        }
      })());
    }
  }
  const trips = [];
  const workStatuses = {};
  const started = performance.now();
  while (performance.now() - started < seconds * 1000) {
    const t0 = performance.now();
    let status;
    try {
      status = await atWork.answers();
    } catch {
      status = 'timeout';
    }
    workStatuses[status] = (workStatuses[status] ?? 0) + 1;
    trips.push(performance.now() - t0);
    await sleep(500);
  }
  stop = true;
  await Promise.all(floods);
  clearInterval(sampler);
  trips.sort((a, b) => a - b);
  console.log(`flood            ${addresses} addresses x ${posts} posts of ${kib} KiB, ${seconds} s`);
  console.log(`flood answers    ${JSON.stringify(statuses)}`);
  console.log(`user at work     ${JSON.stringify(workStatuses)}, median ${percentile(trips, 0.5).toFixed(0)} ms, max ${trips.at(-1).toFixed(0)} ms`);
  console.log(`VmRSS            ${before.toFixed(1)} MiB before, ${peak.toFixed(1)} MiB at most`);
}

if (mode === 'worker') {
  await slowConnections(Number(process.argv[3]), Number(process.argv[4]), Number(process.argv[5]));
} else {
  if (mode !== 'connections' && mode !== 'posts') {
    console.error('usage: node bench/flood_bench.mjs connections|posts [options]');
    process.exit(2);
  }
  // Loaded here only: the workers need none of it.
  const { freePort, startServer } = await import('../tests/browser/lib/harness.mjs');
  ({ ADMIN } = await import('../tests/browser/lib/fixtures.mjs'));
  ({ RawLoginScreen } = await import('../tests/browser/lib/raw_login_screen.mjs'));
  // --database FILE: an embedded database made before, copied in, so that a
  // loaded machine need not make one within the start's time.
  const made = textArg('--database');
  const server = await startServer({
    ...(textArg('--binary') ? { binary: textArg('--binary') } : {}),
    config: `[App]\r\napp_port=${await freePort()}\r\nlanguage=pt_BR\r\n`,
    prepare: (home) => {
      if (!made) return;
      mkdirSync(join(home, 'files', 'database'), { recursive: true });
      copyFileSync(made, join(home, 'files', 'database', 'ov_db.fdb'));
    },
  });
  pin(server.child.pid, textArg('--server-cpus'));
  const deadline = setTimeout(() => { console.error('flood_bench: over time'); process.exit(1); }, 600_000);
  try {
    console.log(`load average     ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} at the start`);
    if (mode === 'connections') await connectionFlood(server);
    else await postFlood(server);
    console.log(`load average     ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} at the end`);
  } finally {
    clearTimeout(deadline);
    await server.stop();
    server.cleanup();
  }
}
