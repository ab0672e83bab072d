// A busy server's stop: how long SIGINT takes to end a server that holds
// many log-in pages.
//
//   node bench/stop_bench.mjs [--pages N] [--parallel N] [--signal NAME] [--binary PATH]
//
// Starts the product's server (build/orventaplisto, or --binary: another
// build's) on a loopback port with a new home folder (the embedded Firebird
// database with the shipped seed, pt_BR), the caps on sessions lifted so that
// every page keeps its session, and the loopback client a trusted proxy. N
// log-in pages (10,000 by default) are fetched with `GET /`, PARALLEL (16) at
// a time, spread over 40 addresses (X-Forwarded-For), each without cookies
// (a session of its own), and never used. Then the live sessions are read
// from the control panel, SIGINT (or --signal) is sent, and the time until the
// process has exited is printed with its exit status. A server still running
// 60 s after the signal is killed, and the bench says so.
import { readFileSync, readdirSync } from 'node:fs';
import { freePort, serverBinary, startServer } from '../tests/browser/lib/harness.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const pages = Number(option('--pages', 10000));
const parallel = Number(option('--parallel', 16));
const signal = option('--signal', 'SIGINT');
const binary = option('--binary', serverBinary);
const ADDRESSES = 40;
const STOP_LIMIT_MS = 60_000;

const port = await freePort();
const server = await startServer({
  binary,
  config: `[App]\r\napp_port=${port}\r\nlanguage=pt_BR\r\n[Server]\r\ntrusted_proxies=127.0.0.1\r\n` +
    'pages_per_minute_per_address=0\r\nmax_sessions=0\r\nmax_sessions_per_address=0\r\n',
});
const deadline = setTimeout(() => { console.error('stop_bench: over time'); process.exit(1); },
  pages * 200 + 120_000);

// The live sessions the control panel lists (its shipped password answers
// on loopback).
async function liveSessions() {
  const panel = await fetch(server.url + '/server', {
    headers: { Authorization: 'Basic ' + Buffer.from('orventaadmin:Orventa#Admin26').toString('base64') },
  });
  return Number(/<th>Sessions<\/th><td>(\d+)<\/td>/.exec(await panel.text())[1]);
}
const rssMiB = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.child.pid}/status`, 'utf8'))[1]) / 1024;
const threads = () => readdirSync(`/proc/${server.child.pid}/task`).length;

// Loads the pages; their answers by status.
async function load() {
  const statuses = {};
  let next = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    for (let i = next++; i < pages; i = next++) {
      const answer = await fetch(server.url + '/', {
        headers: { 'X-Forwarded-For': `198.18.${i % ADDRESSES}.1` },
        signal: AbortSignal.timeout(60_000),
      });
      await answer.arrayBuffer();
      statuses[answer.status] = (statuses[answer.status] ?? 0) + 1;
    }
  }));
  return statuses;
}

try {
  const started = performance.now();
  const statuses = await load();
  const loading = (performance.now() - started) / 1000;
  const live = await liveSessions();
  const before = { rss: rssMiB(), threads: threads() };
  const signalled = performance.now();
  let outcome;
  try {
    outcome = `exit status ${await server.stop(signal, { timeoutMs: STOP_LIMIT_MS })}`;
  } catch (e) {
    outcome = e.message;
  }
  const stopping = (performance.now() - signalled) / 1000;
  console.log(`pages            ${pages} (${parallel} at a time, ${ADDRESSES} addresses), ${loading.toFixed(1)} s`);
  console.log(`answers          ${JSON.stringify(statuses)}`);
  console.log(`live sessions    ${live} (VmRSS ${before.rss.toFixed(0)} MiB, ${before.threads} threads)`);
  console.log(`${signal} to exit   ${stopping.toFixed(2)} s (${outcome})`);
} finally {
  clearTimeout(deadline);
  if (server.child.exitCode === null) await server.stop('SIGKILL').catch(() => {});
  server.cleanup();
}
