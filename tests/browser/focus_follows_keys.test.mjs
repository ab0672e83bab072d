// Where the focus goes after a press, over the embedded Firebird: a press
// made by keys moves it on to where the next keys work (the menu's tree, a
// new record's first field, the screen a menu entry opens), one made by the
// mouse leaves it where it was; Escape closes the side menu back to its
// button; after the log-in the main screen's first stop holds it.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import {
  WAIT_MS, answered, click, enterInLanguage, focusComes, focusedName as focused, menuPath, openMenuEntry,
  productOverFixtures, revealEntry,
  requiredControl as control, watchedMainScreen,
} from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const product = productOverFixtures('firebird');

// Every answer in and every focus it asked for given (or declined).
const settled = (page) => page.waitForFunction(() => !window.ov.posting && !window.ov.focusPending, null,
  { timeout: WAIT_MS });

// Presses `key` until control `name` holds the focus.
async function keyTo(page, key, name) {
  for (let i = 0; i < 60 && await focused(page) !== name; i++) {
    await page.keyboard.press(key);
    await settled(page);
  }
  assert.equal(await focused(page), name);
}

const menuShown = (page, shown) => page.waitForFunction((s) =>
  (window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 0) === s, shown, { timeout: WAIT_MS });

// The focused element is a field of the record page: what a person types in.
const inRecordField = (page) => page.evaluate(() => {
  const at = document.activeElement;
  return /^(INPUT|TEXTAREA|SELECT)$/.test(at.tagName) || at.classList.contains('ov-combo-html-field')
    ? at.closest('.ov-ctl').id : null;
});

for (const [language, locale] of [['pt_BR', 'pt-BR'], ['en_US', 'en-US']]) test(`in ${language} the menu button and New pressed by the mouse leave the focus; pressed by keys they move it; Escape closes the menu`, async (t) => {
  const page = await enterInLanguage(product.browsers, t, product.server, language, locale);
  await settled(page);
  assert.notEqual(await focused(page), null, 'after the log-in the main screen\'s first stop has the focus');

  // The mouse: the docked menu hidden and shown again, the focus stays on
  // the button the press gave it to.
  await answered(page, () => click(page, 'btnMenu'));
  await menuShown(page, false);
  await answered(page, () => click(page, 'btnMenu'));
  await menuShown(page, true);
  await settled(page);
  assert.equal(await focused(page), 'btnMenu');
  // The keys: the menu shown again takes the focus into its tree; Escape
  // there closes it and gives the focus back to the button.
  await answered(page, () => page.keyboard.press('Enter'));
  await menuShown(page, false);
  await answered(page, () => page.keyboard.press('Enter'));
  await focusComes(page, 'UniTreeMainMenu');
  await answered(page, () => page.keyboard.press('Escape'));
  await menuShown(page, false);
  await focusComes(page, 'btnMenu');
  await answered(page, () => page.keyboard.press('Enter'));
  await menuShown(page, true);

  await openMenuEntry(page, 'Clientes');
  await answered(page, async () => clickAsPerson(page, await control(page, 'labNew')));
  await settled(page);
  assert.equal(await inRecordField(page), null, 'New pressed by the mouse moves no focus into the record');
  await answered(page, async () => clickAsPerson(page, await control(page, 'labCancel')));
  await keyTo(page, 'Shift+Tab', 'labNew');
  await answered(page, () => page.keyboard.press('Enter'));
  await settled(page);
  assert.notEqual(await inRecordField(page), null, 'New pressed by keys leaves the focus in the record\'s first field');
});

const RECORD_SCREENS = ['Clientes', 'Empresas', 'Compras', 'Movimento de Caixa', 'Produtos', 'Usuários'];
test('New pressed by keys leaves the focus in the record\'s first field on every record screen', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  const missed = [];
  for (const screen of RECORD_SCREENS) {
    await openMenuEntry(page, screen);
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    // The screen's New, the title bar's or the button column's.
    for (let i = 0; i < 60 && !/^(labNew|btnNewReg)$/.test(await focused(page)); i++) {
      await page.keyboard.press('Tab');
      await settled(page);
    }
    await answered(page, () => page.keyboard.press('Enter'));
    await settled(page);
    if (!await inRecordField(page)) missed.push(`${screen}: ${await focused(page)}`);
    // The record's Cancel shown, the title bar's or the button column's.
    const cancel = await page.evaluate(() => {
      const shown = [...window.MainForm.pgGeneral.el.querySelectorAll('.ov-ctl')].find((el) =>
        /^(labCancel|btnCancelReg)$/.test(window[el.id.replace(/_id$/, '')]?.name) && el.checkVisibility() &&
        el.getBoundingClientRect().width > 0);
      return '#' + shown.id;
    });
    await answered(page, () => clickAsPerson(page, cancel));
  }
  assert.deepEqual(missed, []);
});

// A screen with no quick search, opened by keys, takes the focus in its
// list, not on its title bar's exit (where Enter would close it).
test('Usuários and Recibos opened by keys take the focus in their list', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  for (const caption of ['Usuários', 'Recibos']) {
    const leaf = await revealEntry(page, caption);
    await page.locator(`.ov-tree-row[data-node="${leaf}"]`).focus();
    await answered(page, () => page.keyboard.press('Enter'));
    await settled(page);
    assert.equal(await focused(page), 'dbgSearchCRUD', caption);
  }
});

// A phone's side menu covers the screen: a menu entry chosen by keys closes
// it and the focus goes into the screen, whether it was shown already or not.
test('at 390x844 the screen a menu entry opens by keys takes the focus, the one shown already too', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true } });
  const inScreen = () => page.evaluate(() => {
    const at = document.activeElement;
    const r = at.getBoundingClientRect();
    return window.MainForm.pgGeneral.el.contains(at) && r.left >= 0 && r.right <= innerWidth;
  });
  for (const round of ['first', 'again']) {
    await keyTo(page, 'Tab', 'btnMenu');
    await answered(page, () => page.keyboard.press('Enter'));
    await focusComes(page, 'UniTreeMainMenu');
    if (round === 'first') {
      await answered(page, () => page.keyboard.press('Escape'));
      await focusComes(page, 'btnMenu');
      await answered(page, () => page.keyboard.press('Enter'));
      await focusComes(page, 'UniTreeMainMenu');
    }
    // Down to Clientes from the top, its groups opened by the Right arrow.
    const row = () => page.evaluate(() => document.activeElement.dataset.node);
    const path = await menuPath(page, 'Clientes');
    await page.keyboard.press('Home');
    for (const [at, node] of path.entries()) {
      for (let i = 0; i < 80 && await row() !== node; i++) await page.keyboard.press('ArrowDown');
      assert.equal(await row(), node);
      const open = await page.evaluate(() => document.activeElement.getAttribute('aria-expanded') === 'true');
      if (at < path.length - 1 && !open) await answered(page, () => page.keyboard.press('ArrowRight'));
    }
    await answered(page, () => page.keyboard.press('Enter'));
    await settled(page);
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    assert.ok(await inScreen(), `${round}: the focus is in the screen (${await focused(page)})`);
  }
});
