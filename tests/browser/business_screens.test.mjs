// The business record screens as a user meets them: logged in as the seeded
// master on the product's main screen, every menu entry of the application's
// tables opens its screen and lists the seed's rows (the embedded Firebird
// database, and SQLite); the cash movements draw their negative balances
// red in the currency; the text-key table numbers a new row; the compound-key
// table edits one row; the companies screen keeps the head office and any
// company that rows still refer to; and every screen opens on a phone held
// upright with its phone-hidden columns hidden.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test, TEST_TIMEOUT_MS } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, click, closeMessage, configureLayout, enterMainScreen, messageShown, messageText, openMenuEntry,
  selector, tabsOf,
} from './lib/main_screen.mjs';

// Menu caption, the rows the seed gives it, a text of one of them.
const SCREENS = [
  ['Estados', 27, 'AC'],
  ['Cidades', 10, 'SÃO PAULO'],
  ['Feriados', 12, 'TIRADENTES'],
  ['Tabela alfanumérica', 5, 'ITEM ALFANUMÉRICO A'],
  ['Exemplo PK Composta', 4, 'ITEM COMPOSTO 3'],
  ['Empresas', null, 'EMPRESA EXEMPLO'],
  ['Funcionários', null, null],
  ['Fornecedores', 6, 'FORNECEDOR EXEMPLO ALFA'],
  ['Grupos', null, null],
  ['Marcas', null, null],
  ['Produtos', 10, null],
  ['Movimento de Caixa', 24, null],
  ['Recibos', 12, null],
];

let browsers;
before(async () => {
  browsers = await launchBrowserContexts();
});
after(async () => {
  await browsers?.close();
});

// The main screen with the docked menu and room for every screen's tab.
async function mainScreen(t, server, viewport = { width: 1366, height: 768 }) {
  configureLayout(server, 'menu_type=3\r\ntabs_max_open=20\r\n');
  const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  return page;
}

// The rows of the grid on show (several screens' grids share their names).
const gridRows = (page) => page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row');
const shownTitles = (page) => page.locator('.ov-DBGrid:visible th:visible').allTextContents();
const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';

// Opens an entry's screen and waits until its grid shows rows; the count of
// records the grid lists over its pages.
async function openScreen(page, caption) {
  await openMenuEntry(page, caption);
  await gridRows(page).first().waitFor({ timeout: WAIT_MS });
  return page.evaluate(() => window.MainForm.dbgSearchCRUD.config.total);
}

async function checkEveryScreen(t, server) {
  const page = await mainScreen(t, server);
  for (const [caption, rows, sample] of SCREENS) {
    const count = await openScreen(page, caption);
    if (rows !== null) assert.equal(count, rows, caption);
    if (sample) await gridRows(page).filter({ hasText: sample }).first().waitFor({ timeout: WAIT_MS });
  }
  assert.deepEqual((await tabsOf(page, 'MainForm')).map((x) => x.caption.toLowerCase()).slice(1),
    SCREENS.map(([c]) => c.toLowerCase()));
}

