// Every record screen's main road as a person walks it, with the mouse and
// the keyboard only, on a desktop (1366 by 768) and on a phone held upright
// (390 by 844): one log-in per size, each screen opened from the main
// screen's menu; the search by its magnifier and by Enter (the title's quick
// search where the screen shows one, else the filter panel's), opening a
// found row (on a phone too, once the filter panel gave the list its room
// back), editing and saving it, a new record cancelled, and a new record
// saved, found and deleted. The desktop walks it over the default embedded
// Firebird too, whose parameters take the width of the column they meet: no
// search may end in an error there. Each road is a test file of its own
// (record_roads_*.test.mjs), with its own server: one road takes minutes on
// a busy machine, and the files run side by side.
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from './timed-test.mjs';
import {
  WAIT_MS, answered, messageShown, openMenuEntry, productOverFixtures, selector, settle, watchedMainScreen,
} from './main_screen.mjs';
import { clickAsPerson } from './pointer.mjs';

const LAYOUT = 'menu_type=3\r\ntabs_max_open=30\r\n';
const DESKTOP = { viewport: { width: 1366, height: 768 } };
const PHONE = {
  viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
  userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
    '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1',
};

// Menu caption; a text the quick search finds (`shows`: the text the found
// rows show, when not that); the edit that the edit step changes, with its
// new text (none: the record is saved as it is); the edits a new record
// needs, with the text that the list then shows (`listed`); `relist` is
// searched after the edit when the changed field is not one the list shows.
// An edited row still holds what `find` searches.
// A screen without `fresh` is left at the new record cancelled: its new
// records need look-ups chosen (the company's and the client's city, the
// purchase's supplier), which their own tests walk.
const SCREENS = [
  { caption: 'Estados', find: 'TO', edit: ['edDescription', 'TO EDITADO'], fresh: { edDescription: 'ZZ' }, listed: 'ZZ' },
  { caption: 'Cidades', find: 'RECIFE', edit: ['edDESCRICAO', 'RECIFE EDITADA'], fresh: { edDESCRICAO: 'CIDADE NOVA' } },
  { caption: 'Feriados', find: 'TIRADENTES', edit: ['edDESCRICAO', 'TIRADENTES EDITADO'], fresh: { edDESCRICAO: 'FERIADO NOVO' } },
  { caption: 'Tabela alfanumérica', find: 'ITEM ALFANUMÉRICO B', edit: ['edDESCRICAO', 'ITEM ALFANUMÉRICO B EDITADO'],
    fresh: { edDESCRICAO: 'ITEM NOVO' } },
  { caption: 'Exemplo PK Composta', find: 'SEGUNDA', edit: ['edDESCRIPTION', 'ITEM COMPOSTO 1 - SEGUNDA EDITADA'],
    fresh: { edID: '9', edITEMDATE: '01/02/2026', edDESCRIPTION: 'ITEM COMPOSTO NOVO' } },
  { caption: 'Empresas', find: 'EMPRESA EXEMPLO', edit: ['edBAIRRO', 'BAIRRO EDITADO'], relist: 'EMPRESA EXEMPLO' },
  { caption: 'Funcionários', find: 'BRUNO', edit: ['edNOME', 'BRUNO EDITADO'], fresh: { edNOME: 'FUNCIONÁRIO NOVO' } },
  { caption: 'Clientes', find: 'OFICINA MODELO BETA', edit: ['edNOME', 'OFICINA MODELO BETA EDITADA'] },
  { caption: 'Fornecedores', find: 'MODELO BETA', edit: ['edNOME', 'FORNECEDOR MODELO BETA EDITADO'],
    fresh: { edNOME: 'FORNECEDOR NOVO' } },
  { caption: 'Grupos', find: 'LUBRIFICANTES', edit: ['edDescription', 'LUBRIFICANTES EDITADO'],
    fresh: { edDescription: 'GRUPO NOVO' } },
  { caption: 'Marcas', find: 'MARCA EXEMPLO C', edit: ['edDescription', 'MARCA EXEMPLO C EDITADA'],
    fresh: { edDescription: 'MARCA NOVA' } },
  { caption: 'Produtos', find: 'BATERIA', edit: ['edDESCRICAO', 'BATERIA 70AH'], fresh: { edDESCRICAO: 'PRODUTO NOVO' } },
  { caption: 'Compras', find: 'MODELO BETA' },
  { caption: 'Movimento de Caixa', find: '2', edit: ['edCAIXA_ID', '333'],
    fresh: { edDATA: '01/02/2026', edCAIXA_ID: '777', edSALDO_INI: '55,00' }, listed: '777' },
  { caption: 'Recibos', find: 'MANUTENÇÃO', edit: ['edDESCRICAO', 'REVISÃO EDITADA'],
    fresh: { edRECEBI_DE: 'RECEBIDO NOVO', edVALOR: '10,00', edDESCRICAO: 'RECIBO NOVO' } },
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

// Whether a click at the centre of the element of selector `s` reaches it
// (shown, not covered); run in the page.
function reachableIn(s) {
  const el = document.querySelector(s);
  if (!el || !el.offsetParent) return false;
  const box = el.getBoundingClientRect();
  if (box.width < 4 || box.height < 4) return false;
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return !!hit && el.contains(hit);
}
const reachable = (page, selector) => page.evaluate(reachableIn, selector);

// Whether the element of selector `s` is shown inside the window; run in the
// page. (A tap on it then finds out whether something covers it.)
function shownIn(s) {
  const el = document.querySelector(s);
  if (!el || !el.offsetParent) return false;
  const box = el.getBoundingClientRect();
  return box.width >= 4 && box.height >= 4 && box.right > 0 && box.left < window.innerWidth &&
    box.bottom > 0 && box.top < window.innerHeight;
}

// A tap on a phone, a click elsewhere.
const hit = (page, target) => clickAsPerson(page, target, { how: page.touch ? 'tap' : 'click' });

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
      await answered(page, () => hit(page, selector));
      return;
    }
  }
  const inRow = page.locator(`.ov-DBGrid:visible tr.ov-dbgrid-row[aria-selected="true"] button[name^="ov-actbtn-btn${role}Reg"]`);
  assert.ok(await inRow.count() > 0, `nothing to press for ${role}`);
  await answered(page, () => hit(page, inRow.first()));
}

