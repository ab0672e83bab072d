// Dates and numbers as a person types and reads them, in the language the
// session chose at log-in. The server's configuration names no language, so
// a session starts in its browser's; each session here then picks the other
// one in the log-in screen's combo (Português from an English browser,
// English from a Portuguese one). In the holidays, products, cash movements,
// purchases, receipts and compound-key screens a date and a decimal are
// typed with real key presses, saved, and read back from the database, the
// grid, the edit of the reopened record, the CSV export and the receipt. A
// number in the other language's writing is refused, never reinterpreted.
// Numbers are typed slowly too: a number edit writes its value once it is
// left, never a part of what is being typed. The dashboards write money and
// numbers in the session's currency and marks, and every language that
// writes dates day first with a four-digit year reads a typed date so.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, alertText, answered, chooseInLookUp, click, closeAlert, closeMessage, configureLayout, enterInLanguage, messageShown,
  messageText, openMenuEntry, selector,
} from './lib/main_screen.mjs';

// What each session types and reads.
const SESSIONS = [
  {
    language: 'pt_BR', browser: 'en-US', tag: 'PT',
    date: { keys: '14122026', shown: '14/12/2026', stored: '2026-12-14' },
    price: { keys: '1234,56', edit: '1234,56', grid: '1.234,56', stored: 1234.56 },
    balance: { keys: '-1234,56', grid: /^R\$ ?-1\.234,56$/, number: '-1.234,56', stored: -1234.56 },
    quantity: { keys: '1,5', grid: '1,50', total: 'Qtde Total: 1,5', line: '688,50' },
    purchase: { typed: '30/11/2026', stored: '2026-11-30' },
    receipt: { keys: '487,50', printed: '487,50' },
    dashboard: { price: 'R$ 15,00', sales: '1.000', change: '0,5%', today: 'R$ 43.454,00', score: '9,2', axis: '9.000,00' },
    foreign: '1.5',  // English writing: refused here
    foreignTyped: '12.5',
    page: 'Página',
  },
  {
    language: 'en_US', browser: 'pt-BR', tag: 'EN',
    date: { keys: '12152026', shown: '12/15/2026', stored: '2026-12-15' },
    price: { keys: '1234.56', edit: '1234.56', grid: '1,234.56', stored: 1234.56 },
    balance: { keys: '-1234.56', grid: /^US\$ ?-1,234\.56$/, number: '-1,234.56', stored: -1234.56 },
    quantity: { keys: '1.5', grid: '1.50', total: 'Qtde Total: 1.5', line: '688.50' },
    purchase: { typed: '11/30/2026', stored: '2026-11-30' },
    receipt: { keys: '487.50', printed: '487.50' },
    dashboard: { price: 'US$ 15.00', sales: '1,000', change: '0.5%', today: 'US$ 43,454.00', score: '9.2', axis: '9,000.00' },
    foreign: '1,5',  // Portuguese writing (or a misplaced grouping mark): refused here
    foreignTyped: '12,5',
    page: 'Page',
  },
];

