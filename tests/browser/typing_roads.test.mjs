// What a person types reaches the server, and what the server answers reaches
// the screen, on the product over its default embedded database: a page
// number past the last page of a paged grid is put back by the page the grid
// shows; a quantity typed at once into the item row of a purchase, before the
// row is started, over the 1 it starts with, or as the supplier's lookup
// closes, is the item's quantity;
// the edits with a calendar button (a purchase's date, the date filter of the
// lists) take a date typed in the session's order, digits alone or with
// slashes, on a desktop and a phone.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { ADMIN, FIXTURE_USER } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, chooseInLookUp, inLanguage, openMenuEntry, productOverFixtures, screenControl, watchedMainScreen,
} from './lib/main_screen.mjs';

const DESKTOP = { width: 1366, height: 768 };
const PHONE = { width: 390, height: 844 };

const product = productOverFixtures('firebird', 'menu_type=3\r\ngrid_ov_paginator=ON\r\n');

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
const input = async (page, name) => (await control(page, name)) + '-inputEl';
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
const listRows = (page) => page.evaluate(() =>
  [...window.MainForm.dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()));

async function openScreen(t, caption, { viewport = DESKTOP, language = 'pt_BR' } = {}) {
  const user = language === 'pt_BR' ? ADMIN : FIXTURE_USER;
  const page = await watchedMainScreen(product, t, { user, contextOptions: { viewport, ...inLanguage(language) } });
  await openMenuEntry(page, caption);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.querySelectorAll('tr.ov-dbgrid-row').length > 0,
    null, { timeout: WAIT_MS });
  return page;
}

test('Estados a page apart: a page typed past the last, or no number, leaves the page and its number shown', async (t) => {
  const page = await openScreen(t, 'Estados');
  const pageEdit = await input(page, 'edPageNumber_dbgSearchCRUD');
  await page.waitForFunction((s) => document.querySelector(s).value === '1', pageEdit, { timeout: WAIT_MS });
  await press(page, 'labPageNext_dbgSearchCRUD');
  await page.waitForFunction((s) => document.querySelector(s).value === '2', pageEdit, { timeout: WAIT_MS });
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.querySelector('tr.ov-dbgrid-row').textContent
    .includes('20'), null, { timeout: WAIT_MS });
  const secondPage = await listRows(page);
  // Typed after the 2 shown ("29"), over it ("9"), and no number at all. A
  // key's post carries the text before Enter posts (each key posts for the
  // bar), and Enter's change event repeats it.
  for (const [what, keys] of [['after', ['End', '9', 'End']], ['over', ['Control+A', '9', 'End']],
    ['letters', ['Control+A', 'a', 'b', 'c', 'End']]]) {
    await clickAsPerson(page, pageEdit);
    for (const key of keys) await answered(page, () => page.keyboard.press(key));
    assert.notEqual(await page.inputValue(pageEdit), '2', what);
    await answered(page, () => page.keyboard.press('Enter'));
    await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
    assert.equal(await page.inputValue(pageEdit), '2', what);
    assert.deepEqual(await listRows(page), secondPage, what);
  }
});

// Chooses the row holding `text` in the modal lookup its search button opens.
const choose = (page, button, text) =>
  chooseInLookUp(page, async () => clickAsPerson(page, await control(page, button)), text);

const itemRows = (page) => page.evaluate(() =>
  [...window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()));

// The battery chosen with the magnifier leaves the quantity as typed, and
// "V" makes the item of both: the item's row as the grid shows it.
async function confirmBattery(page, qty, typed) {
  await choose(page, 'btnLkpprodutos', 'BATERIA 60AH');
  assert.equal(await page.inputValue(qty), typed);
  await press(page, 'btnOk');
  await page.waitForFunction(() => window.MainForm.dbgProdutos.el.querySelectorAll('tr.ov-dbgrid-row').length === 1,
    null, { timeout: WAIT_MS });
  const [row] = await itemRows(page);
  return row;
}

