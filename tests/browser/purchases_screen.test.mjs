// The purchases screen as a user meets it from the menu of the product
// (Movimento, Compras): a new purchase gets a supplier and two items chosen
// through the product lookup, the grid sums them, and saving stores the
// purchase with its new key, the company and the date, and its items; an
// item the database refuses is reported and stays as typed; of two identical
// items of a purchase one is removed alone, also from a purchase only looked
// at. The screen is also looked at on a phone held upright.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import {
  WAIT_MS, answered, chooseInLookUp, closeMessage, messageShown, messageText, openMenuEntry,
  productOverFixtures, screenControl, watchedMainScreen,
} from './lib/main_screen.mjs';

const product = productOverFixtures();
// The server may hold the database's write lock for a moment: sqlite3 waits for it.
const sql = (query) => execFileSync('sqlite3', ['-cmd', '.timeout 8000', product.server.databaseFile, query],
  { encoding: 'utf8', timeout: 10_000 })
  .split('\n').filter((line) => line !== '');

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
const input = async (page, name) => (await control(page, name)) + '-inputEl';
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
const summaryText = (page) => page.evaluate(() =>
  document.querySelector(`#${window.MainForm.dbgProdutos.config.jsName}_id .ov-dbgrid-summary`)?.textContent ?? '');
const itemTitles = (page) => page.evaluate(() =>
  [...window.MainForm.dbgProdutos.el.querySelectorAll('th')].map((th) => th.textContent.trim()).filter((t) => t));
const itemRows = (page) => page.evaluate(() =>
  [...window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()));

async function openPurchases(t, viewport = { width: 1366, height: 768 }) {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport } });
  await openMenuEntry(page, 'Compras');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.querySelectorAll('tr.ov-dbgrid-row').length > 0,
    null, { timeout: WAIT_MS });
  return page;
}

// The first shown cell of the first row of grid `grid`.
const firstCell = async (page, grid) => page.locator(
  `#${await page.evaluate((g) => window.MainForm[g].config.jsName, grid)}_id tr.ov-dbgrid-row`)
  .first().locator('td:visible').first();

// Chooses the row holding `text` in the modal lookup the search button opens.
const choose = (page, button, text) =>
  chooseInLookUp(page, async () => clickAsPerson(page, await control(page, button)), text);

// An item as a person enters it: into the quantity (which starts the item
// at 1), the product from its lookup (which brings its sale price as the
// unit price, shown in the session's writing), then "V".
async function addItem(page, qtde, product, salePrice) {
  const qty = await input(page, 'edQtde');
  await answered(page, () => clickAsPerson(page, qty));
  await page.waitForFunction((s) => document.querySelector(s)?.value === '1', qty, { timeout: WAIT_MS });
  await page.fill(qty, qtde);
  await choose(page, 'btnLkpprodutos', product);
  await page.waitForFunction(([s, p]) => document.querySelector(s)?.value === p,
    [await input(page, 'edVALORUNIT'), salePrice], { timeout: WAIT_MS });
  assert.equal(await page.inputValue(qty), qtde);
  await press(page, 'btnOk');
}

test('a new purchase with two items is stored with its key, company, date and items', async (t) => {
  // Two products sold at the prices of this purchase.
  sql("insert into produtos (codigo, descricao, valor_venda) values (901, 'PARAFUSO DEZ', 10.00), " +
    "(902, 'ARRUELA UM E MEIO', 1.50)");
  const page = await openPurchases(t);
  await press(page, 'btnNewReg');
  // An empty purchase shows the "no records" panel in place of the items.
  await page.waitForFunction(() => window.MainForm.paNotFound_dbgProdutos.el.offsetParent !== null, null,
    { timeout: WAIT_MS });
  await choose(page, 'btnLkpfornecedores', 'FORNECEDOR EXEMPLO ALFA');
  await addItem(page, '2', 'PARAFUSO DEZ', '10');
  await addItem(page, '1,5', 'ARRUELA UM E MEIO', '1,5');
  await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === 2,
    null, { timeout: WAIT_MS });
  const summary = await summaryText(page);
  assert.match(summary, /Qtde Total: 3,5/);
  assert.match(summary, /Total: R\$ 22,25/);
  assert.ok((await itemRows(page)).some((r) => r.includes('ARRUELA UM E MEIO')), String(await itemRows(page)));
  assert.deepEqual(await itemTitles(page), ['PRODUTO', 'V.UNITÁRIO', 'QTDE', 'TOTAL']);
  await page.screenshot({ path: '/tmp/purchases-1366.png' });

  await press(page, 'btnSaveReg');
  const [purchase] = sql("select codigo, codiemp, codiforn, dtcadastro = date('now', 'localtime') from compras " +
    'where codigo = (select max(codigo) from compras)');
  assert.equal(purchase, '25|1|1|1');
  assert.deepEqual(sql('select codiemp, codiprod, qtde, valorunit, totalprod, data = (select dtcadastro from ' +
    'compras where codigo = 25) from compras_produtos where codicompra = 25 order by qtde'),
  ['1|902|1.5|1.5|2.25|1', '1|901|2|10|20|1']);
});

