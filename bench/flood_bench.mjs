// Floods at the server's edge, and what a newcomer and a user at work meet
// meanwhile.
//
//   node bench/flood_bench.mjs connections [--addresses N] [--per-address N] [--seconds N]
//   node bench/flood_bench.mjs posts [--addresses N] [--posts N] [--kib N] [--seconds N]
//   node bench/flood_bench.mjs bodies [--route anything|server|event|page] [--chunked] [--close]
//        [--length N] [--byte-every S | --rate KIB | --framing extension|trailer] [--pages N]
//        [--addresses N] [--per-address N] [--seconds N]
//   node bench/flood_bench.mjs neighbour [--seconds N]
//   node bench/flood_bench.mjs pages [--addresses N] [--per-address N] [--seconds N]
//   node bench/flood_bench.mjs answers [--shape pages|file|script] [--addresses N]
//        [--per-address N] [--seconds N]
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
//
// bodies: ADDRESSES (4) loopback addresses each open PER-ADDRESS (256)
// connections that send a whole head declaring a body of LENGTH (65536)
// bytes, or a chunked one (--chunked), and then no byte of it (or one every
// BYTE-EVERY s, or the whole body at RATE KiB/s, asking the server to close
// after its answer), opening again when the server closes them. --framing
// sends a chunked head and then framing that never ends, as fast as the
// server reads it: a chunk extension (`1;eee...`) or, after the last chunk,
// a trailer line (`X-Trailer: eee...`). ROUTE (event):
// `POST /anything`, `POST /server` (the control panel's forms), `POST
// /ov/event` to PAGES (1) log-in pages the address fetched (its connections
// take them in turn), or `GET /`.
//
// neighbour: one address holds 64 slow heads (a byte every 2-5 s) while a
// colleague at the same address opens 20 log-in pages and posts 20 clicks to
// his own page, each on a new connection.
//
// pages: ADDRESSES (8) loopback addresses each keep PER-ADDRESS (256) log-in
// pages asked for at a time: each connection asks `GET /` (Connection:
// close), reads the answer and asks again on a new connection about a
// second after the server closes it. Also printed: the live sessions the
// control panel counts and lists, at most, sampled every 2 s.
//
// answers: ADDRESSES (24; file: 80; script: 10) loopback addresses each open
// PER-ADDRESS (256) connections that ask for an answer and do not take it,
// opening again when the server closes them. SHAPE pages: `GET /` (a log-in
// page), of which only the status line is read; file: `GET` of the 540 KB
// file /files/vendor/apexcharts/apexcharts.min.js, read a byte a second;
// script: `GET` of /files/vendor/jsqr/jsQR.js gzipped (some 57 KB), asked
// 16 times at once, of which only the status line is read, the connection
// reset after 4 s (and opened again).
//
// During bodies, neighbour, pages and answers, for SECONDS (70), a user logged in and at work
// in the seeded company clicks every 3 s (sent again 1 s after a 503 or 429,
// as the page does), a newcomer from 127.0.0.1 logs in every 5 s and every
// 2 s a newcomer from an address of its own (127.0.2.x) asks for a large
// file (LARGE_FILES, in turn: three whole, one gzipped) and takes it. Printed:
// the flood's answers, the clicks' and log-ins' times, the server's
// descriptors and VmRSS at most and the kinds of line its log gained.
import { execFileSync, fork } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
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

// An answer's status; a 503's with its Retry-After, which tells the turn-away
// at an address's cap of connections (5) from the one when the server is out
// of buffers (1).
const statusOf = (text) => {
  const status = /^HTTP\/1\.1 (\d+)/.exec(text)?.[1] ?? 'other';
  return status === '503' ? `503 retry ${/\r\nRetry-After: *(\d+)/i.exec(text)?.[1] ?? '-'}` : status;
};
// Why a fetch failed: undici's code and message, and when the socket is known
// the bytes it wrote and read (a request written and nothing read: the server
// closed it without an answer).
const failureOf = (e) => {
  // A status the log-in screen did not expect: which one.
  if (e.code === 'ERR_ASSERTION' && e.actual !== undefined) return `${e.actual} where ${e.expected} was expected`;
  const { code, message, socket } = e.cause ?? {};
  const bytes = socket ? ` (wrote ${socket.bytesWritten}, read ${socket.bytesRead})` : '';
  return `${code ?? ''} ${message ?? ''}${bytes}`.trim();
};