// Clicking the quantity starts the item row on the server (at 1), and the
// quantity is read-only until that answer is in. The answer is held and lets
// go where the road says among the person's keys (50 ms apart): after them
// (2 typed before the row is started), or as he rubs out what he sees (Ctrl+A,
// Backspace) before he types 2, when the 1 it brings is shown selected and 2
// replaces it. He chooses the product with the magnifier and confirms; a new
// session reads the stored quantity.
const ANSWER = null;
const QUANTITY_ROADS = [
  ['typed before its item row is started', ['2', ANSWER]],
  ['rubbed out and typed as its item row starts', ['Control+A', 'Backspace', ANSWER, '2']],
];
for (const [language, viewport, quantity] of [['pt_BR', DESKTOP, '2,00'], ['en_US', PHONE, '2.00']]) {
  for (const [road, keys] of QUANTITY_ROADS) {
    test(`${language} ${viewport.width}: a quantity ${road} is the item's`, async (t) => {
      const page = await openScreen(t, 'Compras', { viewport, language });
      await press(page, 'btnNewReg');
      const qty = await input(page, 'edQtde');
      const qtyId = await page.evaluate((s) => window[s.slice(1, -'_id-inputEl'.length)].id, qty);
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      let seen;
      const entered = new Promise((resolve) => { seen = resolve; });
      await page.route('**/ov/event', async (route) => {
        if (route.request().postDataJSON()?.events?.some((e) => e.name === 'enter' && e.id === qtyId)) {
          seen();
          await held;
        }
        await route.continue();
      });
      await clickAsPerson(page, qty);
      await entered;
      for (const key of keys) {
        if (key !== ANSWER) {
          await page.keyboard.press(key, { delay: 50 });
          continue;
        }
        release();
        await page.waitForFunction((s) => !document.querySelector(s).readOnly && !window.ov.posting, qty,
          { timeout: WAIT_MS });
      }
      assert.equal(await page.inputValue(qty), '2');
      await page.unroute('**/ov/event');
      const row = await confirmBattery(page, qty, '2');
      assert.ok(row.includes('BATERIA 60AH') && row.includes(quantity), row);
      await press(page, 'btnSaveReg');
      const code = await page.inputValue(await input(page, 'edCODIGO'));

      // Stored: a new session opens the purchase with that item.
      const again = await openScreen(t, 'Compras', { viewport, language });
      const purchase = again.locator(`${await control(again, 'dbgSearchCRUD')} tr.ov-dbgrid-row`)
        .filter({ has: again.locator('td', { hasText: new RegExp(`^\\s*${code}\\s*$`) }) }).first();
      await answered(again, () => clickAsPerson(again, purchase, { how: 'dblclick' }));
      await again.waitForFunction(() => window.MainForm.dbgProdutos?.el.querySelectorAll('tr.ov-dbgrid-row').length === 1,
        null, { timeout: WAIT_MS });
      const [stored] = await itemRows(again);
      assert.ok(stored.includes('BATERIA 60AH') && stored.includes(quantity), stored);
    });
  }
}

