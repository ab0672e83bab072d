// The clients screen's vehicles form over a client with 1,000 vehicles, in
// Chromium on the product's main screen after a real log-in, over SQLite with
// the fixtures: the click on the options menu's "Veículos" until the form
// draws its first rows, and one save of a vehicle (its plate changed) until
// the list is drawn again, each with the server's share (the event requests,
// from request sent to answer read, on loopback); beside them the bare
// queries in the sqlite3 shell (CPU time): the form's list of the client's
// vehicles and the save's update.
//
//   node bench/clients_detail_bench.mjs [--runs N]
//
// Ends within about five minutes.
import { execFileSync } from 'node:child_process';
import { timeInPage } from './lib/timed_in_page.mjs';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { configureLayout, enterMainScreen, openMenuEntry, screenControl } from '../tests/browser/lib/main_screen.mjs';
import { browserRun } from './lib/browser_run.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = arg('--runs', 10);
const VEHICLES = 1000;
const FORM = 'frmCadCLIENTES_VEICULOS';
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const line = (name, xs) => `${name}: p50 ${percentile(xs, 0.5).toFixed(2)} ms, p95 ${percentile(xs, 0.95).toFixed(2)} ms`;

const server = await startServerWithFixtures('sqlite');
const deadline = setTimeout(() => { console.error('clients_detail_bench: over time'); process.exit(1); }, 600_000);
configureLayout(server, 'menu_type=3\r\n');
execFileSync('sqlite3', [server.databaseFile], {
  input: `WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ${VEHICLES + 997})
    INSERT INTO clientes_veiculos (codigo, codicli, codicarro, placa, ativo) SELECT i, 2, 1 + i % 5, 'BEN' || i, 'S' FROM n;`,
});
const { browsers, owner, end } = await browserRun(server, deadline);

// The bare statement by the sqlite3 shell's timer: CPU time (user + sys).
function bare(statement) {
  const out = execFileSync('sqlite3', [server.databaseFile], {
    input: '.timer on\n.output /dev/null\n' + `${statement};\n`.repeat(runs + 2),
  }).toString();
  return [...out.matchAll(/Run Time: real [\d.]+ user ([\d.]+) sys ([\d.]+)/g)]
    .map((m) => (Number(m[1]) + Number(m[2])) * 1000).slice(2);
}

try {
  const page = await enterMainScreen(browsers, owner, server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  await openMenuEntry(page, 'Clientes');
  const quick = (await screenControl(page, 'edQuickSearch')) + '-inputEl';
  await page.fill(quick, 'FULANO');
  await page.click(await screenControl(page, 'btnQuickSearch'));
  const grid = await screenControl(page, 'dbgSearchCRUD');
  await page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'FULANO' }).first().click();
  const options = await screenControl(page, 'labOptions');
  const openTimes = [], openShare = [], saveTimes = [], saveShare = [];
  for (let i = 0; i < runs + 2; ++i) {
    await page.click(options);
    const item = page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Veículos' });
    await item.waitFor();
    const id = await item.evaluate((el) => { el.id ||= `bench-item-${Math.random()}`; return el.id; });
    const open = await timeInPage(page, `document.getElementById(${JSON.stringify(id)}).click()`,
      `return window.${FORM}?.config.shown && window.${FORM}.dbgSearchCRUD.el.querySelector('tr.ov-dbgrid-row')`);
    // One save: the first row's plate changed, until the list shows it.
    await page.click(await page.evaluate((f) => '#' + window[f].btnEditReg.config.jsName + '_id', FORM));
    const plate = `SAV${i}X${i}`;
    const input = await page.evaluate((f) => '#' + window[f].edPLACA.config.jsName + '_id-inputEl', FORM);
    await page.waitForSelector(input, { state: 'visible' });
    await page.fill(input, plate);
    await page.press(input, 'Tab');
    const save = await timeInPage(page, `window.${FORM}.btnSaveReg.el.click()`,
      `return window.${FORM}.dbgSearchCRUD.el.textContent.includes(${JSON.stringify(plate)})`);
    await page.click(await page.evaluate((f) => '#' + window[f].labExit.config.jsName + '_id', FORM));
    await page.waitForFunction((f) => !window[f]?.config.shown, FORM);
    if (i >= 2) {
      openTimes.push(open.ms);
      openShare.push(open.server);
      saveTimes.push(save.ms);
      saveShare.push(save.server);
    }
  }
  console.log(`-- client 2 with ${VEHICLES + 2} vehicles, runs ${runs}`);
  console.log(`open to rows drawn: ${line('browser', openTimes)}; ${line('server', openShare)}; ` +
    line('bare list', bare('select tab.placa, c.descricao, tab.ativo, tab.codigo from clientes_veiculos tab ' +
      'left join carros c on c.codigo = tab.codicarro where tab.codicli = 2 order by tab.codigo desc')));
  console.log(`one save to list drawn: ${line('browser', saveTimes)}; ${line('server', saveShare)}; ` +
    line('bare update', bare("update clientes_veiculos set placa = 'BARE1' where codigo = 1")));
} finally {
  await end();
}
