// Lookups and their search windows by keys alone, on the default embedded
// Firebird without the postal-code service, at a laptop's and a phone's
// size in both languages: a client saved with its state (Alt+ArrowDown on
// the field, Enter in the popup's search) and city (Tab from the empty code,
// Enter on the window's row) chosen; a company whose city search window is
// closed by Escape, then opened by its button, a Tab stop, and its row
// chosen by Space; a purchase whose supplier's window F4 opens, and whose
// item is chosen in the product search window. A row chosen by keys hands
// the focus on past the lookup; a read-only lookup field the keys reach
// says how to open it.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import {
  WAIT_MS, answered, enterInLanguage, focusComes, focusedName as focused, openMenuEntry, productOverFixtures, settle,
} from './lib/main_screen.mjs';

const product = productOverFixtures('firebird');

const settled = (page) => page.waitForFunction(() => !window.ov.posting && !window.ov.focusPending, null,
  { timeout: WAIT_MS });
const press = async (page, key) => {
  await page.keyboard.press(key);
  await settled(page);
};
const windowShown = (page) => page.evaluate(() => !!(window.frmLookUp?.config.shown || window.frmLookUp_Lite?.config.shown));
const inWindow = (page) => page.evaluate(() => !!document.activeElement.closest('.ov-window'));
// The text of the edit named `name` on the screen shown (the screens opened
// before stay in their tabs).
const value = (page, name) => page.evaluate((n) => Object.values(window).find((c) => {
  try {
    return c?.config?.name === n && c.inputEl?.checkVisibility() && window.MainForm.pgGeneral.el.contains(c.el);
  } catch {
    return false;
  }
})?.inputEl.value, name);

// Presses `key` until control `name` holds the focus; a search window a
// code edit left empty opens on the way is closed by Escape.
async function keyTo(page, key, name) {
  for (let i = 0; i < 60 && await focused(page) !== name; i++) {
    await press(page, key);
    if (await focused(page) !== name && await inWindow(page)) await press(page, 'Escape');
  }
  assert.equal(await focused(page), name);
}

// Presses by keys the first of `names` the screen shows (a title's icon or
// a button bar's button).
async function pressByKeys(page, names) {
  const shown = await page.evaluate((list) => list.find((n) => Object.values(window).some((c) => {
    try {
      return c?.config?.name === n && c.el?.checkVisibility() && window.MainForm.pgGeneral.el.contains(c.el);
    } catch {
      return false;
    }
  })), names);
  assert.ok(shown, `one of ${names} shows`);
  await keyTo(page, 'Tab', shown);
  await answered(page, () => page.keyboard.press('Enter'));
}

// The search window's search box holds the focus, then a search for `text`
// by Enter lists `row` first.
async function searchInWindow(page, text, row) {
  await page.waitForFunction(() => window.frmLookUp?.config.shown &&
    window.frmLookUp.edSearchCRUD1.inputEl === document.activeElement, null, { timeout: WAIT_MS });
  await page.keyboard.type(text);
  await press(page, 'Enter');
  await page.waitForFunction((r) => window.frmLookUp.dbgSearchCRUDLookUp.el.querySelector('tr.ov-dbgrid-row')
    ?.textContent.includes(r), row, { timeout: WAIT_MS });
}