// A record chosen in a lookup brings an answer that asks for the focus in the
// lookup's edit a moment later (the page's clock holds that moment). A person
// who has clicked into the quantity meanwhile and types over the 1 the row
// starts with keeps the focus and every key: the "1" before that moment and
// the ",5" after it.
test('pt_BR 1366: a quantity typed as the supplier\'s lookup closes keeps the focus and every key', async (t) => {
  const page = await openScreen(t, 'Compras');
  await press(page, 'btnNewReg');
  await page.clock.install();
  await press(page, 'btnLkpfornecedores');
  await page.waitForFunction(() => window.frmLookUp?.config.shown &&
    window.frmLookUp.dbgSearchCRUDLookUp.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, null,
  { timeout: WAIT_MS });
  const grid = '#' + (await page.evaluate(() => window.frmLookUp.dbgSearchCRUDLookUp.config.jsName)) + '_id';
  const row = page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'FORNECEDOR EXEMPLO ALFA' }).first();
  await page.clock.pauseAt(Date.now() + 1000);
  await answered(page, () => clickAsPerson(page, row, { how: 'dblclick' }));
  assert.equal(await page.evaluate(() => !!window.frmLookUp?.config.shown), false);
  const qty = await input(page, 'edQtde');
  const box = await page.locator(qty).boundingBox();
  // Raw: the click is meant to come while the focus the answer asked for is
  // still held by the paused clock.
  await answered(page, () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2));
  await page.keyboard.press('Control+A');
  await page.keyboard.type('1');
  await page.clock.runFor(500);
  await page.keyboard.type(',5');
  await page.clock.resume();
  const focused = await page.evaluate(() => document.activeElement.id);
  await page.screenshot({ path: '/tmp/typing-quantity-after-lookup.png' });
  assert.equal(await page.inputValue(qty), '1,5');
  assert.equal(focused, qty.slice(1));
  const item = await confirmBattery(page, qty, '1,5');
  assert.ok(item.includes('BATERIA 60AH') && item.includes('1,50'), item);
});

// The edits with a calendar button, typed as a person types a date: digits
// fill the mask in the session's order, the slashes may be typed too, over
// the date shown. Each row stores a purchase on a day of its own, reads it
// back in the list, then finds it again by the list's date filter, typed in
// its two date edits the same way.
// Types `keys` into a date edit as a person does and leaves it: the edit
// shows `shown` before and after the server heard it.
async function typeDate(page, name, keys, shown) {
  const date = await input(page, name);
  await clickAsPerson(page, date);
  await page.keyboard.type(keys);
  assert.equal(await page.inputValue(date), shown, name);
  await answered(page, () => page.keyboard.press('Tab'));
  assert.equal(await page.inputValue(date), shown, name);
}

// Searches the list of the screen open by the date field `field` from the
// first to the second [keys, shown] typed into the filter's date edits.
async function filterByDate(page, field, [from, to]) {
  // The filter panel slides in and out: it is looked at once it stands still.
  const panel = await control(page, 'paSearchFilters');
  const still = () => page.waitForFunction((s) => {
    const left = document.querySelector(s).getBoundingClientRect().left;
    const same = window.__ovPanelLeft === left;
    window.__ovPanelLeft = left;
    return same;
  }, panel, { timeout: WAIT_MS, polling: 150 });
  const shown = async (name) => (await page.locator(await control(page, name)).isVisible()) &&
    page.evaluate((s) => document.querySelector(s).getBoundingClientRect().left >= 0, panel);
  await still();
  if (!(await shown('btnSearchCRUD'))) {
    await press(page, 'btnSearch');
    await still();
  }
  if (!(await shown('edSearchCRUDDtIni'))) await press(page, 'btnSearchMoreFilters');
  await page.selectOption(`${await control(page, 'cbxSearchCRUDFieldDate')} select`, { label: field });
  await typeDate(page, 'edSearchCRUDDtIni', ...from);
  await typeDate(page, 'edSearchCRUDDtEnd', ...to);
  await press(page, 'btnSearchCRUD');
}

