// The modal lookup form on the product's companies screen over the seeded
// embedded database, as a person sees it open: it comes in at the top of the
// screen and slides down to the centre, and after "Limpar" has slid it out
// of sight, choosing nothing, the next search brings it back to the centre.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { WAIT_MS, answered, openRecordScreen, productOverFixtures, screenControl, watchedMainScreen } from './lib/main_screen.mjs';

const product = productOverFixtures('firebird');

// Clicks the city search button and gives the form's tops as drawn, frame
// by frame, from the click until it has been still at its place for a while.
async function openCitySearch(page) {
  const button = await screenControl(page, 'btnLkpcidades');
  await page.evaluate(() => {
    window.__tops = [];
    const sample = () => {
      const form = window.frmLookUp;
      if (form?.config.shown && !form.el.classList.contains('ov-unshown'))
        window.__tops.push(Math.round(form.el.getBoundingClientRect().top));
      window.__sampling = requestAnimationFrame(sample);
    };
    sample();
  });
  await answered(page, () => clickAsPerson(page, button));
  await page.waitForFunction(() => window.frmLookUp?.config.shown &&
    window.frmLookUp.dbgSearchCRUDLookUp.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, null, { timeout: WAIT_MS });
  // Still for 20 frames: the slide is over.
  await page.waitForFunction(() => {
    const t = window.__tops;
    return t.length > 20 && t.slice(-20).every((top) => top === t[t.length - 1]);
  }, null, { timeout: WAIT_MS });
  return page.evaluate(() => {
    cancelAnimationFrame(window.__sampling);
    const height = window.frmLookUp.el.getBoundingClientRect().height;
    return { tops: window.__tops, centre: Math.round((window.innerHeight - height) / 2) };
  });
}

test('the modal lookup form slides down from the top to the centre, also after Limpar', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  await openRecordScreen(page, 'Empresas', 'EMPRESA EXEMPLO');
  const grid = await screenControl(page, 'dbgSearchCRUD');
  await answered(page, () =>
    clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'EMPRESA EXEMPLO' }).first()));
  await answered(page, async () => clickAsPerson(page, await screenControl(page, 'btnEditReg')));

  // The company's city, as its name and code edits show it.
  const city = async () => {
    const shown = [];
    for (const name of ['edLkpCIDADES', 'edlkpcidades_CodID'])
      shown.push(await page.inputValue((await screenControl(page, name)) + '-inputEl'));
    return shown;
  };
  await page.waitForFunction((sel) => document.querySelector(sel)?.value === 'SÃO PAULO',
    (await screenControl(page, 'edLkpCIDADES')) + '-inputEl', { timeout: WAIT_MS });
  const stored = await city();
  assert.deepEqual(stored, ['SÃO PAULO', '1']);

  const first = await openCitySearch(page);
  assert.ok(first.tops[0] < first.centre / 2, `starts near the top: ${first.tops.slice(0, 5)}`);
  assert.ok(Math.abs(first.tops.at(-1) - first.centre) <= 8, `ends centred: ${first.tops.at(-1)} / ${first.centre}`);

  // "Limpar" slides it up out of sight and closes it, choosing nothing.
  const clear = await page.evaluate(() => '#' + window.frmLookUp.btnLkpClear.config.jsName + '_id');
  await answered(page, () => clickAsPerson(page, clear));
  await page.waitForFunction(() => !window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
  assert.deepEqual(await city(), stored, 'Limpar wrote nothing');

  const again = await openCitySearch(page);
  assert.ok(again.tops[0] < again.centre / 2, `starts near the top again: ${again.tops.slice(0, 5)}`);
  assert.ok(Math.abs(again.tops.at(-1) - again.centre) <= 8, `centred again: ${again.tops.at(-1)} / ${again.centre}`);
});