test('an item the database refuses is reported and stays as typed; of two identical items one goes', async (t) => {
  sql("create trigger refuse_qtde before insert on compras_produtos when new.qtde = 99 begin " +
    "select raise(abort, 'quantidade recusada'); end");
  // The newest purchase, first in the list, gets a twin of each item.
  const [code] = sql('select max(codigo) from compras');
  sql('insert into compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) ' +
    `select codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod from compras_produtos where codicompra = ${code}`);
  const items = () => Number(sql(`select count(*) from compras_produtos where codicompra = ${code}`)[0]);
  const twins = items();
  const page = await openPurchases(t);
  await answered(page, async () => clickAsPerson(page, await firstCell(page, 'dbgSearchCRUD')));
  await press(page, 'btnEditReg');
  await page.waitForFunction(([s, c]) => document.querySelector(s)?.value === c,
    [await input(page, 'edCODIGO'), code], { timeout: WAIT_MS });
  await page.waitForFunction((n) => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === n,
    twins, { timeout: WAIT_MS });

  // The refused item: the database's message, and the entry row as typed.
  const qty = await input(page, 'edQtde');
  await answered(page, () => clickAsPerson(page, qty));
  await page.waitForFunction((s) => document.querySelector(s)?.value === '1', qty, { timeout: WAIT_MS });
  await page.fill(qty, '99');
  await choose(page, 'btnLkpprodutos', 'BATERIA 60AH');
  await press(page, 'btnOk');
  await messageShown(page);
  // The trigger's words are the database's: the user reads why in plain
  // words and where the log keeps the rest.
  const told = await messageText(page);
  assert.match(told, /Falha ao salvar o registro\.O banco de dados não pôde concluir a operação\. Referência no log do servidor: [0-9A-F]{8}/);
  assert.doesNotMatch(told, /quantidade recusada/);
  await closeMessage(page);
  assert.equal(await page.inputValue(qty), '99');
  assert.equal(await page.inputValue(await input(page, 'edLkpPRODUTOS')), 'BATERIA 60AH');
  assert.equal(items(), twins);
  // "X" drops the entry; then the grid's first item goes, and its twin stays.
  await press(page, 'btnDel');
  const first = await page.evaluate(() => window.MainForm.dbgProdutos.el.querySelector('tr.ov-dbgrid-row').textContent);
  await clickAsPerson(page, await firstCell(page, 'dbgProdutos'));
  await press(page, 'btnDel');
  assert.equal(items(), twins - 1);
  await page.waitForFunction((n) => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === n,
    twins - 1, { timeout: WAIT_MS });
  assert.ok((await itemRows(page)).includes(first.trim()), 'the twin stays');
});

