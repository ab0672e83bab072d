// The grid services seen from a browser, on the grids screen of the core test
// application (tests/coreapp/GridServicesDemoForm) over a SQLite database made
// from db/sqlite with its seed data plus a client whose name is HTML: each
// grid shows its columns by its column directive list, the clients' export
// holds the search grid's data columns only, and a title click sorts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, root, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const PHONE_UA = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
  '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1';

let app;
let browsers;
let folder;

before(async () => {
  app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmGridServicesDemo' } });
  const sql =
    readFileSync(join(root, 'db', 'sqlite', 'schema.sql'), 'utf8') +
    readFileSync(join(root, 'db', 'sqlite', 'seed.sql'), 'utf8') +
    `INSERT INTO clientes (codigo, codiemp, nome, cnpj_cpf, fone1, date_update)
       VALUES (90, 1, '<b>x</b>', '12345678901', '1133334444', '2026-01-02 10:00:00');`;
  execFileSync('sqlite3', [join(app.home, 'grids.db')], { input: sql });
  writeFileSync(app.configFile, '[App]\r\nlanguage=pt_BR\r\n[DataBase]\r\ndbms=SQLITE\r\ndbname=grids.db\r\n');
  browsers = await launchBrowserContexts();
  folder = mkdtempSync(join(tmpdir(), 'ov-grid-services-'));
});

after(async () => {
  await browsers?.close();
  await app?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

async function openScreen(t, contextOptions = {}) {
  const context = await browsers.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true,
    ...contextOptions });
  t.after(() => context.close());
  await context.route((url) => url.hostname !== '127.0.0.1', (route) =>
    route.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (err) => page.errors.push(String(err)));
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.MainForm && window.MainForm.labReady &&
    window.MainForm.labReady.el.textContent === 'ready' &&
    window.MainForm.dbgClients.el.querySelectorAll('tbody tr').length > 0);
  return page;
}

// What a grid shows: its column titles and fields, and per row the text and
// classes of each cell.
function grid(page, name) {
  return page.evaluate((n) => {
    const g = window.MainForm[n];
    const columns = (g.config.columns || []).map((c) => ({ field: c.field.toLowerCase(), title: c.title }));
    const rows = [...g.el.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((td) => ({
      text: td.textContent, html: td.innerHTML, cls: td.className,
      checked: td.querySelector('input[type=checkbox]')?.checked ?? null,
    })));
    return { columns, rows, fields: columns.map((c) => c.field) };
  }, name);
}

const cell = (g, row, field) => g.rows[row][g.fields.indexOf(field)];

test('cash movements: exactly the negative rows take the class, the currency mask shows', async (t) => {
  const page = await openScreen(t);
  const g = await grid(page, 'dbgCash');
  assert.deepEqual(g.fields, ['codigo', 'data', 'caixa_id', 'saldo_ini']);
  assert.equal(g.rows.length, 24);
  let negatives = 0;
  for (let r = 0; r < g.rows.length; r++) {
    const saldo = cell(g, r, 'saldo_ini');
    assert.match(saldo.text, /^R\$ -?\d{1,3}(\.\d{3})*,\d{2}$/, saldo.text);
    const negative = saldo.text.includes('-');
    if (negative) negatives++;
    assert.equal(saldo.cls.split(/\s+/).includes('color-red'), negative, saldo.text);
    assert.equal(saldo.cls.split(/\s+/).includes('color-black'), !negative, saldo.text);
  }
  assert.equal(negatives, 6);
  assert.equal(g.columns.find((c) => c.field === 'saldo_ini').title, 'Saldo');
});

test('on a phone held upright the columns hidden on phones are not shown', async (t) => {
  const page = await openScreen(t, { viewport: { width: 390, height: 844 }, userAgent: PHONE_UA,
    isMobile: true, hasTouch: true });
  const g = await grid(page, 'dbgCash');
  assert.deepEqual(g.fields, ['codigo', 'data', 'saldo_ini']);
});