let browsers;
let server;
let folder;
// The server may hold the database's write lock for a moment: sqlite3 waits for it.
const sql = (query) => execFileSync('sqlite3', ['-cmd', '.timeout 8000', server.databaseFile, query],
  { encoding: 'utf8', timeout: 10_000 }).split('\n').filter((line) => line !== '');

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('sqlite', { language: '' });
  configureLayout(server, 'menu_type=3\r\n');
  folder = mkdtempSync(join(tmpdir(), 'ov-formats-'));
});
after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// Clicks into an input and types, as a person does; `delay` ms between keys
// types as slowly as a person may, so that the answers to each key's post
// come back while the typing goes on.
async function typeInto(page, input, keys, delay = 0) {
  await clickAsPerson(page, input, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(keys, { delay });
}
const SLOWLY = 250;

// A session of a browser in `s.browser`'s language that chose `s.language`
// in the log-in combo, on the main screen of the seeded company.
const enterIn = (t, s, viewport) => enterInLanguage(browsers, t, server, s.language, s.browser, viewport);

const gridRows = (page) => page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row');
const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';
const press = async (page, name) => answered(page, () => click(page, name));

async function openScreen(page, caption) {
  await openMenuEntry(page, caption);
  await gridRows(page).first().waitFor({ timeout: WAIT_MS });
}

// The cells of the grid row holding `text`.
async function rowCells(page, text) {
  const row = gridRows(page).filter({ hasText: text }).first();
  await row.waitFor({ timeout: WAIT_MS });
  return (await row.locator('td:visible').allTextContents()).map((c) => c.trim());
}

// Selects the grid row holding `text` (a click on its first cell), or opens
// it (a double click).
const selectRow = (page, text) => answered(page, () =>
  clickAsPerson(page, gridRows(page).filter({ hasText: text }).first().locator('td:visible').first()));
const openRow = (page, text) => answered(page, () =>
  clickAsPerson(page, gridRows(page).filter({ hasText: text }).first(), { how: 'dblclick' }));

// Opens the grid row holding `text` for editing.
async function reopen(page, text) {
  await selectRow(page, text);
  await press(page, 'btnEditReg');
}

// The CSV line holding all of `texts`.
function csvLine(csv, ...texts) {
  const line = csv.find((l) => texts.every((t) => l.includes(t)));
  assert.ok(line, `no line with ${texts.join(', ')} in:\n${csv.join('\n')}`);
  return line;
}

// The screen's grid exported as CSV, from the options menu (of the tool bar,
// or of the row holding `row` on a screen with buttons in its rows); its lines.
async function exportCsv(page, name, row) {
  if (row) {
    await answered(page, () => clickAsPerson(page, gridRows(page).filter({ hasText: row }).first()
      .locator('button[name^="ov-actbtn-popMenuOptions"]')));
  } else {
    await press(page, 'btnOptions');
  }
  await page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Exportar Dados' }).hover();
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: WAIT_MS }),
    clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: /^\s*Csv\s*$/ })),
  ]);
  const path = join(folder, name);
  await download.saveAs(path);
  return readFileSync(path, 'utf8').split(/\r?\n/);
}

