// The road a new user walks on the default installation (the embedded
// database the server makes), with the mouse, taps and the keyboard only:
// log-in by Enter, every entry of the side menu, the quick search of six
// record screens (a text wider than a column finds nothing there, without an
// error), a record edited, a new one saved, found and deleted, a purchase's
// date typed, a purchase of two items, a receipt, a report on a phone and the
// dashboards; on a desktop and on a phone, in Portuguese and in English. Each
// size and language walks its part of the road in a session or two; a step
// that fails leaves a picture of the page in the temporary folder.
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from './lib/timed-test.mjs';
import { ADMIN, FIXTURE_USER, SEEDED_COMPANY } from './lib/fixtures.mjs';
import { openLoopbackPage } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { loginScreenReady } from './lib/login-page.mjs';
import {
  WAIT_MS, answered, chooseInLookUp, inLanguage, openMenuEntry, productOverFixtures, selector, settle,
} from './lib/main_screen.mjs';

const product = productOverFixtures('firebird', 'menu_type=3\r\ntabs_max_open=60\r\n');

const DESKTOP = { viewport: { width: 1366, height: 768 } };
const PHONE = {
  viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
  userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
    '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1',
};

// A tap on a phone, a click elsewhere.
const hit = (page, target) => clickAsPerson(page, target, { how: page.touch ? 'tap' : 'click' });
// A control of the screen in the main screen's shown tab (others, open in
// tabs behind it, have controls of the same names).
const control = async (page, name) => {
  const found = await page.evaluate((n) => {
    const sheet = [...window.MainForm.pgGeneral.el.querySelectorAll('.ov-tab-sheet, .ov-TabSheet')]
      .find((e) => e.offsetParent !== null) ?? window.MainForm.pgGeneral.el;
    const keys = Object.keys(window).filter((k) => {
      try {
        return window[k]?.config?.name === n && window[k].el && sheet.contains(window[k].el);
      } catch {
        return false;
      }
    });
    const key = keys.find((k) => window[k].el.offsetParent !== null) ?? keys[0];
    return key && `#${key}_id`;
  }, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
const input = async (page, name) => (await control(page, name)) + '-inputEl';
const press = async (page, name) => answered(page, async () => hit(page, await control(page, name)));
// Types `text` into the edit of selector `s` over what it holds.
async function typeInto(page, s, text) {
  await hit(page, s);
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(text);
}

// What the page shows as an error: the message form or an alert.
const errorShown = (page) => page.evaluate(() =>
  (window.frmMessage?.config.shown && window.frmMessage.memoMensagem?.el.textContent) ||
  document.querySelector('.swal2-popup.swal2-show.swal2-icon-error')?.textContent || '');

async function logIn(t, { contextOptions, language }) {
  const page = await openLoopbackPage(product.browsers, t, product.server.url + '/',
    { ...contextOptions, ...inLanguage(language) });
  page.touch = !!contextOptions.hasTouch;
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await loginScreenReady(page);
  const user = language === 'pt_BR' ? ADMIN : FIXTURE_USER;
  await page.keyboard.type(user.email);
  await hit(page, (await selector(page, 'edPassword', 'frmLogin')) + '-inputEl');
  await page.keyboard.type(user.password);
  await page.keyboard.press('Enter');
  const companies = `${await selector(page, 'dbgCompanies', 'frmLogin')} tr.ov-dbgrid-row`;
  await page.waitForFunction((rows) => window.MainForm?.labUser?.el?.textContent || document.querySelector(rows),
    companies, { timeout: WAIT_MS });
  if (!await page.evaluate(() => !!window.MainForm?.labUser?.el?.textContent)) {
    await hit(page, page.locator(companies, { hasText: SEEDED_COMPANY.name }));
    await hit(page, await selector(page, 'btnEnter', 'frmLogin'));
  }
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  return page;
}

// Closes what an entry may open over the screen: an alert (the greeting of
// the demonstrations alone), a modal window.
async function closeOverlays(page, entry) {
  for (const text of await settle(page, (button) => hit(page, button)))
    assert.match(text, /Do More\. Better and Fast!/, entry);
  const windowClose = page.locator('.ov-window:visible > * > .ov-close:visible');
  if (await windowClose.count()) {
    await answered(page, () => hit(page, windowClose.first()));
    await page.waitForFunction(() => ![...document.querySelectorAll('.ov-window')].some((w) => w.offsetParent),
      null, { timeout: WAIT_MS });
  }
}

// Every entry of the side menu (the group captions aside) opens without an
// error or a script error.
async function everyMenuEntry(page) {
  const leaves = await page.evaluate(() => [...window.MainForm.UniTreeMainMenu.el
    .querySelectorAll('.ov-tree-row:not(.ov-tree-parent)')].map((r) => r.querySelector('.ov-tree-text').textContent.trim()));
  assert.ok(leaves.length > 30, `${leaves.length} entries`);
  for (const entry of leaves.filter((l) => !/^grupo de /i.test(l))) {
    await openMenuEntry(page, entry);
    assert.equal(await errorShown(page), '', entry);
    assert.deepEqual(page.errors, [], entry);
    await closeOverlays(page, entry);
  }
}

const rows = async (page, grid = 'dbgSearchCRUD') => page.evaluate((g) =>
  [...document.querySelectorAll(`${g} tr.ov-dbgrid-row`)].map((r) => r.textContent.trim()), await control(page, grid));

async function openScreen(page, caption) {
  await openMenuEntry(page, caption);
  await page.waitForFunction((c) => {
    const tab = window.MainForm.pgGeneral.el.querySelector(':scope > .ov-tabbar > .ov-tab.ov-tab-active');
    const sheet = [...window.MainForm.pgGeneral.el.querySelectorAll('.ov-tab-sheet, .ov-TabSheet')]
      .find((e) => e.offsetParent !== null);
    return tab?.textContent.replace('\u00d7', '').trim().toLowerCase() === c.toLowerCase() &&
      !!sheet?.querySelector('.ov-DBGrid');
  }, caption, { timeout: WAIT_MS });
}

// The quick search of the open screen, by Enter or by its magnifier: the list
// shows rows, each of them holding `shows`, and no error.
// A screen without the title's quick search has the filter panel that its
// magnifier slides in over the list.
async function quickSearch(page, text, how, shows = text) {
  const quick = await input(page, 'edQuickSearch');
  if (await page.locator(quick).isVisible()) {
    await typeInto(page, quick, text);
    if (how === 'Enter') await answered(page, () => page.keyboard.press('Enter'));
    else await press(page, 'btnQuickSearch');
  } else {
    const panel = await control(page, 'paSearchFilters');
    const panelIn = (s) => {
      const el = document.querySelector(s);
      const box = el.getBoundingClientRect();
      return box.width > 0 && Math.abs(box.left - el.parentElement.getBoundingClientRect().left) < 2 &&
        !window.gsap?.isTweening(el);
    };
    // (After a search it slides out again.)
    await page.waitForFunction((s) => !window.gsap?.isTweening(document.querySelector(s)), panel, { timeout: WAIT_MS });
    if (!await page.evaluate(panelIn, panel)) await press(page, 'btnSearch');
    await page.waitForFunction(panelIn, panel, { timeout: WAIT_MS });
    await typeInto(page, await input(page, 'edSearchCRUD1'), text);
    if (how === 'Enter') await answered(page, () => page.keyboard.press('Enter'));
    else await press(page, 'btnSearchCRUD');
  }
  assert.equal(await errorShown(page), '', `${text} by ${how}`);
  await page.waitForFunction(([g, s]) => {
    const found = [...document.querySelectorAll(`${g} tr.ov-dbgrid-row`)];
    return (found.length > 0 || s === '911') && found.every((r) => r.textContent.toUpperCase().includes(s));
  }, [await control(page, 'dbgSearchCRUD'), shows.toUpperCase()], { timeout: WAIT_MS }).catch(async () =>
    assert.fail(`${text} by ${how}: the list shows ${JSON.stringify(await rows(page))}`));
}

// (No holiday holds 911: its search finds none, without an error.)
const SEARCHES = [['Feriados', ['TIRADENTES', 'N', '911']], ['Estados', ['TO']], ['Cidades', ['RECIFE']],
  ['Produtos', ['BATERIA']], ['Clientes', ['OFICINA']], ['Compras', ['ALFA']]];

async function searches(page) {
  for (const [caption, texts] of SEARCHES) {
    await openScreen(page, caption);
    for (const text of texts)
      for (const how of ['Enter', 'magnifier']) await quickSearch(page, text, how);
  }
}

const state = async (page) => page.locator(await control(page, 'labState')).textContent();
const waitState = async (page, pattern) => page.waitForFunction(([s, p]) =>
  new RegExp(p, 'i').test(document.querySelector(s)?.textContent ?? ''), [await control(page, 'labState'), pattern.source],
{ timeout: WAIT_MS }).catch(async () => assert.fail(`the state reads ${await state(page)}, not ${pattern}`));
const BROWSING = /pesquisa|regist|brows|reg\(s\)/;

// Confirms the message form's question (Delete's).
async function confirmMessage(page) {
  await page.waitForFunction(() => window.frmMessage?.config.shown, null, { timeout: WAIT_MS });
  await answered(page, async () => hit(page, await selector(page, 'btnOk', 'frmMessage')));
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
  // (A success alert may follow.)
  await settle(page, (button) => hit(page, button));
}

// Estados: a found row edited and saved; a new one saved, found and deleted.
async function editAndNew(page) {
  await openScreen(page, 'Estados');
  await quickSearch(page, 'TO', 'Enter');
  await answered(page, () => hit(page, page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row').first()
    .locator('td:visible').first()));
  await press(page, 'btnEditReg');
  await waitState(page, /edi/);
  await typeInto(page, await input(page, 'edDescription'), 'TOCANTINS EDITADO');
  await press(page, 'btnSaveReg');
  await waitState(page, BROWSING);
  assert.equal(await errorShown(page), '');
  await quickSearch(page, 'TOCANTINS EDITADO', 'magnifier');

  await press(page, 'btnNewReg');
  await waitState(page, /cadastro|inser|new/);
  await typeInto(page, await input(page, 'edDescription'), 'ESTADO NOVO');
  await press(page, 'btnSaveReg');
  await waitState(page, BROWSING);
  assert.equal(await errorShown(page), '');
  await quickSearch(page, 'ESTADO NOVO', 'Enter');
  await answered(page, () => hit(page, page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row').first()
    .locator('td:visible').first()));
  await press(page, 'btnDeleteReg');
  await confirmMessage(page);
  await page.waitForFunction((g) => ![...document.querySelectorAll(`${g} tr.ov-dbgrid-row`)]
    .some((r) => r.textContent.includes('ESTADO NOVO')), await control(page, 'dbgSearchCRUD'), { timeout: WAIT_MS });
}

// Chooses the row holding `text` in the modal lookup its search button opens.
const choose = (page, button, text) =>
  chooseInLookUp(page, async () => hit(page, await control(page, button)), text);

const NUMBERS = {
  pt_BR: { date: ['30112026', '30/11/2026'], half: '1,5', halfShown: '1,50', two: '2,00' },
  en_US: { date: ['11302026', '11/30/2026'], half: '1.5', halfShown: '1.50', two: '2.00' },
};

// A purchase of two items, each quantity typed before its product is chosen
// with the lookup's magnifier, one of them with the session's decimal mark.
async function purchase(page, language) {
  const n = NUMBERS[language];
  await openScreen(page, 'Compras');
  await press(page, 'btnNewReg');
  await choose(page, 'btnLkpfornecedores', 'FORNECEDOR EXEMPLO ALFA');
  const qty = await input(page, 'edQtde');
  for (const [typed, item, shown] of [['2', 'BATERIA 60AH', n.two], [n.half, 'FILTRO DE ÓLEO', n.halfShown]]) {
    await answered(page, () => hit(page, qty));
    await page.waitForFunction((s) => !document.querySelector(s).readOnly, qty, { timeout: WAIT_MS });
    await typeInto(page, qty, typed);
    await choose(page, 'btnLkpprodutos', item);
    assert.equal(await page.inputValue(qty), typed);
    await press(page, 'btnOk');
    await page.waitForFunction(([g, p, s]) => [...document.querySelectorAll(`${g} tr.ov-dbgrid-row`)]
      .some((r) => r.textContent.includes(p) && r.textContent.includes(s)), [await control(page, 'dbgProdutos'), item, shown],
    { timeout: WAIT_MS }).catch(async () => assert.fail(`items: ${JSON.stringify(await rows(page, 'dbgProdutos'))}`));
  }
}

// The purchase's date typed as digits and with slashes, in the session's order.
async function purchaseDate(page, language) {
  const n = NUMBERS[language];
  await openScreen(page, 'Compras');
  await press(page, 'btnNewReg');
  const date = (await control(page, 'edDTCADASTRO')) + ' input:not(.ov-dtp-native)';
  for (const typed of n.date) {
    await typeInto(page, date, typed);
    await answered(page, () => page.keyboard.press('Tab'));
    await page.waitForFunction(([s, v]) => document.querySelector(s).value === v, [date, n.date[1]], { timeout: WAIT_MS })
      .catch(async () => assert.fail(`${typed}: the date shows ${await page.inputValue(date)}`));
  }
  await press(page, 'btnCancelReg');
}

async function receipt(page) {
  await openScreen(page, 'Recibos');
  await quickSearch(page, 'MANUTENÇÃO', 'Enter');
  await answered(page, () => hit(page, page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row').first()
    .locator('td:visible').first()));
  await press(page, 'btnOptions');
  await hit(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: /Recibo Simples|Simple Receipt/i }));
  await page.waitForFunction(() => window.frmReportReciboSimples?.UniURLFrame1?.el?.getAttribute('src')
    ?.startsWith('/ov/cache/'), null, { timeout: WAIT_MS });
  await answered(page, async () => hit(page, '#' + await page.evaluate(() =>
    window.frmReportReciboSimples.btnExit.config.jsName) + '_id'));
}

