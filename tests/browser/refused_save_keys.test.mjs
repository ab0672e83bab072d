// The keyboard after a Save the validation refuses with several alerts in a
// row, each replacing the one before, over the embedded Firebird: once the
// last alert is closed by Enter, Tab and Shift+Tab move between the fields
// again, and the window holds no more capture key listeners than before.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import {
  WAIT_MS, answered, closeAlert, enterMainScreen, focusComes, focusedName, openMenuEntry,
  requiredControl as control,
} from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { productWithPostalCodeStub } from './lib/postal_code_stub.mjs';

const product = productWithPostalCodeStub('firebird');

// The window's keydown listeners in the capture phase, as the browser's
// debugging protocol lists them.
async function captureKeyListeners(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'window' });
    const { listeners } = await cdp.send('DOMDebugger.getEventListeners', { objectId: result.objectId });
    return listeners.filter((l) => l.type === 'keydown' && l.useCapture).length;
  } finally {
    await cdp.detach();
  }
}

const SCREENS = [
  { caption: 'Clientes', field: 'edNOME', refocused: 'edSITE', alerts: 5, newButton: 'labNew', saveButton: 'labSave' },
  { caption: 'Empresas', field: 'edDESCRICAO', refocused: 'edLkpCIDADES', alerts: 3, newButton: 'btnNewReg', saveButton: 'btnSaveReg' },
];
for (const { caption, field, refocused, alerts, newButton, saveButton } of SCREENS) {
  test(`${caption}: after an empty record is refused with ${alerts} alerts, Tab moves between the fields`, async (t) => {
    const page = await enterMainScreen(product.browsers, t, product.server,
      { contextOptions: { viewport: { width: 1366, height: 768 } } });
    t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
    await openMenuEntry(page, caption);
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    await answered(page, async () => clickAsPerson(page, await control(page, newButton)));
    const before = await captureKeyListeners(page);

    // Every alert of the refusal replaces the one before: the person sees
    // the last and closes it by Enter.
    let opened = 0;
    await page.exposeFunction('alertOpened', () => { opened += 1; });
    await page.evaluate(() => window.Swal.on('didOpen', () => window.alertOpened()));
    await answered(page, async () => clickAsPerson(page, await control(page, saveButton)));
    await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
    assert.equal(opened, alerts, 'one alert for each refused field');
    await closeAlert(page, () => page.keyboard.press('Enter'));
    assert.equal(await captureKeyListeners(page), before, 'no listener of a replaced alert is left');
    // The focus goes to the field the last alert names, as it did.
    await focusComes(page, refocused);

    await clickAsPerson(page, (await control(page, field)) + '-inputEl');
    await page.keyboard.press('Tab');
    const next = await focusedName(page);
    assert.notEqual(next, field, 'Tab leaves the field');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusedName(page), field, 'Shift+Tab comes back');
  });
}
