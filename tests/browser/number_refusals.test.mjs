// Numbers a person types that their field cannot take, on the default
// embedded database, in a session that chose Português and one that chose
// English at log-in: a price of a new product and the quantity of a
// purchase item. Each is refused when the edit is left, with a message in
// the session's language that names the field and says what was typed; the
// typing stays in the edit for correction, and neither the product nor the
// item is saved until it is corrected. A grouping mark before any digit
// (".500" in Portuguese, ",500" in English) is no 500, and a price longer
// than its column declares (NUMERIC(15,2)) is too large. A refused text is
// refused again at each leaving of its edit until it is put right, and so
// is a date of the cash movements that is no day.
import assert from 'node:assert/strict';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, alertText, answered, chooseInLookUp, click, closeAlert, configureLayout, enterInLanguage, openMenuEntry, selector,
} from './lib/main_screen.mjs';

const SESSIONS = [
  {
    language: 'pt_BR', browser: 'en-US', tag: 'PT',
    notANumber: 'não é um número. Digite-o como 1.234,56', tooLarge: 'é grande demais para este campo',
    prices: ['12abc', '1.5', '.500', '12345678901234', '1234567890123456789012345', '1e308'],
    price: { keys: '1234,56', grid: '1.234,56' },
    quantities: ['5001.25', '.500'],
    item: ['FILTRO DE ÓLEO', '32,90', '2,00', '65,80'],
    dates: { none: '31022026', noneShown: '31/02/2026', day: '28022026' },
  },
  {
    language: 'en_US', browser: 'pt-BR', tag: 'EN',
    notANumber: 'is not a number. Type it as 1,234.56', tooLarge: 'is too large for this field',
    prices: ['12abc', '1,5', ',500', '12345678901234', '1234567890123456789012345', '1e308'],
    price: { keys: '1234.56', grid: '1,234.56' },
    quantities: ['12abc', ',500'],
    item: ['FILTRO DE ÓLEO', '32.90', '2.00', '65.80'],
    dates: { none: '02312026', noneShown: '02/31/2026', day: '02282026' },
  },
];

let browsers;
let server;

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('firebird', { language: '' });
  configureLayout(server, 'menu_type=3\r\n');
});
after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';
const focusedIn = (page, input) =>
  page.waitForFunction((i) => document.activeElement === document.querySelector(i), input, { timeout: WAIT_MS });
const press = async (page, name) => answered(page, () => click(page, name));