// The window's grid reached by Tab; `key` chooses its selected row.
async function chooseInWindow(page, key) {
  for (let i = 0; i < 6 && await focused(page) !== 'dbgSearchCRUDLookUp'; i++) await press(page, 'Tab');
  assert.equal(await focused(page), 'dbgSearchCRUDLookUp');
  await answered(page, () => page.keyboard.press(key));
  await page.waitForFunction(() => !window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
}

async function saveByKeys(page) {
  await pressByKeys(page, ['labSave', 'btnSaveReg']);
  assert.deepEqual(await settle(page, () => page.keyboard.press('Enter')), [], 'saved without a refusal');
}

async function newRecord(page, caption) {
  await openMenuEntry(page, caption);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await pressByKeys(page, ['labNew', 'btnNewReg']);
}

async function client(page, { language, viewport }) {
  await newRecord(page, 'Clientes');
  const name = `CLIENTE BUSCAS ${language.slice(0, 2).toUpperCase()} ${viewport.width}`;
  const fill = { edDTCADASTRO: language === 'en_US' ? '12142026' : '14122026', edCnpjCpf: '11144477735', edNOME: name };
  for (const [field, text] of Object.entries(fill)) {
    await keyTo(page, 'Tab', field);
    await page.keyboard.type(text, { delay: 20 });
  }
  // The state: the read-only field says how to open its search, and
  // Alt+ArrowDown opens its popup list, where Enter takes the one typed.
  await keyTo(page, 'Tab', 'edLkpUFS');
  assert.match(await page.evaluate(() => document.querySelector('.ov-opener-tip')?.textContent ?? ''), /F4/);
  await press(page, 'Alt+ArrowDown');
  await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
    window.frmLookUp_Lite.edSearchCRUD1.inputEl === document.activeElement, null, { timeout: WAIT_MS });
  await page.keyboard.type('SP');
  await page.waitForFunction(() => [...window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row')]
    .map((r) => r.textContent.trim()).join() === 'SP', null, { timeout: WAIT_MS });
  await answered(page, () => page.keyboard.press('Enter'));
  assert.equal(await value(page, 'edLkpUFS'), 'SP');
  // Past the state's field and button, the city's code: Tab from it empty
  // opens the city's search window, where Enter chooses the row.
  await focusComes(page, 'edlkpcidades_CodID');
  await press(page, 'Tab');
  await searchInWindow(page, 'PAULO', 'SÃO PAULO');
  await chooseInWindow(page, 'Enter');
  assert.equal(await value(page, 'edLkpCIDADES'), 'SÃO PAULO');
  await focusComes(page, 'edLkpCIDADES_SetDS_CODIIBGE');
  assert.equal(await value(page, 'edLkpCIDADES_SetDS_CODIIBGE'), '3550308');
  await keyTo(page, 'Tab', 'edSITE');
  await page.keyboard.type('www.example.com');
  await saveByKeys(page);
}

async function company(page, { language, viewport }) {
  await newRecord(page, 'Empresas');
  await keyTo(page, 'Tab', 'edCNPJ');
  await page.keyboard.type('11222333000181', { delay: 20 });
  await keyTo(page, 'Tab', 'edDESCRICAO');
  await page.keyboard.type(`EMPRESA BUSCAS ${language.slice(0, 2).toUpperCase()} ${viewport.width}`);
  // Tab from the empty city code opens the search window; Escape closes it
  // with nothing chosen, the focus where the Tab led.
  await keyTo(page, 'Tab', 'edlkpcidades_CodID');
  await press(page, 'Tab');
  await page.waitForFunction(() => window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
  await answered(page, () => page.keyboard.press('Escape'));
  await focusComes(page, 'edLkpCIDADES');
  assert.equal(await windowShown(page), false);
  assert.equal(await value(page, 'edLkpCIDADES'), '');
  // The search button is the next stop; Enter on it opens the window, Space
  // on the grid's row chooses it.
  await press(page, 'Tab');
  assert.equal(await focused(page), 'btnLkpcidades');
  await press(page, 'Enter');
  await searchInWindow(page, 'CURITIBA', 'CURITIBA');
  await chooseInWindow(page, ' ');
  assert.equal(await value(page, 'edLkpCIDADES'), 'CURITIBA');
  assert.equal(await value(page, 'edlkpcidades_CodID'), '4');
  assert.notEqual(await focused(page), 'edLkpCIDADES', 'the focus goes on past the lookup');
  await keyTo(page, 'Tab', 'edEMAIL');
  await page.keyboard.type('buscas@example.com');
  await saveByKeys(page);
}

async function purchase(page) {
  await newRecord(page, 'Compras');
  // F4 on the supplier's field opens its window; the arrows go down a row
  // and Enter chooses it.
  await keyTo(page, 'Tab', 'edLkpFORNECEDORES');
  await press(page, 'F4');
  await page.waitForFunction(() => window.frmLookUp?.config.shown &&
    window.frmLookUp.dbgSearchCRUDLookUp.el.querySelectorAll('tr.ov-dbgrid-row').length > 1, null, { timeout: WAIT_MS });
  for (let i = 0; i < 6 && await focused(page) !== 'dbgSearchCRUDLookUp'; i++) await press(page, 'Tab');
  await press(page, 'ArrowDown');
  const row = await page.evaluate(() => window.frmLookUp.dbgSearchCRUDLookUp.el.querySelector('tr.ov-dbgrid-selected').textContent);
  await chooseInWindow(page, 'Enter');
  const supplier = await value(page, 'edLkpFORNECEDORES');
  assert.ok(supplier && row.includes(supplier), `${supplier} of ${row}`);
  // The quantity comes next and starts the item; Tab from the empty
  // product code opens the product search window.
  await focusComes(page, 'edQtde');
  await page.waitForFunction(() => window.MainForm.edQtde.inputEl.value === '1', null, { timeout: WAIT_MS });
  await keyTo(page, 'Tab', 'edlkpprodutos_CodID');
  await press(page, 'Tab');
  await searchInWindow(page, 'FILTRO', 'FILTRO DE ÓLEO');
  await chooseInWindow(page, 'Enter');
  assert.equal(await value(page, 'edLkpPRODUTOS'), 'FILTRO DE ÓLEO');
  await focusComes(page, 'edVALORUNIT');
  await keyTo(page, 'Tab', 'btnOk');
  await answered(page, () => page.keyboard.press('Enter'));
  await page.waitForFunction(() => window.MainForm.dbgProdutos.el.textContent.includes('FILTRO DE ÓLEO'), null,
    { timeout: WAIT_MS });
  await saveByKeys(page);
}

const ROADS = [
  { language: 'pt_BR', locale: 'pt-BR', viewport: { width: 1366, height: 768 } },
  { language: 'en_US', locale: 'en-US', viewport: { width: 1366, height: 768 } },
  { language: 'pt_BR', locale: 'pt-BR', viewport: { width: 390, height: 844 } },
  { language: 'en_US', locale: 'en-US', viewport: { width: 390, height: 844 } },
];
for (const road of ROADS) {
  const { language, locale, viewport } = road;
  test(`at ${viewport.width}x${viewport.height} in ${language} lookups and search windows are chosen by keys alone`,
    { timeout: 600_000 }, async (t) => {
      const page = await enterInLanguage(product.browsers, t, product.server, language, locale, viewport);
      for (const [what, road2] of [['a client', client], ['a company', company], ['a purchase', purchase]]) {
        await t.test(what, async () => {
          try {
            await road2(page, road);
          } catch (e) {
            await page.screenshot({ path: `/tmp/lookup-keys-${language}-${viewport.width}-${what.slice(2)}.png` }).catch(() => {});
            throw e;
          }
        });
      }
    });
}

// On a phone, the client's Comercial tab: Tab from the empty code of the
// responsible client opens its search window; Escape closes it and leaves
// the focus where the Tab went, so that Tab goes on over every stop. (A
// press on a lookup's field shows no tip: the mouse sees what it saw.)
test('at 390x844 Escape on the responsible client\'s search window leaves the Tab road whole', async (t) => {
  const page = await enterInLanguage(product.browsers, t, product.server, 'pt_BR', 'pt-BR', { width: 390, height: 844 });
  await newRecord(page, 'Clientes');
  const state = await page.evaluate(() => Object.values(window).find((c) => {
    try {
      return c?.config?.name === 'edLkpUFS' && c.inputEl.checkVisibility();
    } catch {
      return false;
    }
  }).config.jsName);
  await clickAsPerson(page, `#${state}_id-inputEl`);
  assert.equal(await focused(page), 'edLkpUFS');
  assert.equal(await page.locator('.ov-opener-tip').count(), 0);
  await keyTo(page, 'Shift+Tab', 'pgComplementData');
  await answered(page, () => page.keyboard.press('ArrowRight'));
  await answered(page, () => page.keyboard.press('ArrowRight'));
  await press(page, 'Tab');
  assert.equal(await focused(page), 'edlkpclientes_CodID');
  await press(page, 'Tab');
  await page.waitForFunction(() => window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
  await answered(page, () => page.keyboard.press('Escape'));
  await focusComes(page, 'edlkpclientes_PesqEXTRA');
  const walked = [];
  for (let i = 0; i < 5; i++) {
    await press(page, 'Tab');
    walked.push(await focused(page));
  }
  assert.deepEqual(walked, ['edLkpCLIENTES', 'btnLkpclientes', 'ed_lkp_Email', 'ed_lkp_fone', 'ed_lkp_block']);
});