describe('on the embedded Firebird database', () => {
  let server;
  before(async () => {
    server = await startServerWithFixtures('firebird');
  });
  after(async () => {
    await server?.stop();
    server?.cleanup();
  });

  test('every entry opens its screen and lists the seed\'s rows', async (t) => {
    await checkEveryScreen(t, server);
  });

  test('the cash movements show the negative balances red, in the currency', async (t) => {
    const page = await mainScreen(t, server);
    await openScreen(page, 'Movimento de Caixa');
    // The grid's rows on show; the key column is hidden, the balance is the
    // cell in the currency.
    const cells = await page.evaluate(() => [...window.MainForm.dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row')]
      .map((tr) => [...tr.querySelectorAll('td')].map((td) => ({
        text: td.textContent.trim(), red: !!td.querySelector('.color-red') || td.classList.contains('color-red'),
        colour: getComputedStyle(td).color,
      }))));
    const balances = cells.map((row) => row.find((c) => /R\$/.test(c.text))).filter(Boolean);
    assert.equal(balances.length, cells.length, JSON.stringify(cells.slice(0, 3)));
    const red = balances.filter((c) => c.red).map((c) => c.text);
    const negative = balances.filter((c) => c.text.includes('-')).map((c) => c.text);
    assert.ok(negative.length > 0, JSON.stringify(balances));
    assert.deepEqual(red, negative);
    // The class has a look: red text, not the others' colour.
    const redColours = new Set(balances.filter((c) => c.red).map((c) => c.colour));
    assert.equal(redColours.size, 1, [...redColours].join());
    assert.ok(balances.filter((c) => !c.red).every((c) => !redColours.has(c.colour)), JSON.stringify(balances.slice(0, 4)));
    // The seed's six negative balances, when every row is on show.
    if (cells.length === 24) assert.equal(red.length, 6);
    if (red.some((text) => text.includes('77,50'))) assert.ok(red.some((text) => /^R\$ ?-77,50$/.test(text)), String(red));
  });

  test('a new row of the text-key table takes 000006', async (t) => {
    const page = await mainScreen(t, server);
    await openScreen(page, 'Tabela alfanumérica');
    await answered(page, () => click(page, 'btnNewReg'));
    await page.fill(await inputOf(page, 'edDESCRICAO'), 'ITEM DO TESTE');
    await answered(page, () => click(page, 'btnSaveReg'));
    const row = gridRows(page).filter({ hasText: 'ITEM DO TESTE' });
    await row.waitFor({ timeout: WAIT_MS });
    // The grid hides the key column: the record shows it.
    await answered(page, () => clickAsPerson(page, row.locator('td:visible').first()));
    await answered(page, () => click(page, 'btnEditReg'));
    assert.equal(await page.inputValue(await inputOf(page, 'edCODIGO')), '000006');
    await answered(page, () => click(page, 'btnCancelReg'));
  });

  test('editing one row of the compound-key table changes only that row', async (t) => {
    const page = await mainScreen(t, server);
    await openScreen(page, 'Exemplo PK Composta');
    const before = await gridRows(page).allTextContents();
    await answered(page, () =>
      clickAsPerson(page, gridRows(page).filter({ hasText: 'ITEM COMPOSTO 1 - SEGUNDA DATA' }).locator('td:visible').first()));
    await answered(page, () => click(page, 'btnEditReg'));
    assert.equal(await page.inputValue(await inputOf(page, 'edDESCRIPTION')), 'ITEM COMPOSTO 1 - SEGUNDA DATA');
    await page.fill(await inputOf(page, 'edDESCRIPTION'), 'ITEM COMPOSTO 1 - EDITADO');
    await answered(page, () => click(page, 'btnSaveReg'));
    await gridRows(page).filter({ hasText: 'ITEM COMPOSTO 1 - EDITADO' }).waitFor({ timeout: WAIT_MS });
    const rows = await gridRows(page).allTextContents();
    assert.equal(rows.length, before.length);
    assert.deepEqual(rows.filter((r) => !r.includes('EDITADO')),
      before.filter((r) => !r.includes('SEGUNDA DATA')));
  });

  test('on a phone held upright every screen opens', async (t) => {
    const page = await mainScreen(t, server, { width: 390, height: 844 });
    for (const [caption] of SCREENS) await openScreen(page, caption);
  });

  // Two walks through every screen, on a desktop and on a phone.
  test('grid titles come from the column directives; a phone held upright hides the phone-hidden columns',
    { timeout: 2 * TEST_TIMEOUT_MS }, async (t) => {
    const desktop = await mainScreen(t, server);
    for (const [caption] of SCREENS) {
      await openScreen(desktop, caption);
      const titles = await shownTitles(desktop);
      assert.ok(!titles.some((x) => /ovaction_/i.test(x)), `${caption}: ${titles}`);
    }
    const page = await mainScreen(t, server, { width: 390, height: 844 });
    for (const [caption] of SCREENS) {
      await openScreen(page, caption);
      if (caption === 'Feriados') {
        const titles = (await shownTitles(page)).map((x) => x.trim().toUpperCase());
        for (const hidden of ['CÓDIGO', 'DATA', 'TIPO', 'FACULTATIVO'])
          assert.ok(!titles.includes(hidden), `${hidden} in ${titles}`);
        assert.ok(titles.includes('DESCRIÇÃO'), String(titles));
        assert.ok(await gridRows(page).first().locator('button[name^="ov-actbtn-"]').count() > 0, 'action buttons');
      }
    }
  });
});

describe('on SQLite', () => {
  let server;
  const sql = (query) => execFileSync('sqlite3', [server.databaseFile, query], { encoding: 'utf8', timeout: 10_000 })
    .split('\n').filter((line) => line !== '');
  before(async () => {
    server = await startServerWithFixtures('sqlite');
  });
  after(async () => {
    await server?.stop();
    server?.cleanup();
  });

  test('every entry opens its screen and lists the seed\'s rows', async (t) => {
    await checkEveryScreen(t, server);
  });

  test('"Emitir Recibo Simples" opens the receipt of the grid\'s row', async (t) => {
    const page = await mainScreen(t, server);
    await openScreen(page, 'Recibos');
    await answered(page, () => clickAsPerson(page, gridRows(page).first().locator('td').first()));
    await click(page, 'btnOptions');
    const item = await selector(page, 'EmitirReciboSimples1');
    await page.waitForSelector(`${item}:visible`, { timeout: WAIT_MS });
    await clickAsPerson(page, item);
    await page.waitForFunction(() => window.frmReportReciboSimples?.config.shown, null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => window.frmReportReciboSimples.labTitleFrm.el.textContent.trim()),
      'Emitir Recibo Simples');
    await click(page, 'btnExit', 'frmReportReciboSimples');
    await page.waitForFunction(() => !window.frmReportReciboSimples?.config.shown, null, { timeout: WAIT_MS });
  });

  test('a company goes only when nothing refers to it; the head office never', async (t) => {
    sql("insert into empresas (codigo, descricao) values (3, 'EMPRESA SEM MOVIMENTO')");
    sql("insert into empresas (codigo, descricao) values (4, 'EMPRESA COM FUNCIONARIO')");
    sql("insert into funcionarios (codigo, codiemp, nome) values (70, 4, 'FUNCIONARIO DA QUATRO')");
    const page = await mainScreen(t, server);
    await openScreen(page, 'Empresas');
    const row = (name) => gridRows(page).filter({ hasText: name }).locator('td').first();
    const refused = async (name, pattern) => {
      await clickAsPerson(page, row(name));
      await click(page, 'btnDeleteReg');
      await messageShown(page);
      assert.match(await messageText(page), pattern);
      await closeMessage(page);
    };
    await refused('EMPRESA EXEMPLO LTDA', /Não Posso Excluir a Matriz!/);
    await refused('EMPRESA COM FUNCIONARIO', /Houve Movimentação!.*funcionarios/);
    // The fixtures' second company has clients and users of its own.
    await refused('SEGUNDA EMPRESA', /Houve Movimentação!.*clientes/);
    assert.deepEqual(sql('select codigo from empresas order by codigo'), ['1', '2', '3', '4']);

    await clickAsPerson(page, row('EMPRESA SEM MOVIMENTO'));
    await click(page, 'btnDeleteReg');
    await messageShown(page);
    await click(page, 'btnOk', 'frmMessage');
    await page.waitForFunction(() => !window.MainForm.dbgSearchCRUD.el.textContent.includes('EMPRESA SEM MOVIMENTO'),
      null, { timeout: WAIT_MS });
    assert.deepEqual(sql('select codigo from empresas order by codigo'), ['1', '2', '4']);
    assert.deepEqual(sql('select nome from funcionarios where codigo = 70'), ['FUNCIONARIO DA QUATRO']);
  });
});