// Clicks into an input and types over what it holds, key by key.
async function typeInto(page, input, keys) {
  await clickAsPerson(page, input, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(keys);
}

// Leaves the edit with Tab and checks the refusal: a message naming the
// field and the typing, which stays in the edit once the message is closed.
// The person is kept in the edit: the field Tab went on to is not left (the
// product after the quantity opens no search).
async function refusedOnLeaving(page, s, input, caption, typed) {
  await answered(page, () => page.keyboard.press('Tab'));
  await refusalShown(page, s, input, caption, typed);
  await focusedIn(page, input);
  assert.equal(await page.evaluate(() => !!window.frmLookUp?.config.shown), false);
}
async function refusalShown(page, s, input, caption, typed) {
  const text = await alertText(page);
  const tooLarge = /^\d{14,}$/.test(typed);  // NUMERIC(15,2) keeps 13 whole digits
  assert.ok(text.startsWith(`${caption}: “${typed}”`), text);
  assert.ok(text.includes(tooLarge ? s.tooLarge : s.notANumber), text);
  await page.screenshot({ path: `/tmp/number-refusal-${s.tag}-${caption.replace(' ', '')}.png` });
  await closeAlert(page);
  assert.equal(await page.inputValue(input), typed);
}

const choose = (page, button, text) => chooseInLookUp(page, () => click(page, button), text);
const listRows = (page, text) => page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row', { hasText: text });
const itemRows = (page) => page.evaluate(() =>
  [...window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()));

for (const s of SESSIONS) {
  describe(`a session that chose ${s.language} at log-in`, () => {
    test('products: a price that cannot be read is refused by name, stays typed, and nothing is saved',
      async (t) => {
        const page = await enterInLanguage(browsers, t, server, s.language, s.browser);
        await openMenuEntry(page, 'Produtos');
        await listRows(page, '').first().waitFor({ timeout: WAIT_MS });
        const name = `PRECO RECUSADO ${s.tag}`;
        await press(page, 'btnNewReg');
        await typeInto(page, await inputOf(page, 'edDESCRICAO'), name);
        const price = await inputOf(page, 'edVALOR_COMPRA');
        for (const typed of s.prices) {
          await typeInto(page, price, typed);
          await refusedOnLeaving(page, s, price, 'Valor Compra', typed);
        }
        // Saving with the last of them still there is refused the same way.
        await press(page, 'btnSaveReg');
        await refusalShown(page, s, price, 'Valor Compra', s.prices.at(-1));
        assert.ok(await page.evaluate(() => window.MainForm.edVALOR_COMPRA.el.classList.contains('ov-invalid')));

        await typeInto(page, price, s.price.keys);
        await press(page, 'btnSaveReg');
        await listRows(page, name).first().waitFor({ timeout: WAIT_MS });
        assert.equal(await listRows(page, name).count(), 1);
        const cells = (await listRows(page, name).first().locator('td:visible').allTextContents()).map((c) => c.trim());
        assert.ok(cells.includes(s.price.grid), String(cells));
      });

    test('purchases: an item quantity that cannot be read is refused by name and the item waits for it',
      async (t) => {
        const page = await enterInLanguage(browsers, t, server, s.language, s.browser);
        await openMenuEntry(page, 'Compras');
        await listRows(page, '').first().waitFor({ timeout: WAIT_MS });
        await press(page, 'btnNewReg');
        await choose(page, 'btnLkpfornecedores', 'FORNECEDOR EXEMPLO ALFA');
        const qty = await inputOf(page, 'edQtde');
        await answered(page, () => clickAsPerson(page, qty));
        await page.waitForFunction((q) => document.querySelector(q)?.value === '1', qty, { timeout: WAIT_MS });
        for (const typed of s.quantities) {
          await typeInto(page, qty, typed);
          // Refused at each leaving, not only at the first.
          await refusedOnLeaving(page, s, qty, 'Qtde', typed);
          await refusedOnLeaving(page, s, qty, 'Qtde', typed);
        }
        // Leaving for the product's lookup refuses it once more; the product
        // chosen then leaves the typing as it is.
        await chooseInLookUp(page, async () => {
          await click(page, 'btnLkpprodutos');
          await refusalShown(page, s, qty, 'Qtde', s.quantities.at(-1));
        }, 'FILTRO DE ÓLEO');
        assert.equal(await page.inputValue(qty), s.quantities.at(-1));
        await press(page, 'btnOk');
        await refusalShown(page, s, qty, 'Qtde', s.quantities.at(-1));
        assert.deepEqual(await itemRows(page), []);

        await typeInto(page, qty, '2');
        await press(page, 'btnOk');
        await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === 1,
          null, { timeout: WAIT_MS });
        const cells = await page.evaluate(() => [...window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row td')]
          .filter((td) => td.offsetParent !== null).map((td) => td.textContent.trim()));
        assert.deepEqual(cells, s.item);
      });

    test('cash movements: a date that is no day is refused once typed, and again at each leaving until put right',
      async (t) => {
        const page = await enterInLanguage(browsers, t, server, s.language, s.browser);
        await openMenuEntry(page, 'Movimento de Caixa');
        await press(page, 'btnNewReg');
        const date = await inputOf(page, 'edDATA');
        const refused = async () => {
          const text = await alertText(page);
          assert.ok(text.startsWith(`Data Abertura: “${s.dates.noneShown}”`), text);
          await closeAlert(page);
          await focusedIn(page, date);
          assert.equal(await page.inputValue(date), s.dates.noneShown);
        };
        // Typed in full, it goes with the last key's release.
        await typeInto(page, date, s.dates.none);
        await refused();
        for (let leaving = 0; leaving < 2; leaving++) {
          await answered(page, () => page.keyboard.press('Tab'));
          await refused();
        }
        await typeInto(page, date, s.dates.day);
        await answered(page, () => page.keyboard.press('Tab'));
        assert.equal(await page.locator('.swal2-container').count(), 0);
        await focusedIn(page, await inputOf(page, 'edCAIXA_ID'));
      });
  });
}
