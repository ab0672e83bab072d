// The popup lookup narrowing as a person types, in Chromium on the product's
// main screen after a real log-in, over SQLite with the fixtures and 5,570
// cities (all but the seed's nine in SP) and 100,000 more clients: the
// clients screen's delivery city popup (the cities of SP) and the clients
// report menu's client popup. With the stem typed ("CIDADE ", "CLIENTE "),
// each digit of "9999" is pressed in the popup's search; timed from the key
// released until the popup shows the rows and the count of the new text,
// with the server's share (the event requests, from request sent to answer
// read, on loopback) and how many event requests the step made. The
// runtime waits 180 ms after a key release before it posts, so that a word
// typed in one go costs one search. Beside them the bare first-page query
// in the sqlite3 shell (wall and CPU time).
//
//   node bench/lookup_popup_bench.mjs [--runs N]
//
// Ends within about ten minutes.
import { execFileSync } from 'node:child_process';
import { startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';
import { answered, configureLayout, enterMainScreen, openMenuEntry, screenControl } from '../tests/browser/lib/main_screen.mjs';
import { browserRun } from './lib/browser_run.mjs';

const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = arg('--runs', 15);
const WAIT_MS = 60_000;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const pair = (xs) => `${percentile(xs, 0.5).toFixed(2)} / ${percentile(xs, 0.95).toFixed(2)}`;

const server = await startServerWithFixtures('sqlite');
const deadline = setTimeout(() => { console.error('lookup_popup_bench: over time'); process.exit(1); }, 900_000);
configureLayout(server, 'menu_type=3\r\n');
const sqlite = (input) => execFileSync('sqlite3', [server.databaseFile], { input }).toString();
sqlite(`WITH RECURSIVE n(i) AS (SELECT 11 UNION ALL SELECT i + 1 FROM n WHERE i < 5570)
    INSERT INTO cidades (codigo, descricao, uf, codiibge) SELECT i, 'CIDADE ' || (i - 10), 'SP', 3500000 + i FROM n;
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
    INSERT INTO clientes (codigo, codiemp, dtcadastro, pessoa, nome, razsoc, tipoendereco, endereco, numero,
      bairro, cep, codiuf, codicidade, email, ddd1, fone1, codiclassifcli, codiformapagto, codifunc, ativo, bloqueado)
    SELECT 1000 + i, 1, date('now'), 'F', 'CLIENTE ' || i, 'CLIENTE ' || i, 'RUA', 'RUA DO TESTE', 1, 'BAIRRO',
      '01000000', 26, 1, 'cliente' || i || '@example.com', '11', '119' || (10000000 + i), 1, 1, 1, 'S', 'N' FROM n;`);
const { browsers, owner, end } = await browserRun(server, deadline);

// The popups' searches: the statement the popup pages, its search column
// and its condition of its own.
const POPUPS = {
  cities: { table: 'cidades', list: 'descricao', where: "uf = 'SP' AND ", stem: 'CIDADE ' },
  clients: { table: 'clientes', list: 'nome', where: '', stem: 'CLIENTE ' },
};

// What the popup must show for a typed text: the rows found and the first
// of them in the list's order.
function expected(popup, typed) {
  const { table, list, where } = popup;
  const out = sqlite(`SELECT count(*) || '|' || coalesce(min(${list}), '') FROM ${table} tab
    WHERE ${where}LOWER(CAST(tab.${list} AS TEXT)) LIKE '%${typed.toLowerCase()}%';\n`).trim();
  const [found, first] = out.split('|');
  return { found: Number(found), first };
}

// The bare first page in the sqlite3 shell, by its timer: wall time (in
// steps of a millisecond) and CPU time (user + sys), the second of which a
// busy machine's waits for a CPU leave out.
function barePage(popup, typed) {
  const { table, list, where } = popup;
  const statement = `SELECT tab.${list}, tab.codigo FROM ${table} tab WHERE ${where}` +
    `( ( LOWER(CAST(${list} AS TEXT)) LIKE '%${typed.toLowerCase()}%' ESCAPE '!' ) ) ORDER BY tab.${list} LIMIT 50 OFFSET 0;\n`;
  const out = sqlite('.timer on\n.output /dev/null\n' + statement.repeat(runs + 2));
  const times = [...out.matchAll(/Run Time: real ([\d.]+) user ([\d.]+) sys ([\d.]+)/g)].slice(2);
  return {
    wall: times.map((m) => Number(m[1]) * 1000),
    cpu: times.map((m) => (Number(m[2]) + Number(m[3])) * 1000),
  };
}

// The in-page test that the popup shows `want`.
const shows = (want) => `const f = window.frmLookUp_Lite;
  if (!f?.config.shown || !f.labTotReg.el.textContent.trim().startsWith(${JSON.stringify(`${want.found} `)})) return false;
  const row = f.dbgSearchCRUDLookUpLite.el.querySelector('tr.ov-dbgrid-row');
  return ${want.found === 0} || (row !== null && row.textContent.includes(${JSON.stringify(want.first)}));`;

// Presses `key` in the popup's search and gives the milliseconds from its
// release until `drawn` holds (checked each frame) and the server's share:
// the event requests after the release, read once the answers have ended
// (two seconds at most).
async function timeKeyRelease(page, search, key, drawn) {
  await page.evaluate(([selector, done]) => {
    window.__keyStep = null;
    document.querySelector(selector).addEventListener('keyup', () => {
      performance.clearResourceTimings();
      const start = performance.now();
      const check = () => {
        if (!new Function(done)()) return requestAnimationFrame(check);
        const ms = performance.now() - start;
        let settled = false;
        const settle = () => {
          if (settled) return;
          settled = true;
          // Only the requests this key release made: one still being read
          // when it was released ends after it, but started before.
          const posts = performance.getEntriesByType('resource')
            .filter((e) => e.name.endsWith('/ov/event') && e.startTime >= start);
          window.__keyStep = { ms, posts: posts.length, server: posts.reduce((sum, e) => sum + (e.responseEnd - e.requestStart), 0) };
        };
        document.addEventListener('ov:idle', settle, { once: true });
        setTimeout(settle, 2000);
      };
      check();
    }, { once: true });
  }, [search, drawn]);
  await page.keyboard.press(key);
  await page.waitForFunction(() => window.__keyStep, null, { timeout: WAIT_MS });
  return page.evaluate(() => window.__keyStep);
}

// Types the stem and then "9999" a digit at a time `runs` times (two more
// first to warm up), going back to the stem in between.
async function measure(page, name) {
  const popup = POPUPS[name];
  const search = '#' + (await page.evaluate(() => window.frmLookUp_Lite.edSearchCRUD1.config.jsName)) + '_id-inputEl';
  await page.click(search);
  await page.keyboard.type(popup.stem, { delay: 20 });
  const atStem = shows(expected(popup, popup.stem.trim()));
  await page.waitForFunction((body) => new Function(body)(), atStem, { timeout: WAIT_MS });
  const texts = ['9', '99', '999', '9999'].map((digits) => popup.stem + digits);
  const wants = texts.map((typed) => expected(popup, typed));
  const times = texts.map(() => ({ ms: [], server: [], posts: [] }));
  for (let run = 0; run < runs + 2; ++run) {
    for (let i = 0; i < texts.length; ++i) {
      const step = await timeKeyRelease(page, search, '9', shows(wants[i]));
      if (run >= 2) {
        times[i].ms.push(step.ms);
        times[i].server.push(step.server);
        times[i].posts.push(step.posts);
      }
    }
    for (let i = 0; i < 4; ++i) await page.keyboard.press('Backspace');
    await page.waitForFunction((body) => new Function(body)(), atStem, { timeout: WAIT_MS });
  }
  texts.forEach((typed, i) => {
    const bare = barePage(popup, typed);
    console.log(`| ${name} | ${typed} | ${wants[i].found} | ${pair(times[i].ms)} | ${pair(times[i].server)} | ` +
      `${Math.max(...times[i].posts)} | ${pair(bare.wall)} | ${pair(bare.cpu)} |`);
  });
}

const clickControl = async (page, name) => {
  const found = await screenControl(page, name);
  if (!found) throw new Error(`the screen has no ${name}`);
  await answered(page, () => page.click(found));
};
const popupShown = (page) => page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
  window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelector('tr.ov-dbgrid-row'), null, { timeout: WAIT_MS });

