// The clients report menu printing every client, in Chromium, over SQLite
// with the fixtures and 10,000 then 100,000 more clients: for the simple and
// the complete report, the click on the show button until the report tab
// holds the PDF (seconds; the server reads the clients, lays the pages out
// and writes the PDF meanwhile), the PDF's pages and size, and the server's
// peak resident memory over its memory before the click (VmHWM against
// VmRSS, so each step is measured on top of the one before).
//
//   node bench/client_reports_bench.mjs [--runs N]
//
// Ends within about ten minutes.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { configureLayout, enterMainScreen, openMenuEntry, screenControl } from '../tests/browser/lib/main_screen.mjs';
import { browserRun } from './lib/browser_run.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = arg('--runs', 2);
const memoryKiB = (pid, key) => Number(new RegExp(`${key}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
const MODELS = ['Rel. Clientes - Simples', 'Rel. Clientes - Completa'];

const server = await startServerWithFixtures('sqlite');
const deadline = setTimeout(() => { console.error('client_reports_bench: over time'); process.exit(1); }, 900_000);
configureLayout(server, 'menu_type=3\r\n');
const { browsers, owner, end } = await browserRun(server, deadline);
const folder = mkdtempSync(join(tmpdir(), 'client-reports-bench-'));

// Clients `from` to `to`, spread over the seed's cities, classes, payment
// methods and salespeople so that the complete report's joins find rows.
function addClients(from, to) {
  execFileSync('sqlite3', [server.databaseFile], {
    input: `WITH RECURSIVE n(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM n WHERE i < ${to})
      INSERT INTO clientes (codigo, codiemp, dtcadastro, pessoa, nome, razsoc, tipoendereco, endereco, numero,
        bairro, cep, codiuf, codicidade, email, ddd1, fone1, ddd2, fone2, codiclassifcli, codiformapagto, codifunc,
        codifunc2, ativo, bloqueado)
      SELECT i, 1, date('now', '-' || (i % 3000) || ' days'), 'F', 'CLIENTE DE TESTE ' || i, 'CLIENTE ' || i, 'RUA',
        'RUA DO TESTE', i % 900, 'BAIRRO', '01000000', 26, 1 + i % 2, 'cliente' || i || '@example.com', '11',
        '119' || (10000000 + i), '11', '113' || (10000000 + i), 1 + i % 3, 1 + i % 3, 1 + i % 2, 2 - i % 2, 'S', 'N'
      FROM n;`,
  });
}

// Shows `model` and waits for the PDF in the report tab; the seconds from
// the click, the PDF's pages and size.
async function show(page, model) {
  const list = await screenControl(page, 'lbxReportOptions');
  const select = await page.evaluate((s) => document.querySelector(s).tagName === 'SELECT', list) ? list : `${list} select`;
  await page.selectOption(select, { label: model });
  const frame = await screenControl(page, 'UniURLFrameReport');
  await page.evaluate((s) => document.querySelector(s).removeAttribute('src'), frame);
  const start = performance.now();
  await page.click(await screenControl(page, 'labShowReport'));
  await page.waitForFunction((s) => /\.pdf/.test(document.querySelector(s).getAttribute('src') || ''), frame,
    { timeout: 600_000, polling: 50 });
  const seconds = (performance.now() - start) / 1000;
  const src = await page.evaluate((s) => document.querySelector(s).src, frame);
  const pdf = join(folder, 'report.pdf');
  writeFileSync(pdf, await (await page.request.get(src, { timeout: 600_000 })).body());
  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))[1]);
  const mib = readFileSync(pdf).length / 1048576;
  await page.click(await screenControl(page, 'labExit'));
  await page.waitForFunction((s) => document.querySelector(s)?.offsetParent !== null, list, { timeout: 60_000 });
  return { seconds, pages, mib };
}

try {
  const pid = server.child.pid;
  let added = 999;
  for (const total of [10_000, 100_000]) {
    addClients(added + 1, 999 + total);
    added = 999 + total;
    const page = await enterMainScreen(browsers, owner, server);
    await openMenuEntry(page, 'Rel. Clientes');
    await page.waitForFunction(() => Object.values(window).some((c) => {
      try { return c?.config?.name === 'lbxReportOptions' && c.el.offsetParent !== null; } catch { return false; }
    }), null, { timeout: 60_000 });
    console.log(`-- ${total} more clients (${total + 12} in all), runs ${runs}`);
    for (const model of MODELS) {
      for (let run = 0; run < runs; ++run) {
        const before = memoryKiB(pid, 'VmRSS');
        const { seconds, pages, mib } = await show(page, model);
        const peak = memoryKiB(pid, 'VmHWM');
        console.log(`${model}: click to PDF shown ${seconds.toFixed(2)} s, ${pages} pages, ${mib.toFixed(1)} MiB; ` +
          `server resident ${(before / 1024).toFixed(0)} MiB before, peak ${(peak / 1024).toFixed(0)} MiB ` +
          `(+${((peak - before) / 1024).toFixed(0)} MiB)`);
      }
    }
  }
} finally {
  await end();
  rmSync(folder, { recursive: true, force: true });
}
