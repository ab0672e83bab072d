// The business record screens opened from the side menu of the product's
// main screen after a real log-in, in Chromium, over SQLite with the
// fixtures: for each of five screens, the click on its menu entry until its
// grid draws its first rows (p50, p95), the server's share of it (the event
// requests from request sent to answer read, on loopback) and the bare
// first-page query of its grid run by the sqlite3 shell (CPU time); first
// over the seed, then with 100,000 more rows in each table. Last, the
// server's resident memory per session with five screens open.
//
//   node bench/business_screens_bench.mjs [--runs N] [--sessions N]
//
// Ends within about six minutes.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { configureLayout, enterMainScreen, openMenuEntry, revealEntry } from '../tests/browser/lib/main_screen.mjs';
import { timeMenuLaunch } from './lib/menu_click.mjs';
import { browserRun } from './lib/browser_run.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = arg('--runs', 10);
const sessions = arg('--sessions', 4);
const ROWS = 100_000;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const rssKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

// Menu caption, the grid's first page as the screen reads it, and the rows
// added for the large run (keys from 1000 on, clear of the seed's).
const SCREENS = [
  ['Feriados', 'select tab.codigo, tab.data, tab.descricao, tab.facultativo, tab.tipo from feriados tab order by tab.descricao',
    "INSERT INTO feriados (codigo, data, descricao, tipo) SELECT i, '2026-01-01', 'FERIADO ' || i, 'F' FROM n"],
  ['Cidades', 'select tab.codigo, tab.descricao, tab.uf from cidades tab order by tab.descricao',
    "INSERT INTO cidades (codigo, descricao, uf) SELECT i, 'CIDADE ' || i, 'SP' FROM n"],
  ['Produtos', 'select tab.codigo, tab.descricao, tab.valor_compra, tab.valor_venda from produtos tab order by tab.codigo DESC',
    "INSERT INTO produtos (codigo, descricao, valor_compra, valor_venda) SELECT i, 'PRODUTO ' || i, 1.5, 2.5 FROM n"],
  ['Movimento de Caixa', 'select tab.codigo, tab.caixa_id, tab.saldo_ini from movcaixa tab order by tab.codigo DESC',
    "INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) SELECT i, 1, '2026-01-01', 1, i - 50000 FROM n"],
  ['Tabela alfanumérica', 'select tab.codigo, tab.descricao from t040001 tab order by tab.descricao',
    "INSERT INTO t040001 (codigo, descricao) SELECT printf('%06d', i), 'ITEM ' || i FROM n"],
];

const server = await startServerWithFixtures('sqlite');
const deadline = setTimeout(() => { console.error('business_screens_bench: over time'); process.exit(1); }, 600_000);
configureLayout(server, 'menu_type=3\r\ntabs_max_open=20\r\n');
const { browsers, owner, end } = await browserRun(server, deadline);
const line = (name, xs) => `${name}: p50 ${percentile(xs, 0.5).toFixed(2)} ms, p95 ${percentile(xs, 0.95).toFixed(2)} ms`;

// Click to first rows and the server's share, `runs` times after 2 warm-ups.
async function measure(page, caption) {
  const leaf = await revealEntry(page, caption);
  const total = [], share = [];
  for (let i = 0; i < runs + 2; ++i) {
    const { ms, server: serverMs } = await timeMenuLaunch(page, leaf);
    if (i >= 2) {
      total.push(ms);
      share.push(serverMs);
    }
  }
  return { total, share };
}

// The first page by the sqlite3 shell's timer: CPU time (user + sys).
function bare(query) {
  const timed = execFileSync('sqlite3', [server.databaseFile], {
    input: '.timer on\n.output /dev/null\n' + `${query} limit 19;\n`.repeat(runs + 2),
  }).toString();
  return [...timed.matchAll(/Run Time: real [\d.]+ user ([\d.]+) sys ([\d.]+)/g)]
    .map((m) => (Number(m[1]) + Number(m[2])) * 1000).slice(2);
}

async function round(title) {
  console.log(`-- ${title}, runs ${runs}`);
  const page = await enterMainScreen(browsers, owner, server);
  for (const [caption, query] of SCREENS) {
    const { total, share } = await measure(page, caption);
    console.log(`${caption}: ${line('click to first rows', total)}; ${line('server', share)}; ${line('bare first page', bare(query))}`);
  }
}

try {
  await round('seed');
  execFileSync('sqlite3', [server.databaseFile], {
    input: SCREENS.map(([, , insert]) =>
      `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS + 999}) ${insert};`).join('\n'),
  });
  await round(`${ROWS} more rows in each table`);

  // Memory: sessions with five screens open each.
  const pid = server.child.pid;
  const before = rssKiB(pid);
  for (let s = 0; s < sessions; ++s) {
    const page = await enterMainScreen(browsers, owner, server);
    for (const [caption] of SCREENS) {
      await openMenuEntry(page, caption);
      await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.querySelector('tr.ov-dbgrid-row'));
    }
  }
  const after = rssKiB(pid);
  console.log(`memory: ${sessions} sessions with 5 screens open each: ${((after - before) / sessions / 1024).toFixed(1)} MiB per session (resident ${(before / 1024).toFixed(0)} -> ${(after / 1024).toFixed(0)} MiB)`);
} finally {
  await end();
}