try {
  console.log(`nproc ${execFileSync('nproc').toString().trim()}, load ${execFileSync('cat', ['/proc/loadavg']).toString().trim()}, runs ${runs}`);
  console.log('| popup | typed | found | key release to rows drawn p50 / p95 ms | server p50 / p95 ms | event posts | bare page wall p50 / p95 ms | bare page CPU p50 / p95 ms |');
  console.log('|---|---|---:|---|---|---:|---|---|');
  const viewport = { width: 1366, height: 768 };

  // The delivery city of a client in edit, its state SP.
  let page = await enterMainScreen(browsers, owner, server, { contextOptions: { viewport } });
  await openMenuEntry(page, 'Clientes');
  await page.fill((await screenControl(page, 'edQuickSearch')) + '-inputEl', 'FULANO');
  await clickControl(page, 'btnQuickSearch');
  await answered(page, async () => page.locator(`${await screenControl(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`,
    { hasText: 'FULANO' }).first().click());
  await clickControl(page, 'labEdit');
  await page.getByText('Endereço Entrega / Cobrança').click();
  await clickControl(page, 'btnLkpufs__entrega');
  await popupShown(page);
  await answered(page, () => page.locator('tr.ov-dbgrid-row', { hasText: /^\s*SP\s*$/ }).first().click());
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  await clickControl(page, 'btnLkpcidades__entrega');
  await popupShown(page);
  await page.screenshot({ path: '/tmp/lookup-popup-cities.png' });
  await measure(page, 'cities');
  await page.screenshot({ path: '/tmp/lookup-popup-cities-typed.png' });

  // The clients report menu's client.
  page = await enterMainScreen(browsers, owner, server, { contextOptions: { viewport } });
  await openMenuEntry(page, 'Rel. Clientes');
  await page.waitForFunction(() => window.MainForm.pgGeneral.el.textContent.includes('Ativos'), null, { timeout: WAIT_MS });
  await clickControl(page, 'btnLkpclientes');
  await popupShown(page);
  await measure(page, 'clients');
  await page.screenshot({ path: '/tmp/lookup-popup-clients.png' });
} finally {
  await end();
}