// Days of a year no seed purchase falls in (the seed's are dated some days
// before today), so that each day's filter lists the new purchase alone.
const DATES = [
  ['pt_BR', DESKTOP, '30112030', '30/11/2030'],
  ['en_US', DESKTOP, '11292030', '11/29/2030'],
  ['pt_BR', PHONE, '28/11/2030', '28/11/2030'],
  ['en_US', PHONE, '11/27/2030', '11/27/2030'],
];
for (const [language, viewport, keys, shown] of DATES) {
  test(`${language} ${viewport.width}: the purchase date and the list's date filter take ${keys}`, async (t) => {
    const page = await openScreen(t, 'Compras', { viewport, language });
    await press(page, 'btnNewReg');
    await typeDate(page, 'edDTCADASTRO', keys, shown);
    await press(page, 'btnSaveReg');
    const code = await page.inputValue(await input(page, 'edCODIGO'));
    await page.screenshot({ path: `/tmp/typing-date-${language}-${viewport.width}.png` });
    await page.waitForFunction(([c, d]) => [...window.MainForm.dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row')]
      .some((r) => r.cells[0].textContent.trim() === c && r.textContent.includes(d)), [code, shown], { timeout: WAIT_MS });

    // The list's filter by the purchase date, from that day to that day.
    await filterByDate(page, 'CADASTRO', [[keys, shown], [keys, shown]]);
    await page.screenshot({ path: `/tmp/typing-filter-${language}-${viewport.width}.png` });
    await page.waitForFunction(([c, d]) => {
      const rows = [...window.MainForm.dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row')];
      return rows.length === 1 && rows[0].cells[0].textContent.trim() === c && rows[0].textContent.includes(d);
    }, [code, shown], { timeout: WAIT_MS });
  });
}

// The other screen whose list filters by a date, with the same two date
// edits (the screens that search by one quick field show no filter panel): a
// range over the seed's years, typed in the session's order, lists its rows.
for (const [language, from, to] of [['pt_BR', ['13012000', '13/01/2000'], ['31122099', '31/12/2099']],
  ['en_US', ['01132000', '01/13/2000'], ['12312099', '12/31/2099']]]) {
  test(`${language}: the date filter of Movimento de Caixa takes typed dates`, async (t) => {
    const page = await openScreen(t, 'Movimento de Caixa', { language });
    await filterByDate(page, 'DATA', [from, to]);
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row').length > 0,
      null, { timeout: WAIT_MS });
  });
}

// A field's alert sends the person back to the field, however he closes it:
// its Ok button, Enter, Escape or its close mark; the next keys go there.
for (const [road, close] of [
  ['its Ok button', (page) => clickAsPerson(page, page.locator('.swal2-container .swal2-confirm'))],
  ['Enter', (page) => page.keyboard.press('Enter')],
  ['Escape', (page) => page.keyboard.press('Escape')],
  ['its close mark', (page) => clickAsPerson(page, page.locator('.swal2-container .swal2-close'))],
]) {
  test(`pt_BR 1366: the alert of an emptied Site, closed by ${road}, puts the next keys into Site`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: { viewport: DESKTOP } });
    await openMenuEntry(page, 'Clientes');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    await page.fill(await input(page, 'edQuickSearch'), 'FULANO');
    await press(page, 'btnQuickSearch');
    await answered(page, async () => clickAsPerson(page,
      page.locator(`${await control(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`, { hasText: 'FULANO' }).first()));
    await press(page, 'labEdit');
    const site = await input(page, 'edSITE');
    await clickAsPerson(page, site);
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await press(page, 'labSave');
    const confirm = page.locator('.swal2-container .swal2-confirm');
    await confirm.waitFor({ state: 'visible', timeout: WAIT_MS });
    assert.match(await page.textContent('.swal2-html-container'), /\[Site\] {2}não pode estar vazio/);
    await answered(page, () => close(page));
    await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
    await page.waitForFunction((s) => document.activeElement === document.querySelector(s), site,
      { timeout: WAIT_MS }).catch(() => {});
    await page.keyboard.type('zq', { delay: 60 });
    assert.equal(await page.inputValue(site), 'zq',
      `the focus is on ${await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName)}`);
  });
}

