// Tab and Shift+Tab over a lookup whose code edit shows, as a person walks
// a new purchase on the default embedded database at 1366x768: the
// product's code edit comes before the product, Tab from a code searches it
// and goes on to the product and its search button, and Shift+Tab walks
// back over them to the quantity without a search opening or the focus
// coming back. Each lookup's buttons are stops after its field.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { walkFocus } from './lib/tab_walk.mjs';
import {
  WAIT_MS, answered, chooseInLookUp, click, openMenuEntry, productOverFixtures, selector, watchedMainScreen,
} from './lib/main_screen.mjs';

const product = productOverFixtures('firebird');

const FIELDS = ['edDTCADASTRO', 'edLkpFORNECEDORES', 'btnLkpfornecedores', 'btnLkpAddfornecedores', 'edQtde',
  'edlkpprodutos_CodID', 'edLkpPRODUTOS', 'btnLkpprodutos', 'edVALORUNIT'];
const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement.closest('.ov-ctl');
  return el && window[el.id.replace(/_id$/, '')]?.name;
});
const searchShown = (page) => page.evaluate(() => !!(window.frmLookUp?.config.shown || window.frmLookUp_Lite?.config.shown));
// Each press waits for the answers it caused, as a person sees the field lit.
const walk = (page, key, count) => walkFocus(page, key, count, () => focused(page),
  () => page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS }));

async function newPurchase(t) {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  await openMenuEntry(page, 'Compras');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.querySelectorAll('tr.ov-dbgrid-row').length > 0,
    null, { timeout: WAIT_MS });
  await answered(page, () => click(page, 'btnNewReg'));
  await chooseInLookUp(page, () => click(page, 'btnLkpfornecedores'), 'FORNECEDOR EXEMPLO ALFA');
  const qty = await inputOf(page, 'edQtde');
  await answered(page, () => clickAsPerson(page, qty));
  await page.waitForFunction((q) => document.querySelector(q)?.value === '1', qty, { timeout: WAIT_MS });
  return page;
}

test('with a product chosen, Tab walks through its code edit to it and Shift+Tab walks back past both', async (t) => {
  const page = await newPurchase(t);
  await chooseInLookUp(page, () => click(page, 'btnLkpprodutos'), 'FILTRO DE ÓLEO');
  const shown = async () => [await page.inputValue(await inputOf(page, 'edlkpprodutos_CodID')),
    await page.inputValue(await inputOf(page, 'edLkpPRODUTOS'))];
  const product = await shown();
  assert.equal(product[1], 'FILTRO DE ÓLEO');
  await answered(page, async () => clickAsPerson(page, await inputOf(page, FIELDS[0])));
  assert.deepEqual(await walk(page, 'Tab', FIELDS.length - 1), FIELDS.slice(1));
  assert.deepEqual(await walk(page, 'Shift+Tab', FIELDS.length - 1), FIELDS.slice(0, -1).reverse());
  assert.equal(await searchShown(page), false);
  assert.deepEqual(await shown(), product);
});

test('with no product yet, Shift+Tab walks back over the empty code edit without a search; Tab from it searches', async (t) => {
  const page = await newPurchase(t);
  await answered(page, async () => clickAsPerson(page, await inputOf(page, 'edLkpPRODUTOS')));
  assert.deepEqual(await walk(page, 'Shift+Tab', 3), ['edlkpprodutos_CodID', 'edQtde', 'btnLkpAddfornecedores']);
  assert.equal(await searchShown(page), false);
  await answered(page, async () => clickAsPerson(page, await inputOf(page, 'edQtde')));
  assert.deepEqual(await walk(page, 'Tab', 1), ['edlkpprodutos_CodID']);
  await answered(page, () => page.keyboard.press('Tab'));
  await page.waitForFunction(() => window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
});