// Types `text` into the edit named `name` as a person does.
async function type(page, name, text) {
  const input = (await control(page, name)) + '-inputEl';
  await hit(page, input);
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(text);
}

// Every row the grid shows contains `text`, and it shows some; the list has
// its whole room back (the filter panel, once it slid out after the search,
// leaves it no narrower), so its rows can be tapped.
async function listsOnly(page, text, what) {
  await page.waitForFunction((t) => {
    const rows = [...document.querySelectorAll('.ov-DBGrid tr.ov-dbgrid-row')].filter((r) => r.offsetParent);
    if (!rows.length || !rows.every((r) => r.textContent.toUpperCase().includes(t))) return false;
    const grid = rows[0].closest('.ov-DBGrid');
    return grid.getBoundingClientRect().width >= 0.9 * grid.parentElement.getBoundingClientRect().width;
  }, text.toUpperCase(), { timeout: WAIT_MS }).catch(async () => {
    const widths = await gridRows(page).evaluateAll((rows) => rows.map((r) => r.getBoundingClientRect().width));
    assert.fail(`${what}: the list shows ${JSON.stringify(await rowTexts(page))}, ${JSON.stringify(widths)} px wide`);
  });
}

// Searches `text`: with the title's quick search where the screen shows it,
// else in the filter panel that the magnifier opens; `how` is "click" (the
// magnifier beside the edit) or "Enter".
async function search(page, text, how) {
  const quick = (await control(page, 'edQuickSearch')) + '-inputEl';
  const opener = await control(page, 'btnSearch');
  const content = (await control(page, 'edSearchCRUD1')) + '-inputEl';
  const panel = await control(page, 'paSearchFilters');
  // A screen just opened may still be placing its title card, and the
  // filter panel may still be sliding out after the last search: the way
  // in is the one that stays shown (the quick search; a tap then finds out
  // whether something covers it) or reachable (the filter panel's edit, or
  // its magnifier) for a third of a second.
  await page.evaluate(() => { window.roadsWay = null; });
  const way = await page.waitForFunction(([shownCheck, reachCheck, sliding, quickSearch, ...panelWays]) => {
    const shows = eval(shownCheck); // eslint-disable-line no-eval
    const reaches = eval(reachCheck); // eslint-disable-line no-eval
    const now = window.gsap?.isTweening(document.querySelector(sliding)) ? null
      : [quickSearch].find(shows) ?? panelWays.find(reaches) ?? null;
    const seen = window.roadsWay;
    if (!now || seen?.way !== now) {
      window.roadsWay = { way: now, since: performance.now() };
      return null;
    }
    return performance.now() - seen.since > 300 ? now : null;
  }, [`(${shownIn})`, `(${reachableIn})`, panel, quick, content, opener], { timeout: WAIT_MS, polling: 50 })
    .then((h) => h.jsonValue());
  if (way === quick) {
    await type(page, 'edQuickSearch', text);
    if (how === 'Enter') await answered(page, () => page.keyboard.press('Enter'));
    else await answered(page, async () => hit(page, await control(page, 'btnQuickSearch')));
    return;
  }
  if (way === opener) {
    await answered(page, () => hit(page, opener));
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
  else await answered(page, async () => hit(page, await control(page, 'btnSearchCRUD')));
}

// No error came up (a database's refusal shows in the message form or an
// alert); the list is then read.
async function noErrorShown(page, what) {
  const error = await page.evaluate(() => (window.frmMessage?.config.shown && window.frmMessage.memoMensagem?.el.textContent) ||
    document.querySelector('.swal2-popup.swal2-show')?.textContent || '');
  assert.equal(error, '', `${what}: an error came up`);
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
  const label = await control(page, 'labState');
  const refusal = () => (window.frmMessage?.config.shown && window.frmMessage.memoMensagem?.el.textContent) ||
    document.querySelector('.swal2-popup.swal2-show .swal2-html-container')?.textContent;
  await page.waitForFunction(([s, r]) => eval(r)() || // eslint-disable-line no-eval
    !/edi|cadastro|inser/i.test(document.querySelector(s)?.textContent ?? ''), [label, `(${refusal})`],
  { timeout: WAIT_MS });
  const refused = await page.evaluate(refusal);
  assert.ok(!refused, `${what}: the save was refused: ${refused}`);
}

// Opens the first found row: a double click on a desktop; on a phone a tap
// chooses it and its Edit opens it.
async function openFirstRow(page) {
  const cell = gridRows(page).first().locator('td:visible').first();
  await answered(page, () => clickAsPerson(page, cell, { how: page.touch ? 'tap' : 'dblclick' }));
}

async function walk(page, screen, size) {
  const what = `${screen.caption} (${size})`;
  const shows = screen.shows ?? screen.find;
  await openMenuEntry(page, screen.caption);
  // Its tab is the one shown (the controls are looked up in it).
  await page.waitForFunction(([caption, active]) => {
    const tab = window.MainForm.pgGeneral.el.querySelector(':scope > .ov-tabbar > .ov-tab.ov-tab-active');
    const sheet = eval(active); // eslint-disable-line no-eval
    return tab?.textContent.replace('\u00d7', '').trim().toLowerCase() === caption.toLowerCase() &&
      sheet !== window.MainForm.pgGeneral.el && !!sheet.querySelector('.ov-DBGrid');
  }, [screen.caption, ACTIVE_SCREEN], { timeout: WAIT_MS });

  await search(page, screen.find, 'click');
  await noErrorShown(page, `${what}, searched by the magnifier`);
  await listsOnly(page, shows, `${what}, searched by the magnifier`);
  await search(page, screen.find, 'Enter');
  await noErrorShown(page, `${what}, searched by Enter`);
  await listsOnly(page, shows, `${what}, searched by Enter`);

  // Open the found row, then edit it.
  await openFirstRow(page);
  if (!await canPress(page, 'Edit')) {
    // The grid's rows carry Edit: back to the list, and the row's button.
    await search(page, screen.find, 'click');
    await answered(page, () => hit(page, gridRows(page).first().locator('td:visible').first()));
  }
  await press(page, 'Edit');
  await waitState(page, /edi/, `${what}, edit`);
  // Buttons with an icon and a caption (Salva, Cancela) keep both on one line.
  const wrapped = await page.evaluate(() => [...document.querySelectorAll('.ov-button > span > i + span')]
    .filter((caption) => {
      if (!caption.offsetParent || !caption.textContent.trim()) return false;
      const middle = (el) => { const box = el.getBoundingClientRect(); return box.top + box.height / 2; };
      return Math.abs(middle(caption) - middle(caption.previousElementSibling)) > 6;
    }).map((caption) => caption.textContent));
  assert.deepEqual(wrapped, [], `${what}: captions below their icons`);
  const [field, changed] = screen.edit ?? [];
  if (field) {
    await page.locator(await control(page, field)).waitFor({ state: 'visible', timeout: WAIT_MS });
    await type(page, field, changed);
  }
  await save(page, `${what}, edit`);
  await waitState(page, /pesquisa|regist|brows|reg\(s\)/, `${what}, saved`);
  if (field) {
    await search(page, screen.relist ?? changed, 'Enter');
    await listsOnly(page, screen.relist ?? changed, `${what}, the edited row`);
  }

  // A new record, cancelled.
  await press(page, 'New');
  await waitState(page, /cadastro|inser/, `${what}, new`);
  await press(page, 'Cancel');
  await waitState(page, /pesquisa|regist|brows|reg\(s\)/, `${what}, cancelled`);

  // A new record, saved, found and deleted.
  if (!screen.fresh) return;
  await press(page, 'New');
  await waitState(page, /cadastro|inser/, `${what}, new`);
  for (const [name, text] of Object.entries(screen.fresh)) await type(page, name, text);
  await save(page, `${what}, new`);
  const listed = screen.listed ?? Object.values(screen.fresh).at(-1);
  await search(page, listed, 'click');
  await listsOnly(page, listed, `${what}, the new row`);
  await answered(page, () => hit(page, gridRows(page).first().locator('td:visible').first()));
  await press(page, 'Delete');
  await messageShown(page);
  await answered(page, async () => hit(page, await selector(page, 'btnOk', 'frmMessage')));
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
  // A success alert may follow.
  await settle(page, (button) => hit(page, button));
  await page.waitForFunction((t) => ![...document.querySelectorAll('.ov-DBGrid tr.ov-dbgrid-row')]
    .some((r) => r.offsetParent && r.textContent.includes(t)), listed, { timeout: WAIT_MS });
}

// The road of every screen on `size` ('desktop' or 'phone') over database
// `kind`: one log-in, the screens one after the other, each in its tab (a
// failed screen leaves a picture of the page in the temporary folder).
export function everyRecordScreensRoad(kind, size) {
  const product = productOverFixtures(kind, LAYOUT);
  const options = { desktop: DESKTOP, phone: PHONE }[size];
  test(`every record screen's main road on a ${size} over ${kind}`, { timeout: 900_000 }, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: options });
    page.touch = !!options.hasTouch;
    for (const screen of SCREENS) {
      await t.test(screen.caption, async () => {
        try {
          await walk(page, screen, size);
        } catch (e) {
          await page.screenshot({ path: join(tmpdir(), `roads-${kind}-${size}-${screen.caption}.png`) }).catch(() => {});
          throw e;
        }
      });
    }
  });
}