test('suppliers: the audit columns are hidden, the list keeps the key; holidays: a check box', async (t) => {
  const page = await openScreen(t);
  const suppliers = await grid(page, 'dbgSuppliers');
  assert.deepEqual(suppliers.fields, ['codigo', 'nome', 'cnpj', 'email', 'fone1']);
  // Phones and tax numbers through the masks their digit counts call for.
  assert.equal(cell(suppliers, 0, 'fone1').text, '(11)92000-0001');
  const holidays = await grid(page, 'dbgHolidays');
  assert.deepEqual(holidays.fields, ['descricao', 'facultativo']);  // codigo is the key
  const facultativo = holidays.rows.map((row) => row[1].checked);
  assert.ok(facultativo.every((c) => c === true || c === false), 'every cell a check box');
  const seeded = execFileSync('sqlite3', [join(app.home, 'grids.db'),
    'select facultativo from feriados order by codigo'], { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(facultativo, seeded.map((v) => v === 'S'));
});

test('clients: HTML in a name shows literally, the action column gets its entry', async (t) => {
  const page = await openScreen(t);
  const g = await grid(page, 'dbgClients');
  const last = g.rows.length - 1;
  assert.equal(cell(g, last, 'nome').text, '<b>x</b>');
  assert.ok(!cell(g, last, 'nome').html.includes('<b>'));
  assert.equal(cell(g, last, 'cnpj_cpf').text, '123.456.789-01');
  assert.ok(!g.fields.includes('date_update'));
  assert.equal(g.columns.find((c) => c.field === 'ovaction_actions').title.trim(), '');
  assert.match(cell(g, 0, 'ovaction_actions').html, /<button/);
});

async function exportBy(page, button, fileName) {
  const selector = await page.evaluate((n) => `#${window.MainForm[n].config.jsName}_id`, button);
  const [download] = await Promise.all([page.waitForEvent('download'), clickAsPerson(page, selector)]);
  const path = join(folder, fileName);
  await download.saveAs(path);
  return { name: download.suggestedFilename(), text: readFileSync(path, 'utf8') };
}

test('the clients CSV holds every row in the grid\'s data columns and titles, no buttons', async (t) => {
  const page = await openScreen(t);
  const g = await grid(page, 'dbgClients');
  const { name, text } = await exportBy(page, 'btnExportCsv', 'clients.csv');
  assert.match(name, /^DataExport-\d{8}_\d{6}\.csv$/);
  assert.ok(!text.includes('<button'));
  const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/).filter((l) => l !== '');
  const count = Number(execFileSync('sqlite3', [join(app.home, 'grids.db'), 'select count(*) from clientes'],
    { encoding: 'utf8' }));
  assert.equal(lines.length, count + 1);
  const titles = g.columns.filter((c) => c.field !== 'ovaction_actions').map((c) => c.title);
  assert.equal(lines[0], titles.join(';'));
  assert.ok(!/date_update/i.test(lines[0]));
  // The masked values read as on screen.
  assert.ok(lines.includes('90;<b>x</b>;123.456.789-01;(11)3333-4444'), lines.at(-1));

  const html = (await exportBy(page, 'btnExportHtml', 'clients.html')).text;
  assert.ok(html.includes('&lt;b&gt;x&lt;/b&gt;') && !html.includes('<b>x</b>'));
  assert.ok(!html.includes('<button'));
});

test('a title click sorts ascending, a second one descending', async (t) => {
  const page = await openScreen(t);
  const names = async () => (await grid(page, 'dbgClients')).rows.map((r) => r[1].text);
  const title = await page.evaluate(() => {
    const g = window.MainForm.dbgClients;
    const index = g.config.columns.find((c) => c.field.toLowerCase() === 'nome').index;
    return `#${g.config.jsName}_id th[data-col="${index}"]`;
  });
  const seeded = await names();
  const sorted = [...seeded].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  await clickAsPerson(page, title);
  await page.waitForFunction(() => window.MainForm.dbgClients.config.sortField?.toLowerCase() === 'nome' &&
    !window.MainForm.dbgClients.config.sortDesc);
  assert.deepEqual(await names(), sorted);
  await clickAsPerson(page, title);
  await page.waitForFunction(() => window.MainForm.dbgClients.config.sortDesc === true);
  assert.deepEqual(await names(), [...sorted].reverse());
  // The export keeps the order the grid shows.
  const { text } = await exportBy(page, 'btnExportCsv', 'sorted.csv');
  const exported = text.replace(/^\uFEFF/, '').split(/\r?\n/).filter((l) => l !== '').slice(1)
    .map((l) => l.split(';')[1].replace(/^"|"$/g, ''));
  assert.deepEqual(exported, [...sorted].reverse());
});

test('purchases at 19 a page: two pages, Next shows the last 5 and stops, a page past the end keeps it', async (t) => {
  const page = await openScreen(t);
  const G = 'dbgPurchases';
  const count = Number(execFileSync('sqlite3', [join(app.home, 'grids.db'), 'select count(*) from compras'],
    { encoding: 'utf8' }));
  assert.equal(count, 24);
  const sel = (name) => page.evaluate((n) => `#${window.MainForm[n].config.jsName}_id`, name);
  const ids = () => page.evaluate((g) =>
    [...window.MainForm[g].el.querySelectorAll('tbody tr')].map((tr) => tr.cells[0].textContent), G);
  const enabled = () => page.evaluate((g) => Object.fromEntries(
    ['First', 'Prior', 'Next', 'Last'].map((n) => [n, window.MainForm[`labPage${n}_${g}`].config.enabled !== false])), G);
  const pageEdit = `${await sel(`edPageNumber_${G}`)} input`;
  await page.waitForFunction((g) => window.MainForm[`labPageCurrPage_${g}`].el.textContent === ' - 2', G);
  const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String(from + i));
  assert.deepEqual(await ids(), range(1, 19));
  assert.equal(await page.inputValue(pageEdit), '1');
  assert.deepEqual(await enabled(), { First: false, Prior: false, Next: true, Last: true });

  // The bar's labels show only an icon, which has no glyph without the icon font.
  await page.dispatchEvent(await sel(`labPageNext_${G}`), 'click');
  await page.waitForFunction((g) => window.MainForm[g].el.querySelector('tbody td').textContent === '20', G);
  assert.deepEqual(await ids(), range(20, 24));
  await page.waitForFunction((s) => document.querySelector(s).value === '2', pageEdit);
  await page.waitForFunction((g) => window.MainForm[`labPageNext_${g}`].config.enabled === false, G);
  assert.deepEqual(await enabled(), { First: true, Prior: true, Next: false, Last: false });

  for (const typed of ['3', '99']) {
    await page.fill(pageEdit, typed);
    await page.press(pageEdit, 'Enter');
    await page.waitForFunction((s) => document.querySelector(s).value === '2', pageEdit);
    assert.deepEqual(await ids(), range(20, 24), `typed ${typed}`);
    assert.equal(await page.evaluate((g) => window.MainForm[`labPageCurrPage_${g}`].el.textContent, G), ' - 2');
  }
});