// A new client's field typed, Tab, then at once the masked field Tab entered
// clicked (tapped) and typed, as a person does: the Tab's answer is held
// until every key is typed, and the page is busy (its clock stands still
// from the click until the answer is in), so the mask's own placing of the
// caret for the click comes after the keys. Every key lands, in order, and
// stays once the answers are in and the field is left.
// (Leaving the postal code asks a service this server has none of: last.)
const MASKED_AFTER_TAB = [
  [['edDTCADASTRO', '01122026', '01/12/2026'], ['edDTANIVERSARIO', '14021990', '14/02/1990']],
  [['edEMAIL', 'ana@example.com', 'ana@example.com'], ['edPhone', '11987654321', '(11)98765-4321']],
  [['edRAZSOC', 'ANA LTDA', 'ANA LTDA'], ['edCep', '01310100', '01.310-100']],
];
for (const viewport of [DESKTOP, PHONE]) {
  test(`pt_BR ${viewport.width}: masked fields clicked and typed at once after Tab keep every key`, async (t) => {
    const page = await watchedMainScreen(product, t,
      { contextOptions: { viewport, hasTouch: viewport === PHONE, isMobile: viewport === PHONE } });
    const how = viewport === PHONE ? 'tap' : 'click';
    await openMenuEntry(page, 'Clientes');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    await answered(page, async () => clickAsPerson(page, await control(page, 'labNew'), { how }));
    await page.clock.install();
    for (const [[first, firstKeys, firstShown], [masked, keys, shown]] of MASKED_AFTER_TAB) {
      const before = await input(page, first);
      await clickAsPerson(page, before, { how });
      await page.keyboard.press('Control+A');
      await page.keyboard.type(firstKeys);
      await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      await page.route('**/ov/event', async (route) => {
        await held;
        await route.continue();
      });
      await page.keyboard.press('Tab');
      const field = await input(page, masked);
      await page.waitForFunction((s) => document.activeElement === document.querySelector(s), field,
        { timeout: WAIT_MS });
      await page.clock.pauseAt(Date.now() + 1000);
      await clickAsPerson(page, field, { how });
      await page.keyboard.type(keys);
      assert.equal(await page.inputValue(field), shown, `${masked} while typed`);
      release();
      await page.unrouteAll({ behavior: 'wait' });
      await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
      await page.clock.resume();
      assert.equal(await page.inputValue(field), shown, `${masked} once the answers are in`);
      await answered(page, () => page.keyboard.press('Tab'));
      assert.equal(await page.inputValue(field), shown, `${masked} left`);
      assert.equal(await page.inputValue(before), firstShown, `${first} left`);
    }
  });
}

// An answer that sets the text of the masked field a person is half-way
// through typing (its text is held back until the mask is filled in): the
// answer to his first keys' post comes with the field's text as the server
// had it before he typed. What he typed stays, the rest follows, and
// leaving the field hands the server the whole of it.
test('pt_BR 1366: an answer setting a half-typed masked field\'s text leaves the typing', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: DESKTOP } });
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await press(page, 'labNew');
  const phone = await input(page, 'edPhone');
  const phoneId = await page.evaluate((s) => window[s.slice(1, -'_id-inputEl'.length)].id, phone);
  await clickAsPerson(page, phone);
  await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
  let carried;
  const textCarried = new Promise((resolve) => { carried = resolve; });
  await page.route('**/ov/event', async (route) => {
    const response = await route.fetch();
    const [first, ...rest] = (await response.text()).split('\n');
    const batch = JSON.parse(first);
    batch.update = [...(batch.update ?? []), { id: phoneId, props: { text: '' } }];
    await route.fulfill({ response, body: [JSON.stringify(batch), ...rest].join('\n') });
    carried();
  }, { times: 1 });
  await page.keyboard.type('1198');
  await textCarried;
  await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
  await page.unrouteAll({ behavior: 'wait' });
  assert.equal(await page.inputValue(phone), '(11)98___-____');
  await page.keyboard.type('7654321');
  assert.equal(await page.inputValue(phone), '(11)98765-4321');
  await answered(page, () => page.keyboard.press('Tab'));
  assert.equal(await page.inputValue(phone), '(11)98765-4321');
});