for (const s of SESSIONS) {
  describe(`a session that chose ${s.language} at log-in`, () => {
    test('holidays: the typed date is stored, listed, exported and shown again in its edit', async (t) => {
      const page = await enterIn(t, s);
      await openScreen(page, 'Feriados');
      const name = `FERIADO ${s.tag}`;
      await press(page, 'btnNewReg');
      await typeInto(page, await inputOf(page, 'edDATA'), s.date.keys);
      assert.equal(await page.inputValue(await inputOf(page, 'edDATA')), s.date.shown);
      await typeInto(page, await inputOf(page, 'edDESCRICAO'), name);
      await page.keyboard.press('Tab');
      await press(page, 'btnSaveReg');
      assert.deepEqual(sql(`select data from feriados where descricao = '${name}'`), [s.date.stored]);
      assert.ok((await rowCells(page, name)).includes(s.date.shown), String(await rowCells(page, name)));
      // The pager speaks the session's language.
      assert.match(await page.locator('.ov-DBGrid:visible .ov-dbgrid-pagingbar').first().textContent(),
        new RegExp(s.page));

      csvLine(await exportCsv(page, `holidays-${s.tag}.csv`, name), name, s.date.shown);

      await openRow(page, name);
      await page.waitForFunction(([sel, v]) => document.querySelector(sel)?.value === v,
        [await inputOf(page, 'edDATA'), s.date.shown], { timeout: WAIT_MS });
      await page.screenshot({ path: join(process.env.OV_KEEP_REPORTS || folder, `holiday-${s.tag}-1366.png`) });
    });

    test('a stored holiday shows its date when opened, on a phone too', async (t) => {
      const page = await enterIn(t, s, { width: 390, height: 844 });
      await openScreen(page, 'Feriados');
      const [stored] = sql("select data from feriados where descricao = 'TIRADENTES'");
      const [y, m, d] = stored.split('-');
      const shown = s.language === 'pt_BR' ? `${d}/${m}/${y}` : `${m}/${d}/${y}`;
      await openRow(page, 'TIRADENTES');
      await page.waitForFunction(([sel, v]) => document.querySelector(sel)?.value === v,
        [await inputOf(page, 'edDATA'), shown], { timeout: WAIT_MS });
      await page.screenshot({ path: join(process.env.OV_KEEP_REPORTS || folder, `holiday-${s.tag}-390.png`) });
    });

    test('products: typed prices are stored as typed, listed, exported; the other writing is refused',
      async (t) => {
        const page = await enterIn(t, s);
        await openScreen(page, 'Produtos');
        const name = `PRODUTO ${s.tag}`;
        await press(page, 'btnNewReg');
        await typeInto(page, await inputOf(page, 'edDESCRICAO'), name);
        await typeInto(page, await inputOf(page, 'edVALOR_COMPRA'), s.price.keys, SLOWLY);
        // The other writing, pasted in one go or typed key by key, is
        // refused as a whole when the edit is left: no part of it is taken.
        const sale = await inputOf(page, 'edVALOR_VENDA');
        // (Two texts: the edit holds the first for correction, and typing
        // the text the server holds already is no change to send.)
        for (const [foreign, enter] of [
          [s.foreign, async () => { await clickAsPerson(page, sale); await page.keyboard.insertText(s.foreign); }],
          [s.foreignTyped, () => typeInto(page, sale, s.foreignTyped, SLOWLY)],
        ]) {
          await enter();
          // Every key's post is answered, and the typing stands.
          await answered(page, () => page.keyboard.press('Shift'));
          assert.equal(await page.inputValue(sale), foreign);
          await answered(page, () => page.keyboard.press('Tab'));
          // Refused: a message names the field, and the typing stays for
          // correction (nothing of it is taken meanwhile).
          assert.match(await alertText(page), new RegExp(`^Valor Venda: “${foreign.replace('.', '\\.')}”`));
          await closeAlert(page);
          assert.equal(await page.inputValue(sale), foreign);
        }
        // Saved with the cursor still in the edit.
        await typeInto(page, sale, s.price.keys, SLOWLY);
        await press(page, 'btnSaveReg');
        assert.deepEqual(sql(`select valor_compra, valor_venda from produtos where descricao = '${name}'`),
          [`${s.price.stored}|${s.price.stored}`]);
        const cells = await rowCells(page, name);
        assert.ok(cells.some((c) => c.includes(s.price.grid)), String(cells));

        await reopen(page, name);
        assert.equal(await page.inputValue(await inputOf(page, 'edVALOR_COMPRA')), s.price.edit);
        await press(page, 'btnCancelReg');

        csvLine(await exportCsv(page, `products-${s.tag}.csv`), name, s.price.grid);
      });

    test('cash movements: the date and a negative balance in the session\'s currency', async (t) => {
      const page = await enterIn(t, s);
      await openScreen(page, 'Movimento de Caixa');
      const box = s.tag === 'PT' ? '901' : '902';
      await press(page, 'btnNewReg');
      await typeInto(page, await inputOf(page, 'edDATA'), s.date.keys);
      await typeInto(page, await inputOf(page, 'edCAIXA_ID'), box, SLOWLY);
      await typeInto(page, await inputOf(page, 'edSALDO_INI'), s.balance.keys, SLOWLY);
      await press(page, 'btnSaveReg');
      assert.deepEqual(sql(`select data, saldo_ini from movcaixa where caixa_id = ${box}`),
        [`${s.date.stored}|${s.balance.stored}`]);
      const cells = await rowCells(page, box);
      assert.ok(cells.some((c) => s.balance.grid.test(c)), String(cells));
      await reopen(page, box);
      assert.equal(await page.inputValue(await inputOf(page, 'edDATA')), s.date.shown);
      assert.equal(await page.inputValue(await inputOf(page, 'edSALDO_INI')), s.balance.keys);
      await press(page, 'btnCancelReg');
      // (The list shows no date.)
      csvLine(await exportCsv(page, `cash-${s.tag}.csv`), `${box};`, s.balance.number);
    });

    test('purchases: a date and an item of one and a half typed slowly are stored, summed, listed and read back',
      async (t) => {
        const page = await enterIn(t, s);
        await openScreen(page, 'Compras');
        await press(page, 'btnNewReg');
        const date = (await selector(page, 'edDTCADASTRO')) + ' input:not(.ov-dtp-native)';
        await typeInto(page, date, s.purchase.typed);
        // The supplier and the product through their lookups.
        const choose = (button, text) => chooseInLookUp(page, () => click(page, button), text);
        await choose('btnLkpfornecedores', 'FORNECEDOR EXEMPLO ALFA');
        const qty = await inputOf(page, 'edQtde');
        await answered(page, () => clickAsPerson(page, qty));
        await typeInto(page, qty, s.quantity.keys, SLOWLY);
        await choose('btnLkpprodutos', 'BATERIA 60AH');
        assert.equal(await page.inputValue(qty), s.quantity.keys);
        await press(page, 'btnOk');
        const items = () => page.evaluate(() =>
          [...window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row td')].map((c) => c.textContent.trim()));
        const summary = () => page.evaluate(() => window.MainForm.dbgProdutos.el.querySelector('.ov-dbgrid-summary').textContent);
        await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === 1,
          null, { timeout: WAIT_MS });
        // The line total follows the quantity once the edit is left: 1.5 x 459.00.
        assert.ok((await items()).includes(s.quantity.grid), String(await items()));
        assert.ok((await items()).includes(s.quantity.line), String(await items()));
        assert.match(await summary(), new RegExp(s.quantity.total.replace('.', '\\.')));
        await press(page, 'btnSaveReg');
        const [purchase] = sql('select max(codigo) from compras');
        assert.deepEqual(sql(`select dtcadastro from compras where codigo = ${purchase}`), [s.purchase.stored]);
        assert.deepEqual(sql(`select qtde, totalprod from compras_produtos where codicompra = ${purchase}`),
          ['1.5|688.5']);

        // Listed, exported and reopened in the session's writing.
        const cells = await rowCells(page, s.purchase.typed);
        assert.ok(cells.includes(purchase), String(cells));
        csvLine(await exportCsv(page, `purchases-${s.tag}.csv`), purchase, s.purchase.typed);
        await openRow(page, s.purchase.typed);
        await page.waitForFunction(([sel, v]) => document.querySelector(sel)?.value === v,
          [date, s.purchase.typed], { timeout: WAIT_MS });
        await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === 1,
          null, { timeout: WAIT_MS });
        assert.ok((await items()).includes(s.quantity.grid), String(await items()));
        assert.ok((await items()).includes(s.quantity.line), String(await items()));
        await page.screenshot({ path: join(process.env.OV_KEEP_REPORTS || folder, `purchase-${s.tag}-1366.png`) });
      });

    test('receipts: the typed amount prints in the session\'s writing', async (t) => {
      const page = await enterIn(t, s);
      await openScreen(page, 'Recibos');
      const name = `RECEBEDOR ${s.tag}`;
      await press(page, 'btnNewReg');
      await typeInto(page, await inputOf(page, 'edRECEBI_DE'), name);
      await typeInto(page, await inputOf(page, 'edVALOR'), s.receipt.keys);
      await typeInto(page, await inputOf(page, 'edDESCRICAO'), name);
      await page.keyboard.press('Tab');
      await press(page, 'btnSaveReg');
      assert.deepEqual(sql(`select valor from recibos where recebi_de = '${name}'`), ['487.5']);
      await selectRow(page, name);
      await press(page, 'btnOptions');
      await clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Emitir Recibo Simples' }));
      await page.waitForFunction(() => window.frmReportReciboSimples?.UniURLFrame1?.el?.getAttribute('src')
        ?.startsWith('/ov/cache/'), null, { timeout: WAIT_MS });
      const src = await page.evaluate(() => window.frmReportReciboSimples.UniURLFrame1.el.getAttribute('src'));
      const answer = await page.request.get(new URL(src, server.url).href);
      const file = join(folder, `receipt-${s.tag}.pdf`);
      writeFileSync(file, await answer.body());
      const text = execFileSync('pdftotext', ['-layout', '-enc', 'UTF-8', file, '-'], { encoding: 'utf8', timeout: 60_000 })
        .replace(/\s+/g, ' ');
      assert.ok(text.includes(s.receipt.printed), text);
    });

    test('dashboards: money and numbers in the session\'s currency and writing', async (t) => {
      const page = await enterIn(t, s);
      // The e-commerce dashboard of the first tab: the featured products.
      const featured = page.locator('table.table-valign-middle tbody tr').first();
      await featured.waitFor({ timeout: WAIT_MS });
      const cells = (await featured.locator('td').allTextContents()).map((c) => c.replace(/\s+/g, ' ').trim());
      assert.equal(cells[1], s.dashboard.price);
      assert.equal(cells[2], `12% ${s.dashboard.sales}`);
      const second = (await page.locator('table.table-valign-middle tbody tr').nth(1).locator('td').allTextContents())
        .map((c) => c.replace(/\s+/g, ' ').trim());
      assert.equal(second[2], `${s.dashboard.change} 123`);
      // The sales curve's axis.
      await page.locator('#chart_db .apexcharts-yaxis-label', { hasText: s.dashboard.axis }).first()
        .waitFor({ timeout: WAIT_MS });
      await page.screenshot({ path: join(process.env.OV_KEEP_REPORTS || folder, `dashboard-${s.tag}-1366.png`) });

      await openMenuEntry(page, 'Hospital');
      const label = (name) => page.evaluate((n) => Object.values(window)
        .find((c) => { try { return c?.config?.name === n && c.el?.isConnected; } catch { return false; } })
        ?.el.textContent.trim(), name);
      await page.waitForFunction(() => Object.values(window).some((c) => {
        try { return c?.config?.name === 'labTodayAmount' && c.el?.isConnected; } catch { return false; }
      }), null, { timeout: WAIT_MS });
      assert.equal(await label('labTodayAmount'), s.dashboard.today);
      // The doctors' scores.
      await page.locator('.ov-dashboard-badge, .ov-label', { hasText: s.dashboard.score }).first()
        .waitFor({ timeout: WAIT_MS });
      await page.screenshot({ path: join(process.env.OV_KEEP_REPORTS || folder, `hospital-${s.tag}-1366.png`) });
    });

    test('compound-key example: a new row with a typed date is saved', async (t) => {
      const page = await enterIn(t, s);
      await openScreen(page, 'Exemplo PK Composta');
      const name = `ITEM COMPOSTO ${s.tag}`;
      await press(page, 'btnNewReg');
      await typeInto(page, await inputOf(page, 'edITEMDATE'), s.date.keys);
      await typeInto(page, await inputOf(page, 'edDESCRIPTION'), name);
      await page.keyboard.press('Tab');
      await press(page, 'btnSaveReg');
      assert.deepEqual(sql(`select itemdate from tb_compoundpk where description = '${name}'`), [s.date.stored]);
      await openRow(page, name);
      await page.waitForFunction(([sel, v]) => document.querySelector(sel)?.value === v,
        [await inputOf(page, 'edITEMDATE'), s.date.shown], { timeout: WAIT_MS });
    });
  });
}

