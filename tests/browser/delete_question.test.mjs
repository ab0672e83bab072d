// The question a record screen asks before it deletes, answered from the
// keyboard alone on the product over its default embedded database, in both
// languages: the focus starts on No, Tab and Shift+Tab go between its two
// buttons only, Enter presses the focused one and Escape answers no. The
// list, searched again, shows what the database then holds.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import {
  WAIT_MS, answered, enterInLanguage, messageShown, openMenuEntry, productOverFixtures, screenControl, settle,
  watchedMainScreen,
} from './lib/main_screen.mjs';

const product = productOverFixtures('firebird');

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};

// The shown control that deletes: the title's icon or the button bar's button.
async function deleteControl(page) {
  for (const name of ['labDelete', 'btnDeleteReg']) {
    const found = await screenControl(page, name);
    if (found && await page.locator(found).isVisible()) return found;
  }
  return assert.fail('nothing shown deletes');
}

// The rows the quick search lists for `name`.
async function listed(page, name) {
  await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', name);
  await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
  const grid = await control(page, 'dbgSearchCRUD');
  return page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: name });
}

// The caption of the message form's button that has the focus, once one has it.
const focusedButton = (page) => page.waitForFunction(() => {
  const f = window.frmMessage;
  const on = f && [f.btnOk, f.btnNo].find((b) => b.el === document.activeElement);
  return on && on.el.textContent.trim();
}, null, { timeout: WAIT_MS }).then((h) => h.jsonValue());

// Finds `client`, selects its row and asks to delete it; gives the caption
// the focus starts on.
async function askToDelete(page, client) {
  const rows = await listed(page, client);
  assert.equal(await rows.count(), 1, `${client} is listed`);
  await answered(page, () => clickAsPerson(page, rows.first().locator('td:visible').first()));
  await answered(page, async () => clickAsPerson(page, await deleteControl(page)));
  await messageShown(page);
  return focusedButton(page);
}

// Answers the open question by `keys`; resolves once it is gone and every
// answer (and alert) it brought is in.
async function answer(page, keys) {
  await answered(page, async () => {
    for (const key of keys) await page.keyboard.press(key);
  });
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
  await settle(page, (button) => button.press('Enter'));
}

const LANGUAGES = [
  { language: 'pt_BR', locale: 'pt-BR', no: 'Não', yes: 'Sim', question: 'Confirma exclusão do Registro?' },
  { language: 'en_US', locale: 'en-US', no: 'No', yes: 'Yes', question: 'Confirm Deletion of Current Record ?' },
];

for (const { language, locale, no, yes, question } of LANGUAGES) {
  test(`${language}: the delete question answered by keys; Enter on the first focus or Escape keeps the client`,
    { timeout: 180_000 }, async (t) => {
      const page = language === 'pt_BR' ? await watchedMainScreen(product, t)
        : await enterInLanguage(product.browsers, t, product.server, language, locale);
      await openMenuEntry(page, 'Clientes');
      await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
      // Each language deletes a client of its own from the one database.
      const client = language === 'pt_BR' ? 'PADARIA EXEMPLO' : 'LOCADORA MODELO ZETA';

      for (const keys of [['Enter'], ['Escape'], ['Tab', 'Escape'], ['Tab', 'Tab', 'Enter']]) {
        assert.equal(await askToDelete(page, client), no, `${keys}: the focus starts on ${no}`);
        assert.equal(await page.evaluate(() => window.frmMessage.memoMensagem.el.querySelector('.centerTxt').textContent), question);
        await answer(page, keys);
        assert.equal(await (await listed(page, client)).count(), 1, `${keys}: ${client} kept`);
      }

      assert.equal(await askToDelete(page, client), no);
      await page.keyboard.press('Tab');
      assert.equal(await focusedButton(page), yes);
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedButton(page), no);
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedButton(page), yes, 'Shift+Tab goes round within the question');
      await answer(page, ['Enter']);
      assert.equal(await (await listed(page, client)).count(), 0, `${client} deleted`);
    });
}