test('a price typed while the product code is still being looked up stays as typed', async (t) => {
  sql("insert into produtos (codigo, descricao, valor_venda) values (903, 'PORCA TRES', 10.00)");
  const page = await openPurchases(t);
  await press(page, 'btnNewReg');
  await choose(page, 'btnLkpfornecedores', 'FORNECEDOR EXEMPLO ALFA');
  const qty = await input(page, 'edQtde');
  await answered(page, () => clickAsPerson(page, qty));
  await page.waitForFunction((s) => document.querySelector(s)?.value === '1', qty, { timeout: WAIT_MS });
  await page.fill(await input(page, 'edlkpprodutos_CodID'), '903');
  // Leaving the code looks the product up; its answer (which brings the sale
  // price) is held back until the user has typed a price of his own.
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  // Only the post that leaves the code (its exit event) waits: others may go before it.
  await page.route('**/ov/event', async (route) => {
    if (route.request().postDataJSON()?.events?.some((e) => e.name === 'exit')) await held;
    await route.continue();
  });
  const price = await input(page, 'edVALORUNIT');
  // The answer asks for the focus in the product's edit a moment after it is
  // in (the page's clock holds that moment): the person, in the price since,
  // keeps it.
  await page.clock.install();
  await clickAsPerson(page, price);
  await page.clock.pauseAt(Date.now() + 1000);
  await page.fill(price, '12,5');
  release();
  await page.waitForFunction((s) => document.querySelector(s)?.value === 'PORCA TRES',
    await input(page, 'edLkpPRODUTOS'), { timeout: WAIT_MS });
  await page.clock.runFor(500);
  await page.clock.resume();
  assert.equal(await page.evaluate(() => document.activeElement.id), price.slice(1));
  assert.equal(await page.inputValue(price), '12,5');
  // The typed price is the item's.
  await press(page, 'btnOk');
  await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === 1,
    null, { timeout: WAIT_MS });
  const [row] = await itemRows(page);
  assert.match(row, /PORCA TRES/);
  assert.match(row, /12,50/);
  await press(page, 'btnCancelReg');
});

// Does the grid's content fit its width (nothing to scroll sideways)?
const fitsSideways = (page, grid) => page.evaluate((g) => {
  const scroll = window.MainForm[g].el.querySelector('.ov-dbgrid-scroll');
  return [scroll.scrollWidth, scroll.clientWidth];
}, grid);

test('on a phone held upright the list, the purchase and its items show', async (t) => {
  const page = await openPurchases(t, { width: 390, height: 844 });
  const [listed, listShown] = await fitsSideways(page, 'dbgSearchCRUD');
  assert.ok(listed <= listShown, `the list: ${listed} > ${listShown}`);
  await clickAsPerson(page, await firstCell(page, 'dbgSearchCRUD'), { how: 'dblclick' });
  await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length > 0,
    null, { timeout: WAIT_MS });
  await page.screenshot({ path: '/tmp/purchases-390.png' });
  // The items fit the screen's width: nothing to scroll sideways.
  const [scrolled, shown] = await fitsSideways(page, 'dbgProdutos');
  assert.ok(scrolled <= shown, `${scrolled} > ${shown}`);
  assert.deepEqual(await itemTitles(page), ['PRODUTO', 'QTDE', 'TOTAL']);
});

// A purchase only looked at (opened by a double click, not edited): "X"
// removes the item chosen in its grid at once.
test('X on an item of a purchase only looked at removes that item at once', async (t) => {
  const [code] = sql('select max(codigo) from compras');
  sql('insert into compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) ' +
    `values (1, ${code}, date('now'), 1, 17, 2, 34), (1, ${code}, date('now'), 5, 18, 3, 54)`);
  const items = () => sql(`select qtde from compras_produtos where codicompra = ${code} order by qtde`).map(Number);
  const before = items();
  const page = await openPurchases(t);
  await answered(page, async () => clickAsPerson(page, await firstCell(page, 'dbgSearchCRUD'), { how: 'dblclick' }));
  await page.waitForFunction((n) => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === n,
    before.length, { timeout: WAIT_MS });
  assert.equal(await page.inputValue(await input(page, 'edCODIGO')), code);
  assert.match(await page.evaluate(() => window.MainForm.labState.el.textContent), /pesquisa/, 'only looked at');

  const grid = `#${await page.evaluate(() => window.MainForm.dbgProdutos.config.jsName)}_id`;
  // The row whose quantity reads 18.
  const row = await page.evaluate((g) => [...document.querySelectorAll(`${g} tr.ov-dbgrid-row`)]
    .findIndex((r) => [...r.cells].some((c) => c.textContent.trim() === '18,00')), grid);
  assert.ok(row >= 0, 'the item of 18 is listed');
  // The grid's summary stays at its foot over the rows scrolled under it: the
  // row is scrolled up into the middle first, as a person does.
  const cell = page.locator(`${grid} tr.ov-dbgrid-row`).nth(row).locator('td:visible').first();
  await cell.evaluate((el) => el.scrollIntoView({ block: 'center' }));
  await answered(page, () => clickAsPerson(page, cell));
  await press(page, 'btnDel');
  assert.deepEqual(items(), before.filter((q, i) => i !== before.indexOf(18)));
  await page.waitForFunction((n) => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === n,
    before.length - 1, { timeout: WAIT_MS });
});