// Languages that write a date day first with a four-digit year: a typed date
// is read day first, stored, listed and shown again in its edit. A day of 12
// or less tells a day-first reading from a month-first one.
describe('languages that write dates as day/month/year', () => {
  const DAY_FIRST = [
    { language: 'pt_BR', browser: 'en-US', keys: '05112026', shown: '05/11/2026', stored: '2026-11-05' },
    { language: 'pt_PT', browser: 'en-US', keys: '06112026', shown: '06/11/2026', stored: '2026-11-06' },
    { language: 'en_GB', browser: 'pt-BR', keys: '07112026', shown: '07/11/2026', stored: '2026-11-07' },
  ];
  for (const d of DAY_FIRST)
    test(`${d.language}: ${d.shown} is the ${d.stored}`, async (t) => {
      const page = await enterIn(t, d);
      await openScreen(page, 'Feriados');
      const name = `FERIADO ${d.language}`;
      await press(page, 'btnNewReg');
      const date = await inputOf(page, 'edDATA');
      await typeInto(page, date, d.keys);
      assert.equal(await page.inputValue(date), d.shown);
      await typeInto(page, await inputOf(page, 'edDESCRICAO'), name);
      await page.keyboard.press('Tab');
      await press(page, 'btnSaveReg');
      assert.deepEqual(sql(`select data from feriados where descricao = '${name}'`), [d.stored]);
      assert.ok((await rowCells(page, name)).includes(d.shown), String(await rowCells(page, name)));
      await openRow(page, name);
      await page.waitForFunction(([sel, v]) => document.querySelector(sel)?.value === v, [date, d.shown],
        { timeout: WAIT_MS });
    });
});