// The head of a GET that a connection flood sends a byte at a time.
const SLOW_HEAD = 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n';

// A worker of a flood: its addresses' connections, opened again as the
// server closes them, until told to stop. `heads` is one head for all the
// addresses or one for each (or a list of them, that the address's
// connections take in turn); `trickle` 'head' sends it a byte every 2-5 s, a
// number sends it whole and then a body byte every `trickle` ms (0: none),
// 'unread' sends it whole and takes nothing of the answer but its status
// line, 'byte' the same and then a byte a second, 'reset' the same and
// resets the connection after 4 s.
async function floodConnections({ first, count, perAddress, heads, trickle }) {
  let stopping = false;
  let open = 0;
  let opened = 0;
  // The answers the server gave, by status (`closed`: none), and how long
  // the connections it closed had lived.
  const answers = {};
  let closed = 0;
  let livedMs = 0;
  let longestMs = 0;
  const connect = (a, c) => {
    if (stopping) return;
    const ofAddress = [heads[(a - first) % heads.length]].flat();
    const head = ofAddress[c % ofAddress.length];
    const socket = net.connect({ host: '127.0.0.1', port: Number(process.env.FLOOD_PORT), localAddress: addressOf(a) });
    let sent = 0;
    let timer = null;
    let since = null;
    let status = null;
    const reading = trickle === 'unread' || trickle === 'byte' || trickle === 'reset';
    socket.on('connect', () => {
      since = performance.now();
      ++open;
      ++opened;
      if (reading) {
        // Paused, the socket takes from the kernel only what Node buffers; an
        // empty write each second finds out when the server has closed it.
        socket.pause();
        socket.write(head);
        socket.once('readable', () => {
          const start = socket.read(Math.min(socket.readableLength, 200));
          if (start) status ??= statusOf(start.toString('latin1'));
        });
        if (trickle === 'reset') {
          timer = setTimeout(() => socket.resetAndDestroy(), 4000);
          return;
        }
        timer = setInterval(() => {
          if (trickle === 'byte') socket.read(1);
          socket.write('');
        }, 1000);
        return;
      }
      if (trickle === 'head') {
        // A byte every 2-5 s, spread so that the writes do not come in waves.
        const drip = () => {
          socket.write(head[sent++ % head.length]);
          timer = setTimeout(drip, 2000 + Math.random() * 3000);
        };
        timer = setTimeout(drip, Math.random() * 2000);
        return;
      }
      socket.write(head);
      if (typeof trickle === 'object' && trickle) {
        // Pieces of `piece` bytes after `first`, every `every` ms or as fast
        // as the socket takes them, `total` bytes at most.
        let left = trickle.total ?? Infinity;
        if (trickle.first) socket.write(trickle.first);
        const pour = () => {
          const n = Math.min(trickle.piece, left);
          if (socket.destroyed || n <= 0) return;
          left -= n;
          const taken = socket.write(trickle.byte.repeat(n));
          if (trickle.every) timer = setTimeout(pour, trickle.every);
          else if (taken) setImmediate(pour);
          else socket.once('drain', pour);
        };
        timer = setTimeout(pour, trickle.every ? Math.random() * trickle.every : 0);
        return;
      }
      if (!trickle) return;
      // A chunk size's digit keeps a chunked body well formed.
      const byte = head.includes('chunked') ? '1' : 'x';
      const drip = () => {
        socket.write(byte);
        timer = setTimeout(drip, trickle);
      };
      timer = setTimeout(drip, Math.random() * trickle);
    });
    if (!reading) socket.on('data', (d) => (status ??= statusOf(d.toString('latin1'))));
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      if (since !== null) {
        --open;
        const lived = performance.now() - since;
        answers[status ?? 'closed'] = (answers[status ?? 'closed'] ?? 0) + 1;
        ++closed;
        livedMs += lived;
        longestMs = Math.max(longestMs, lived);
      }
      setTimeout(() => connect(a, c), 500 + Math.random() * 500);
    });
  };
  const report = setInterval(() => process.send({ open, opened, answers, closed, livedMs, longestMs }), 1000);
  for (let a = first; a < first + count; ++a) {
    for (let c = 0; c < perAddress; ++c) connect(a, c);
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

// Starts a flood of `spec` (floodConnections' own, `heads` one for all or one
// for each address) from four worker processes; resolves once every worker
// has started all its connections, to the flood's running counts and its stop.
async function startFlood(server, spec) {
  const workers = [];
  const counts = [];
  let ready = 0;
  const share = Math.ceil(spec.count / 4);
  for (let w = 0; w * share < spec.count; ++w) {
    const part = { ...spec, first: spec.first + w * share, count: Math.min(share, spec.count - w * share) };
    if (spec.heads.length > 1) part.heads = spec.heads.slice(w * share, w * share + part.count);
    const worker = fork(process.argv[1], ['worker', JSON.stringify(part)],
      { env: { ...process.env, FLOOD_PORT: String(server.port) } });
    pin(worker.pid, textArg('--flood-cpus'));
    worker.on('message', (m) => {
      if (m.ready) ++ready;
      else counts[w] = m;
    });
    workers.push(worker);
  }
  for (let waited = 0; ready < workers.length && waited < 300; ++waited) await sleep(1000);
  const sum = (name) => counts.reduce((n, c) => n + (c?.[name] ?? 0), 0);
  return {
    totals: () => {
      const answers = {};
      for (const c of counts) for (const [k, n] of Object.entries(c?.answers ?? {})) answers[k] = (answers[k] ?? 0) + n;
      const closed = sum('closed');
      return { open: sum('open'), opened: sum('opened'), answers, closed,
        meanLifeMs: closed ? sum('livedMs') / closed : 0, longestMs: Math.max(0, ...counts.map((c) => c?.longestMs ?? 0)) };
    },
    stop: () => workers.forEach((worker) => worker.send('stop')),
  };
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
  // The flood is timed from when every worker has started all its connections.
  const flood = await startFlood(server, { first: 0, count: addresses, perAddress, heads: [SLOW_HEAD], trickle: 'head' });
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
  const { open, opened } = flood.totals();
  flood.stop();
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

// One post of `body` to the page of `screen`, from `address`, on a
// connection of its own; its status.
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

// A log-in page fetched from `address` on a connection of its own (no proxy:
// the peer is the client): its status, and when served its session's cookie
// and id as bigPost takes them.
function pageFrom(server, address) {
  return new Promise((resolve) => {
    const req = http.get({ host: '127.0.0.1', port: server.port, path: '/', localAddress: address, agent: false }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('error', () => resolve({ status: 'reset' }));
      res.on('end', () => {
        if (res.statusCode !== 200) return resolve({ status: res.statusCode });
        resolve({
          status: 200,
          headers: { Cookie: res.headers['set-cookie'].map((c) => c.split(';')[0]).join('; ') },
          session: JSON.parse(/<script type="application\/json" id="ov-boot">(.*?)<\/script>/s.exec(text)[1]).session,
        });
      });
    });
    req.setTimeout(60_000, () => req.destroy());
    req.on('error', () => resolve({ status: 'reset' }));
  });
}

// A user logged in and at work in the seeded company, from 127.0.0.1.
async function userAtWork(server) {
  const atWork = new RawLoginScreen(server, '127.0.0.1');
  await atWork.open();
  await atWork.logIn(ADMIN.email, ADMIN.password);
  if (!(await atWork.enter())) throw new Error('the user at work did not enter the company');
  return atWork;
}

async function postFlood(server) {
  const addresses = arg('--addresses', 4);
  const posts = arg('--posts', 800);
  const kib = arg('--kib', 2048);
  const seconds = arg('--seconds', 30);
  const pid = server.child.pid;
  const atWork = await userAtWork(server);
  const before = rssMiB(pid);

  let stop = false;
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, rssMiB(pid))), 100);
  const statuses = {};
  const floods = [];
  for (let a = 0; a < addresses; ++a) {
    const address = addressOf(a);
    const screen = await pageFrom(server, address);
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

// The event a page posts when its screen is drawn: a click of the user at
// work that counts as use (an empty post does not), so that the newcomers'
// log-ins under the same account end their own older sessions, not his.
const SCREEN_EVENT = { id: 0, name: 'screen', params: { width: 1366, height: 768, device: { desktop: true } } };

const tally = (counts, key) => (counts[key] = (counts[key] ?? 0) + 1);
const msText = (ms) => `${ms.toFixed(0)} ms`;

// What the user at work and the newcomers meet over `seconds`: the user
// clicks every 3 s, sent again 1 s after a 503 or 429 as the page does (a
// click's time runs until its answer); a newcomer from 127.0.0.1 opens the
// log-in page, logs in and enters the company every 5 s. Samples the
// server's VmRSS and descriptors meanwhile, and the machine's ListenOverflows, and
// prints it all.
async function meanwhile(server, atWork, seconds) {
  const pid = server.child.pid;
  const before = rssMiB(pid);
  const overflowsBefore = listenOverflows();
  let peak = before;
  let descriptors = 0;
  const sampler = setInterval(() => (peak = Math.max(peak, rssMiB(pid))), 200);
  const counter = setInterval(() => (descriptors = Math.max(descriptors, readdirSync(`/proc/${pid}/fd`).length)), 2000);
  const end = performance.now() + seconds * 1000;
  const clicks = [];
  const clickStatuses = {};
  const logins = [];
  const pages = [];  // the newcomers' log-in pages, Retry-After waits included
  const failures = {};
  const files = [];  // the large files' times, of those served
  const fileStatuses = {};
  let fileAsked = 0;
  const every = async (ms, action) => {
    while (performance.now() < end) {
      const next = performance.now() + ms;
      await action();
      await sleep(next - performance.now());
    }
  };
  await Promise.all([
    every(3000, async () => {
      const t0 = performance.now();
      for (;;) {
        let status;
        try {
          const answer = await atWork.send([], [SCREEN_EVENT]);
          await answer.arrayBuffer();
          // A 503's Retry-After tells who refused it (see statusOf).
          status = answer.status === 503 ? `503 retry ${answer.headers.get('retry-after') ?? '-'}` : answer.status;
        } catch (e) {
          status = e.name === 'TimeoutError' ? 'timeout' : `failed ${failureOf(e)}`;
        }
        tally(clickStatuses, status);
        if (!String(status).startsWith('503') && status !== 429) break;
        await sleep(1000);
      }
      clicks.push(performance.now() - t0);
    }),
    every(5000, async () => {
      const t0 = performance.now();
      let step = 'page';
      try {
        const newcomer = new RawLoginScreen(server, '127.0.0.1');
        await newcomer.open();
        pages.push(performance.now() - t0);
        step = 'log-in';
        await newcomer.logIn(ADMIN.email, ADMIN.password);
        step = 'enter';
        if (!(await newcomer.enter())) throw new Error('did not enter the company');
        logins.push(performance.now() - t0);
      } catch (e) {
        tally(failures, `${step}: ${e.message.split('\n')[0]} ${failureOf(e)} after ${msText(performance.now() - t0)}`);
      }
    }),
    every(2000, async () => {
      const [path, gzip] = LARGE_FILES[fileAsked % LARGE_FILES.length];
      const address = `127.0.2.${(fileAsked++ % 250) + 1}`;
      const t0 = performance.now();
      const { status, bytes } = await largeFile(server, address, path, gzip);
      tally(fileStatuses, status === 200 ? `200 (${Math.round(bytes / 1024)} KiB)` : status ?? 'none');
      if (status === 200) files.push(performance.now() - t0);
    }),
  ]);
  clearInterval(sampler);
  clearInterval(counter);
  clicks.sort((a, b) => a - b);
  logins.sort((a, b) => a - b);
  const failed = Object.values(failures).reduce((n, c) => n + c, 0);
  console.log(`user at work     ${clicks.length} clicks ${JSON.stringify(clickStatuses)}, median ${msText(percentile(clicks, 0.5))}, `
    + `max ${msText(clicks.at(-1))}, ${clicks.filter((ms) => ms > 3000).length} over 3 s`);
  console.log(`newcomers        ${logins.length} of ${logins.length + failed} in`
    + (logins.length ? `, median ${msText(percentile(logins, 0.5))}, max ${msText(logins.at(-1))}` : ''));
  if (failed) console.log(`not in           ${JSON.stringify(failures)}`);
  pages.sort((a, b) => a - b);
  if (pages.length) console.log(`newcomer pages   median ${msText(percentile(pages, 0.5))}, max ${msText(pages.at(-1))}`);
  files.sort((a, b) => a - b);
  console.log(`large files      ${JSON.stringify(fileStatuses)}`
    + (files.length ? `, median ${msText(percentile(files, 0.5))}, max ${msText(files.at(-1))}` : ''));
  console.log(`server fds       ${descriptors} at most`);
  console.log(`VmRSS            ${before.toFixed(1)} MiB before, ${peak.toFixed(1)} MiB at most`);
  console.log(`ListenOverflows  +${listenOverflows() - overflowsBefore} (machine-wide)`);
}

// The large files a newcomer asks for during a flood: whole (a large script,
// the sizes a report or an export has) and one gzipped.
const LARGE_FILES = [['/files/vendor/jsqr/jsQR.js', false], ['/files/vendor/zxing/zxing.min.js', false],
  ['/files/vendor/apexcharts/apexcharts.min.js', false], ['/files/vendor/apexcharts/apexcharts.min.js', true]];

// A newcomer's GET of a large file from `address` on a connection of its
// own, taken whole: its status (null when it had none within 10 s) and the
// body's bytes.
function largeFile(server, address, path, gzip) {
  return new Promise((resolve) => {
    let bytes = 0;
    const req = http.get({ host: '127.0.0.1', port: server.port, path, localAddress: address, agent: false,
      headers: gzip ? { 'Accept-Encoding': 'gzip' } : {} }, (res) => {
      res.on('data', (chunk) => (bytes += chunk.length));
      res.on('end', () => resolve({ status: res.statusCode, bytes }));
      res.on('error', () => resolve({ status: null, bytes }));
    });
    req.setTimeout(10_000, () => req.destroy());
    req.on('error', () => resolve({ status: null, bytes }));
  });
}

// The flood's own counts, as its workers last sent them.
function printFlood(flood) {
  const { open, opened, answers, meanLifeMs, longestMs } = flood.totals();
  console.log(`flood sockets    ${open} open at the end, ${opened} opened in all`);
  console.log(`flood answers    ${JSON.stringify(answers)} (closed: with no answer)`);
  console.log(`flood lifetimes  mean ${msText(meanLifeMs)}, longest ${msText(longestMs)}`);
}

// The kinds of line the server's log gained since `from` characters, digits
// left out, most frequent first.
function printLog(server, from) {
  const kinds = {};
  for (const line of server.logText().slice(from).split('\n')) {
    if (line.trim()) tally(kinds, line.replace(/^\S+ \S+ /, '').replace(/[0-9a-f]*\d[0-9a-f.:]*/g, '#').slice(0, 120));
  }
  const top = Object.entries(kinds).sort((a, b) => b[1] - a[1]).slice(0, 8);
  for (const [kind, n] of top) console.log(`server log       ${String(n).padStart(6)} × ${kind}`);
}

// The head a bodies flood sends for its ROUTE from an address, whose page
// `screen` is for the event route.
function bodyHead(server, route, screen) {
  const length = arg('--length', 65536);
  const chunked = process.argv.includes('--chunked') || textArg('--framing');
  const framing = chunked ? 'Transfer-Encoding: chunked' : `Content-Length: ${length}`;
  const [method, path, more] = {
    anything: ['POST', '/anything', 'Content-Type: application/json\r\n'],
    server: ['POST', '/server', 'Content-Type: application/x-www-form-urlencoded\r\n'],
    page: ['GET', '/', ''],
    event: ['POST', '/ov/event', `Content-Type: application/json\r\nCookie: ${screen?.headers.Cookie}\r\nX-OV-Session: ${screen?.session}\r\n`],
  }[route];
  // --close: the client asks the server to close after the answer itself.
  const close = process.argv.includes('--close') || process.argv.includes('--rate') ? 'Connection: close\r\n' : '';
  return `${method} ${path} HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n${more}${close}${framing}\r\n\r\n`;
}

async function bodyFlood(server) {
  const route = textArg('--route') ?? 'event';
  const addresses = arg('--addresses', 4);
  const perAddress = arg('--per-address', 256);
  const byteEvery = arg('--byte-every', 0);
  const rate = arg('--rate', 0);
  const framing = textArg('--framing');
  const seconds = arg('--seconds', 70);
  const atWork = await userAtWork(server);
  const pages = route === 'event' ? arg('--pages', 1) : 1;
  const heads = [];
  for (let a = 0; a < addresses; ++a) {
    const ofAddress = [];
    for (let p = 0; p < pages; ++p) ofAddress.push(bodyHead(server, route, route === 'event' ? await pageFrom(server, addressOf(a)) : null));
    heads.push(ofAddress);
  }
  const logFrom = server.logText().length;
  // Framing that never ends, or the body at the rate, in tenths of a second.
  const trickle = framing
    ? { first: framing === 'trailer' ? '1\r\nx\r\n0\r\nX-Trailer: ' : '1;', byte: 'e', piece: 64 * 1024 }
    : rate ? { byte: 'x', piece: Math.round((rate * 1024) / 10), every: 100, total: arg('--length', 65536) }
      : byteEvery * 1000;
  const flood = await startFlood(server, { first: 0, count: addresses, perAddress, heads, trickle });
  const sending = framing ? `an endless chunk ${framing === 'trailer' ? 'trailer line' : 'extension'}`
    : rate ? `the body at ${rate} KiB/s` : byteEvery ? `a body byte every ${byteEvery} s` : 'no body byte';
  console.log(`flood            ${addresses} addresses x ${perAddress}: ${heads[0][0].split('\r\n')[0]}`
    + `${pages > 1 ? ` to ${pages} pages each` : ''}, ${heads[0][0].includes('chunked') ? 'chunked' : `Content-Length ${arg('--length', 65536)}`}, `
    + `${sending}, ${seconds} s`);
  await meanwhile(server, atWork, seconds);
  printFlood(flood);
  flood.stop();
  printLog(server, logFrom);
}

async function neighbourFlood(server) {
  const seconds = arg('--seconds', 70);
  const address = addressOf(0);
  const atWork = await userAtWork(server);
  const colleague = await pageFrom(server, address);
  const logFrom = server.logText().length;
  const flood = await startFlood(server, { first: 0, count: 1, perAddress: 64, heads: [SLOW_HEAD], trickle: 'head' });
  console.log(`flood            ${address}: 64 slow heads, a byte every 2-5 s, ${seconds} s`);
  const click = Buffer.from(JSON.stringify({ seq: 1, post: 1, changes: [], events: [SCREEN_EVENT] }));
  const times = { click: [], page: [] };
  const statuses = { click: {}, page: {} };
  // 20 clicks and 20 log-in pages, one after the other, spread over the run.
  const colleagueWorks = (async () => {
    for (let i = 0; i < 40; ++i) {
      await sleep((seconds * 1000) / 41);
      const kind = i % 2 ? 'page' : 'click';
      const t0 = performance.now();
      const status = kind === 'click' ? await bigPost(server, colleague, address, click) : (await pageFrom(server, address)).status;
      times[kind].push(performance.now() - t0);
      tally(statuses[kind], status);
    }
  })();
  await meanwhile(server, atWork, seconds);
  await colleagueWorks;
  for (const kind of ['click', 'page']) {
    times[kind].sort((a, b) => a - b);
    console.log(`colleague ${kind.padEnd(6)} ${JSON.stringify(statuses[kind])}, median ${percentile(times[kind], 0.5).toFixed(0)} ms, `
      + `max ${times[kind].at(-1).toFixed(0)} ms`);
  }
  printFlood(flood);
  flood.stop();
  printLog(server, logFrom);
}

// The live sessions the control panel counts and the rows it lists (its
// shipped password answers on loopback); null when it did not answer.
async function liveSessions(server) {
  try {
    const panel = await fetch(`${server.url}/server`, {
      headers: { Authorization: 'Basic ' + Buffer.from('orventaadmin:Orventa#Admin26').toString('base64') },
      signal: AbortSignal.timeout(10_000),
    });
    const text = await panel.text();
    return { counted: Number(/<th>Sessions<\/th><td>(\d+)<\/td>/.exec(text)?.[1]), listed: text.split('<tr data-session=').length - 1 };
  } catch {
    return null;
  }
}

async function pageFlood(server) {
  const addresses = arg('--addresses', 8);
  const perAddress = arg('--per-address', 256);
  const seconds = arg('--seconds', 70);
  const atWork = await userAtWork(server);
  const logFrom = server.logText().length;
  const head = `GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nUser-Agent: flood\r\nConnection: close\r\n\r\n`;
  const flood = await startFlood(server, { first: 0, count: addresses, perAddress, heads: [head], trickle: 0 });
  console.log(`flood            ${addresses} addresses x ${perAddress} log-in pages at a time, ${seconds} s`);
  let sampling = true;
  const most = { counted: 0, listed: 0 };
  let unanswered = 0;
  const sampler = (async () => {
    while (sampling) {
      const live = await liveSessions(server);
      if (live) for (const k of Object.keys(most)) most[k] = Math.max(most[k], live[k]);
      else ++unanswered;
      await sleep(2000);
    }
  })();
  await meanwhile(server, atWork, seconds);
  sampling = false;
  await sampler;
  console.log(`live sessions    at most ${most.counted} counted, ${most.listed} listed by the control panel`
    + `${unanswered ? ` (${unanswered} looks unanswered)` : ''}`);
  printFlood(flood);
  flood.stop();
  printLog(server, logFrom);
}

// The file the slow readers of `answers --shape file` ask for, and the
// script the unread asks of `--shape script` ask for, gzipped.
const SLOW_FILE = '/files/vendor/apexcharts/apexcharts.min.js';
const SCRIPT = '/files/vendor/jsqr/jsQR.js';

async function answerFlood(server) {
  const shape = textArg('--shape') ?? 'pages';
  const addresses = arg('--addresses', { file: 80, script: 10 }[shape] ?? 24);
  const perAddress = arg('--per-address', 256);
  const seconds = arg('--seconds', 70);
  const path = { file: SLOW_FILE, script: SCRIPT }[shape] ?? '/';
  const what = {
    file: `${path} (${statSync(new URL(`..${path}`, import.meta.url)).size} bytes), read a byte a second`,
    script: `${path} gzipped, asked 16 times at once, only its status line read, reset after 4 s`,
  }[shape] ?? `${path}, only its status line read`;
  const atWork = await userAtWork(server);
  const ask = `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n`
    + `${shape === 'script' ? 'Accept-Encoding: gzip\r\n' : ''}\r\n`;
  const head = shape === 'script' ? ask.repeat(16) : ask;
  const logFrom = server.logText().length;
  const flood = await startFlood(server, { first: 0, count: addresses, perAddress, heads: [head],
    trickle: { file: 'byte', script: 'reset' }[shape] ?? 'unread' });
  console.log(`flood            ${addresses} addresses x ${perAddress}: GET ${what}, ${seconds} s`);
  await meanwhile(server, atWork, seconds);
  printFlood(flood);
  flood.stop();
  printLog(server, logFrom);
}

const modes = { connections: connectionFlood, posts: postFlood, bodies: bodyFlood, neighbour: neighbourFlood,
  pages: pageFlood, answers: answerFlood };
if (mode === 'worker') {
  await floodConnections(JSON.parse(process.argv[3]));
} else {
  if (!modes[mode]) {
    console.error(`usage: node bench/flood_bench.mjs ${Object.keys(modes).join('|')} [options]`);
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
    await modes[mode](server);
    console.log(`load average     ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} at the end`);
  } finally {
    clearTimeout(deadline);
    await server.stop();
    server.cleanup();
  }
}