async function report(page) {
  await openMenuEntry(page, 'Rel. Clientes');
  await hit(page, page.locator(`${await control(page, 'lbxReportOptions')} option`, { hasText: 'Simples' }));
  await press(page, 'labShowReport');
  const frame = await control(page, 'UniURLFrameReport');
  // (A phone shows the report's pages with a link to its file.)
  await page.waitForFunction((s) => document.querySelector(s).outerHTML.includes('/ov/cache/'), frame,
    { timeout: WAIT_MS });
  assert.equal(await errorShown(page), '');
}

async function dashboards(page) {
  for (const entry of ['CRM', 'Hospital', 'School']) {
    await openMenuEntry(page, entry);
    await page.waitForFunction(() => [...document.querySelectorAll('svg, canvas')].some((c) => c.offsetParent &&
      c.getBoundingClientRect().width > 50), null, { timeout: WAIT_MS });
    assert.equal(await errorShown(page), '', entry);
  }
}

const STEPS = { everyMenuEntry, searches, editAndNew, purchaseDate, purchase, receipt, report, dashboards };
// Each size and language walks a part of the road; together they walk all of it.
// (The menu's every entry has a session of its own: in the same one as the
// rest, the walk took more than its time on a busy machine.)
const WALKS = [
  ['desktop', DESKTOP, 'pt_BR', ['searches', 'editAndNew', 'purchaseDate', 'receipt', 'purchase']],
  ['desktop', DESKTOP, 'pt_BR', ['everyMenuEntry']],
  ['phone', PHONE, 'en_US', ['searches', 'purchaseDate', 'report', 'dashboards', 'purchase']],
  ['desktop', DESKTOP, 'en_US', ['searches', 'purchaseDate', 'dashboards', 'purchase']],
  ['phone', PHONE, 'pt_BR', ['searches', 'editAndNew', 'report']],
];

for (const [size, contextOptions, language, steps] of WALKS) {
  test(`a new user's road on a ${size} in ${language}: ${steps.join(', ')}`, { timeout: 240_000 }, async (t) => {
    const page = await logIn(t, { contextOptions, language });
    for (const step of steps) {
      try {
        await STEPS[step](page, language);
      } catch (e) {
        await page.screenshot({ path: join(tmpdir(), `road-${size}-${language}-${step}.png`) }).catch(() => {});
        e.message = `${step}: ${e.message}`;
        throw e;
      }
    }
  });
}
