// Every record screen's main road as a person walks it, with the mouse and
// the keyboard only, on a desktop (1366 by 768) and on a phone held upright
// (390 by 844): one log-in per size, each screen opened from the main
// screen's menu; the quick search by its magnifier and by Enter (on a phone,
// the filter panel's), opening a found row, editing and saving it, a new
// record cancelled, and a new record saved and then deleted.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import {
  WAIT_MS, answered, click, messageShown, openMenuEntry, productOverFixtures, watchedMainScreen,
} from './lib/main_screen.mjs';

const product = productOverFixtures('sqlite', 'menu_type=3\r\ntabs_max_open=30\r\n');
const DESKTOP = { width: 1366, height: 768 };
const PHONE = { width: 390, height: 844 };

// Menu caption; a text the quick search finds; the edit that the edit step
// changes, with its new text; the edits a new record needs, with the text
// that the list then shows (`listed`); `relist` is searched after the edit
// when the changed field is not one the search looks in.
const SCREENS = [
  { caption: 'Estados', find: 'TO', edit: ['edDescription', 'TO EDITADO'], fresh: { edDescription: 'ZZ' }, listed: 'ZZ' },
  { caption: 'Cidades', find: 'RECIFE', edit: ['edDESCRICAO', 'RECIFE EDITADA'], fresh: { edDESCRICAO: 'CIDADE NOVA' } },
  { caption: 'Feriados', find: 'TIRADENTES', edit: ['edDESCRICAO', 'TIRADENTES EDITADO'], fresh: { edDESCRICAO: 'FERIADO NOVO' } },
  { caption: 'Tabela alfanumérica', find: 'ITEM ALFANUMÉRICO B', edit: ['edDESCRICAO', 'ITEM B EDITADO'],
    fresh: { edDESCRICAO: 'ITEM NOVO' } },
];

// The screen in the main screen's active tab.
const ACTIVE_SCREEN = `(() => {
  const sheet = [...window.MainForm.pgGeneral.el.querySelectorAll('.ov-tab-sheet, .ov-TabSheet')]
    .find((s) => s.offsetParent !== null);
  return sheet || window.MainForm.pgGeneral.el;
})()`;

// The selector of the control named `name` on the active screen.
async function control(page, name) {
  const found = await page.evaluate(([n, active]) => {
    const within = eval(active); // eslint-disable-line no-eval
    for (const key of Object.keys(window)) {
      try {
        const c = window[key];
        if (c?.config?.name === n && c.el && within.contains(c.el)) return `#${c.config.jsName}_id`;
      } catch {
        // a frame of another origin
      }
    }
    return null;
  }, [name, ACTIVE_SCREEN]);
  assert.ok(found, `no control ${name} on the screen`);
  return found;
}

// Whether a click at the centre of `selector` reaches it (shown, not covered).
const reachable = (page, selector) => page.evaluate((s) => {
  const el = document.querySelector(s);
  if (!el || !el.offsetParent) return false;
  const box = el.getBoundingClientRect();
  if (box.width < 4 || box.height < 4) return false;
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return !!hit && el.contains(hit);
}, selector);

const stateText = async (page) => page.locator(await control(page, 'labState')).textContent();

// The rows the active screen's grid shows.
const gridRows = (page) => page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row');
const rowTexts = (page) => gridRows(page).allTextContents();

// Whether the title or the button bar offers `role` on the screen as it is.
async function canPress(page, role) {
  for (const name of [`lab${role}`, `btn${role}Reg`]) {
    const selector = await control(page, name).catch(() => null);
    if (selector && await reachable(page, selector)) return true;
  }
  return false;
}

// Presses the control that does `role` (New, Edit, Delete, Save, Cancel) in
// this layout: the title's icon, the button bar's button, or the button in
// the selected grid row.
async function press(page, role) {
  const names = [`lab${role}`, `btn${role}Reg`];
  for (const name of names) {
    const selector = await control(page, name).catch(() => null);
    if (selector && await reachable(page, selector)) {
      await answered(page, () => page.click(selector));
      return;
    }
  }
  const inRow = page.locator(`.ov-DBGrid:visible tr.ov-dbgrid-row[aria-selected="true"] button[name^="ov-actbtn-btn${role}Reg"]`);
  assert.ok(await inRow.count() > 0, `nothing to press for ${role}`);
  await answered(page, () => inRow.first().click());
}

// Types `text` into the edit named `name` as a person does.
async function type(page, name, text) {
  const input = (await control(page, name)) + '-inputEl';
  await page.click(input);
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(text);
}

// Every row the grid shows contains `text`, and it shows some, each wide
// enough to be tapped.
async function listsOnly(page, text, what) {
  await page.waitForFunction((t) => {
    const rows = [...document.querySelectorAll('.ov-DBGrid tr.ov-dbgrid-row')].filter((r) => r.offsetParent);
    return rows.length > 0 && rows.every((r) => r.textContent.toUpperCase().includes(t));
  }, text.toUpperCase(), { timeout: WAIT_MS }).catch(async () => {
    assert.fail(`${what}: the list shows ${JSON.stringify(await rowTexts(page))}`);
  });
  const width = await gridRows(page).first().evaluate((r) => r.getBoundingClientRect().width);
  assert.ok(width > 200, `${what}: the found rows are ${width} px wide`);
}

