// The keyboard after a Save the validation refuses with several alerts in a
// row, each replacing the one before, over the embedded Firebird: the last
// alert closed by Enter gives the focus to the field it names as it starts
// fading out, Tab and Shift+Tab move between the fields again, and the
// window holds no more capture key listeners than before.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import {
  WAIT_MS, answered, enterMainScreen, focusedName, openMenuEntry,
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

// (Shift+Tab while the alert fades is tried where the field it names is a
// plain edit: leaving an empty lookup's edit opens its search.)
const SCREENS = [
  { caption: 'Clientes', field: 'edNOME', refocused: 'edSITE', alerts: 5, newButton: 'labNew', saveButton: 'labSave', onward: true },
  { caption: 'Empresas', field: 'edDESCRICAO', refocused: 'edLkpCIDADES', alerts: 3, newButton: 'btnNewReg', saveButton: 'btnSaveReg' },
];
for (const { caption, field, refocused, alerts, newButton, saveButton, onward } of SCREENS) {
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
    // Enter closes it: as it starts fading out the focus is in the field
    // it names already, having been nowhere else, however long the fading
    // and the answer take; its keys go with it, so Shift+Tab meanwhile
    // walks the screen, not the fading alert's buttons, and the alert's
    // answer leaves the focus where the person took it.
    await page.locator('.swal2-container .swal2-confirm').waitFor({ state: 'visible', timeout: WAIT_MS });
    await page.evaluate(() => {
      window.__ovFocusedSince = [];
      document.addEventListener('focusin', (e) => window.__ovFocusedSince.push(e.target.closest('.ov-ctl, .swal2-container')?.id));
    });
    await answered(page, () => page.keyboard.press('Enter'));
    assert.equal(await focusedName(page), refocused);
    let walkedTo = refocused;
    if (onward) {
      await answered(page, () => page.keyboard.press('Shift+Tab'));
      walkedTo = await focusedName(page);
      assert.ok(walkedTo && walkedTo !== refocused, `Shift+Tab walks the screen (${walkedTo})`);
    }
    await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
    await page.waitForFunction(() => !window.ov.posting && !window.ov.focusPending, null, { timeout: WAIT_MS });
    assert.equal(await focusedName(page), walkedTo, 'the alert\'s answer leaves the focus where it is');
    const stops = await page.evaluate(() => window.__ovFocusedSince);
    assert.equal(stops.length, onward ? 2 : 1, `focused on the way: ${stops}`);
    assert.equal(await captureKeyListeners(page), before, 'no listener of a replaced alert is left');

    await clickAsPerson(page, (await control(page, field)) + '-inputEl');
    await page.keyboard.press('Tab');
    const next = await focusedName(page);
    assert.notEqual(next, field, 'Tab leaves the field');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusedName(page), field, 'Shift+Tab comes back');
  });
}
