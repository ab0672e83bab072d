// Log-in pages that nobody uses: how fast the server makes them, and what
// they cost in memory.
//
//   node bench/login_pages_bench.mjs [--pages N] [--parallel N] [--max-sessions N]
//
// Starts the product's server (build/orventaplisto) on a loopback port with a
// new home folder (the embedded Firebird database with the shipped seed,
// pt_BR) and the loopback client a trusted proxy. After 20 pages that are not
// counted (the first page's one-off costs), N pages (5,000 by default) are
// fetched with `GET /` and never used, PARALLEL (8) at a time, spread over
// 20 addresses (X-Forwarded-For). Prints the pages served per second, the
// answers by status, the server's live sessions (as its control panel counts
// them) and its resident memory (VmRSS) before and after, and the memory per
// live page. --max-sessions sets `max_sessions` (default: the product's
// 2,000, so that most pages give way to later ones; 0 lifts the cap, so that
// every page stays). Ends within about five minutes.
import { readFileSync, readdirSync } from 'node:fs';
import { freePort, startServer } from '../tests/browser/lib/harness.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const pages = arg('--pages', 5000);
const parallel = arg('--parallel', 8);
const maxSessions = arg('--max-sessions', -1);
const ADDRESSES = 20;

const port = await freePort();
const caps = maxSessions >= 0 ? `max_sessions=${maxSessions}\r\nmax_sessions_per_address=0\r\n` : '';
const server = await startServer({
  config: `[App]\r\napp_port=${port}\r\nlanguage=pt_BR\r\n[Server]\r\ntrusted_proxies=127.0.0.1\r\npages_per_minute_per_address=0\r\n${caps}`,
});
const deadline = setTimeout(() => { console.error('login_pages_bench: over time'); process.exit(1); }, 300_000);

function serverPid() {
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(server.home)) return pid;
    } catch { /* gone */ }
  }
  throw new Error('server process not found');
}
// The live sessions the control panel lists (its shipped password answers
// on loopback).
async function liveSessions() {
  const panel = await fetch(server.url + '/server', {
    headers: { Authorization: 'Basic ' + Buffer.from('orventaadmin:Orventa#Admin26').toString('base64') },
  });
  return Number(/<th>Sessions<\/th><td>(\d+)<\/td>/.exec(await panel.text())[1]);
}
const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

// Loads `count` pages; their answers by status.
async function load(count, firstAddress) {
  const statuses = {};
  let next = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    for (let i = next++; i < count; i = next++) {
      const answer = await fetch(server.url + '/', {
        headers: { 'X-Forwarded-For': `198.18.${firstAddress + (i % ADDRESSES)}.1` },
        signal: AbortSignal.timeout(60_000),
      });
      await answer.arrayBuffer();
      statuses[answer.status] = (statuses[answer.status] ?? 0) + 1;
    }
  }));
  return statuses;
}

try {
  const pid = serverPid();
  await load(20, 100);
  const before = rssKiB(pid);
  const started = performance.now();
  const statuses = await load(pages, 0);
  const seconds = (performance.now() - started) / 1000;
  // Pages that gave way end on the server's workers: let them go.
  let after = rssKiB(pid);
  for (let i = 0; i < 20; ++i) {
    await new Promise((r) => setTimeout(r, 250));
    after = rssKiB(pid);
  }
  const live = await liveSessions();
  console.log(`pages            ${pages} (${parallel} at a time, ${ADDRESSES} addresses)`);
  console.log(`answers          ${JSON.stringify(statuses)}`);
  console.log(`pages/s          ${(pages / seconds).toFixed(0)} (${seconds.toFixed(1)} s)`);
  console.log(`live pages       ${live}`);
  console.log(`VmRSS            ${(before / 1024).toFixed(1)} MiB before, ${(after / 1024).toFixed(1)} MiB after`);
  console.log(`per live page    ${((after - before) / (live - 20)).toFixed(1)} KiB`);
} finally {
  clearTimeout(deadline);
  await server.stop();
  server.cleanup();
}