// Searches `text`: with the title's quick search where the screen shows it,
// else in the filter panel that the magnifier opens; `how` is "click" (the
// magnifier beside the edit) or "Enter".
async function search(page, text, how) {
  const quick = await control(page, 'edQuickSearch');
  if (await reachable(page, quick + '-inputEl').catch(() => false) || await reachable(page, quick)) {
    await type(page, 'edQuickSearch', text);
    if (how === 'Enter') await answered(page, () => page.keyboard.press('Enter'));
    else await answered(page, async () => page.click(await control(page, 'btnQuickSearch')));
    return;
  }
  const content = await control(page, 'edSearchCRUD1');
  const panel = await control(page, 'paSearchFilters');
  if (!await reachable(page, content + '-inputEl')) {
    await answered(page, async () => page.click(await control(page, 'btnSearch')));
    // The panel slides in over the grid.
    await page.waitForFunction((s) => {
      const el = document.querySelector(s);
      const box = el.getBoundingClientRect();
      const parent = el.parentElement.getBoundingClientRect();
      return box.width > 0 && Math.abs(box.left - parent.left) < 2 && !window.gsap?.isTweening(el);
    }, panel, { timeout: WAIT_MS });
  }
  await type(page, 'edSearchCRUD1', text);
  if (how === 'Enter') await answered(page, () => page.keyboard.press('Enter'));
  else await answered(page, async () => page.click(await control(page, 'btnSearchCRUD')));
}

async function waitState(page, pattern, what) {
  const label = await control(page, 'labState');
  await page.waitForFunction(([s, p]) => new RegExp(p, 'i').test(document.querySelector(s)?.textContent ?? ''),
    [label, pattern.source], { timeout: WAIT_MS }).catch(async () => {
    assert.fail(`${what}: the state reads ${JSON.stringify(await stateText(page))}`);
  });
}

// The value the edit named `name` shows.
const shown = async (page, name) => page.inputValue((await control(page, name)) + '-inputEl');

// Saves; a refusal (a message) fails with its text.
async function save(page, what) {
  await press(page, 'Save');
  const refused = await page.evaluate(() => !!(window.frmMessage && window.frmMessage.config.shown) ||
    !!document.querySelector('.swal2-popup.swal2-show'));
  assert.ok(!refused, `${what}: the save was refused: ` + await page.evaluate(() =>
    window.frmMessage?.memoMensagem?.el.textContent ?? document.querySelector('.swal2-html-container')?.textContent));
}

async function walk(page, screen, size) {
  const what = `${screen.caption} (${size})`;
  await openMenuEntry(page, screen.caption);
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });

  await search(page, screen.find, 'click');
  await listsOnly(page, screen.find, `${what}, searched by the magnifier`);
  await search(page, screen.find, 'Enter');
  await listsOnly(page, screen.find, `${what}, searched by Enter`);

  // Open the found row, then edit it.
  const row = gridRows(page).first();
  await answered(page, () => row.locator('td:visible').first().dblclick());
  const [field, changed] = screen.edit;
  await page.locator(await control(page, field)).waitFor({ state: 'visible', timeout: WAIT_MS });
  if (!await canPress(page, 'Edit')) {
    // The grid's rows carry Edit: back to the list, and the row's button.
    await search(page, screen.find, 'click');
    await answered(page, () => gridRows(page).first().locator('td:visible').first().click());
  }
  await press(page, 'Edit');
  await waitState(page, /edi/, `${what}, edit`);
  await type(page, field, changed);
  await save(page, `${what}, edit`);
  await waitState(page, /pesquisa|regist|brows/, `${what}, saved`);
  await search(page, screen.relist ?? changed, 'Enter');
  await listsOnly(page, screen.relist ?? changed, `${what}, the edited row`);

  // A new record, cancelled.
  await press(page, 'New');
  await waitState(page, /cadastro|inser/, `${what}, new`);
  await press(page, 'Cancel');
  await waitState(page, /pesquisa|regist|brows/, `${what}, cancelled`);

  // A new record, saved, found and deleted.
  if (!screen.fresh) return;
  await press(page, 'New');
  await waitState(page, /cadastro|inser/, `${what}, new`);
  for (const [name, text] of Object.entries(screen.fresh)) await type(page, name, text);
  await save(page, `${what}, new`);
  const listed = screen.listed ?? Object.values(screen.fresh)[0];
  await search(page, listed, 'click');
  await listsOnly(page, listed, `${what}, the new row`);
  await answered(page, () => gridRows(page).first().locator('td:visible').first().click());
  await press(page, 'Delete');
  await messageShown(page);
  await click(page, 'btnOk', 'frmMessage');
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
  // A success alert may follow.
  if (await page.locator('.swal2-popup.swal2-show').count()) await page.click('.swal2-confirm');
  await page.waitForFunction((t) => ![...document.querySelectorAll('.ov-DBGrid tr.ov-dbgrid-row')]
    .some((r) => r.offsetParent && r.textContent.includes(t)), listed, { timeout: WAIT_MS });
}

for (const [size, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
  test(`every record screen's main road on a ${size}`, { timeout: 900_000 }, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: { viewport } });
    for (const screen of SCREENS) await walk(page, screen, size);
  });
}
