// The keyboard's road over the embedded Firebird, at the sizes people use:
// a new client filled in and saved from the keyboard alone (every field of
// every tab reached by Tab and Shift+Tab, the form scrolling to it, Save and
// Cancel too, Enter on Save stores the client); the whole way there by keys,
// from the log-in through the side menu, in two languages; a form taller
// than its box scrolled by the wheel and by touch; on the main screen nothing
// out of sight takes the focus. The postal-code service is a stub on
// loopback.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { ADMIN } from './lib/fixtures.mjs';
import { openLoopbackPage } from './lib/harness.mjs';
import { loginScreenReady } from './lib/login-page.mjs';
import {
  WAIT_MS, answered, click, configureLayout, enterMainScreen, focusComes, focusedName as focused, menuPath,
  openMenuEntry, requiredControl as control, settle,
} from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { productWithPostalCodeStub } from './lib/postal_code_stub.mjs';

const product = productWithPostalCodeStub('firebird');

const input = async (page, name) => (await control(page, name)) + '-inputEl';
const settled = (page) => page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
// Whether the focused control can be seen: inside the viewport and every
// clipping box around it.
const focusSeen = (page) => page.evaluate(() => {
  const el = document.activeElement;
  const r = el.getBoundingClientRect();
  for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
    const { overflowX, overflowY } = getComputedStyle(a);
    const b = a.getBoundingClientRect();
    if (overflowY !== 'visible' && (r.bottom <= b.top || r.top >= b.bottom)) return false;
    if (overflowX !== 'visible' && (r.right <= b.left || r.left >= b.right)) return false;
  }
  return r.top >= 0 && r.bottom <= innerHeight && r.right > 0 && r.left < innerWidth;
});

async function newClient(t, viewport) {
  const page = await enterMainScreen(product.browsers, t, product.server, { contextOptions: { viewport, hasTouch: true } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await answered(page, async () => clickAsPerson(page, await control(page, 'labNew')));
  return page;
}

// The controls of tab sheet `sheet` a person can reach: shown, enabled and
// stops.
const stopsIn = (page, sheet) => page.evaluate((name) => {
  const body = window[Object.keys(window).find((k) => window[k]?.name === name && window[k]?.el)].el;
  return [...body.querySelectorAll('.ov-ctl')].map((el) => window[el.id.replace(/_id$/, '')]).filter((c) => {
    const input = c?.inputEl;
    return input && input.tabIndex >= 0 && !input.disabled && !input.closest('[inert]') &&
      input.checkVisibility({ visibilityProperty: true });
  }).map((c) => c.name);
}, sheet);

// Presses `key` until the focus comes back to where it began (or `limit`
// presses), typing the text `fill` gives a control as the focus lands on it.
// Gives the controls the focus went through, and those it could not be seen
// in.
async function walkRound(page, key, fill = {}, limit = 80) {
  const start = await focused(page);
  const names = [start];
  const unseen = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(key);
    await settled(page);
    const name = await focused(page);
    names.push(name);
    // A lookup's code edit left empty opens its search, or says that its
    // state comes first: Escape closes the search, Enter on the message's
    // button the message, and the walk goes on from where the focus is.
    if (name === 'frmMessage') continue;
    const window = await page.evaluate(() => document.activeElement.closest('.ov-window') !== null);
    if (window) {
      await answered(page, () => page.keyboard.press(name === 'btnOk' ? 'Enter' : 'Escape'));
      names.push(await focused(page));
      continue;
    }
    if (!await focusSeen(page)) unseen.push(name);
    if (name === start) break;
    if (fill[name]) await page.keyboard.type(fill[name], { delay: 20 });
  }
  return { names, unseen };
}

// Presses `key` until control `name` holds the focus.
async function keyTo(page, key, name) {
  for (let i = 0; i < 40 && await focused(page) !== name; i++) {
    await page.keyboard.press(key);
    await settled(page);
  }
  assert.equal(await focused(page), name);
}

const SIZES = [{ width: 390, height: 844 }, { width: 1024, height: 600 }, { width: 1366, height: 768 }];
for (const viewport of SIZES) {
  test(`at ${viewport.width}x${viewport.height} Tab and Shift+Tab reach every field of every tab and Save; Enter on Save stores the client`, async (t) => {
    const page = await newClient(t, viewport);
    const name = `CLIENTE TECLADO ${viewport.width}`;
    const general = await stopsIn(page, 'tabGeral');
    await clickAsPerson(page, await input(page, 'edDTCADASTRO'));
    await page.keyboard.type('14122026');
    const round = await walkRound(page, 'Tab', { edCnpjCpf: '11144477735', edNOME: name, edCep: '01001000', edSITE: 'www.example.com' });
    await page.screenshot({ path: `/tmp/client-keyboard-${viewport.width}.png` }).catch(() => {});
    assert.deepEqual(general.filter((n) => !round.names.includes(n)), [], 'every field of the first tab reached');
    assert.deepEqual(round.unseen, [], 'the focus is always in view');
    for (const button of ['labSave', 'labCancel']) assert.ok(round.names.includes(button), `${button} reached`);
    assert.equal(round.names.at(-1), 'edDTCADASTRO', 'Tab goes round');
    const back = await walkRound(page, 'Shift+Tab');
    assert.deepEqual(general.filter((n) => !back.names.includes(n)), [], 'every field reached going back');
    assert.deepEqual(back.unseen, [], 'the focus is always in view going back');

    // The page tabs by keys: Shift+Tab to the chosen tab, the arrows choose.
    for (const sheet of ['tabEnderecos', 'tabComercial']) {
      await keyTo(page, 'Shift+Tab', 'pgComplementData');
      await answered(page, () => page.keyboard.press('ArrowRight'));
      assert.equal(await page.evaluate(() => document.activeElement.textContent), sheet === 'tabEnderecos'
        ? 'Endereço Entrega / Cobrança' : 'Comercial');
      const stops = await stopsIn(page, sheet);
      assert.ok(stops.length > 3, `${sheet}: ${stops}`);
      await page.keyboard.press('Tab');
      const walked = await walkRound(page, 'Tab');
      assert.deepEqual(walked.unseen, []);
      const back = await walkRound(page, 'Shift+Tab');
      assert.deepEqual(back.unseen, []);
      // Where the focus lands once a search is closed is the server's: the
      // two walks together pass every field.
      const reached = [...walked.names, ...back.names];
      assert.deepEqual(stops.filter((n) => !reached.includes(n)), [], `every field of ${sheet} reached: ${reached}`);
    }

    // Back on the first tab, Shift+Tab from the first field to the check
    // mark; Enter saves.
    await keyTo(page, 'Shift+Tab', 'pgComplementData');
    await answered(page, () => page.keyboard.press('ArrowLeft'));
    await answered(page, () => page.keyboard.press('ArrowLeft'));
    await keyTo(page, 'Tab', 'edDTCADASTRO');
    await keyTo(page, 'Shift+Tab', 'labSave');
    await answered(page, () => page.keyboard.press('Enter'));
    // Read back: the list finds the client, with the city the postal code gave.
    await page.fill(await input(page, 'edQuickSearch'), name);
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    const row = page.locator(`${await control(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`, { hasText: name });
    await row.first().waitFor({ timeout: WAIT_MS });
    // (A phone's list leaves the city's column out.)
    if (viewport.width > 1000) assert.match(await row.first().textContent(), /S[ÃA]O PAULO/);
  });
}

// The first tab's page is taller than its box on a phone and a small
// laptop: the wheel and a finger's swipe over it scroll it down to its last
// field.
for (const viewport of SIZES.slice(0, 2)) {
  test(`at ${viewport.width}x${viewport.height} the wheel and a swipe scroll a new client's fields to the last phone`, async (t) => {
    const page = await newClient(t, viewport);
    const last = page.locator(await input(page, 'edFONE4'));
    const sheet = page.locator(`${await control(page, 'tabGeral')} > .ov-client`);
    const box = await sheet.boundingBox();
    const lastInView = () => last.evaluate((el, b) => {
      const r = el.getBoundingClientRect();
      return r.top >= b.y && r.bottom <= b.y + b.height;
    }, box);
    assert.equal(await lastInView(), false, 'the last phone field starts out of view');
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let i = 0; i < 20 && !await lastInView(); i++) {
      await page.mouse.wheel(0, 120);
      await page.waitForFunction(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
    }
    assert.ok(await lastInView(), 'the wheel brings it into view');

    await sheet.evaluate((el) => { el.scrollTop = 0; });
    const touch = await page.context().newCDPSession(page);
    const x = Math.round(box.x + box.width / 2);
    for (let i = 0; i < 10 && !await lastInView(); i++) {
      // A finger put down low on the page, drawn up and lifted.
      let y = Math.round(box.y + box.height - 20);
      await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      for (let step = 0; step < 10; step++) {
        y -= Math.round(box.height / 25);
        await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
      }
      await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    assert.ok(await lastInView(), 'a swipe brings it into view');
  });
}

// The side menu closed, docked (collapsed to nothing) or off the canvas
// (moved off the page): its search box is no stop and takes no typing; with
// the menu open and the box opened by its search button, it holds the focus
// and the typing.
for (const [layout, menuType] of [['docked', 3], ['off-canvas', 1]]) {
  test(`at 1366x768 with the ${layout} side menu closed its search box takes no Tab nor typing; opened, it takes both`, async (t) => {
    configureLayout(product.server, `menu_type=${menuType}\r\n`);
    t.after(() => configureLayout(product.server, 'menu_type=3\r\n'));
    const page = await enterMainScreen(product.browsers, t, product.server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
    t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
    const menuWidth = () => page.evaluate(() => {
      const r = window.MainForm.paLayoutMainMenu.el.getBoundingClientRect();
      return r.right <= 0 ? 0 : r.width;
    });
    if (await menuWidth() > 0) {
      await click(page, 'btnMenu');
      await page.waitForFunction(() => {
        const r = window.MainForm.paLayoutMainMenu.el.getBoundingClientRect();
        return r.width === 0 || r.right <= 0;
      }, null, { timeout: WAIT_MS });
    }
    const closed = await walkRound(page, 'Tab', {}, 30);
    assert.ok(!closed.names.includes('SearchEdit'), `closed: ${closed.names}`);
    assert.deepEqual(closed.unseen, [], 'the focus is always in view');
    await page.keyboard.type('abc');
    assert.equal(await page.evaluate(() => window.MainForm.SearchEdit.inputEl.value), '');

    await click(page, 'btnMenu');
    await page.waitForFunction(() => {
      const r = window.MainForm.paLayoutMainMenu.el.getBoundingClientRect();
      return r.left === 0 && r.width === 260;
    }, null, { timeout: WAIT_MS });
    await click(page, 'btnSearch');
    await page.waitForFunction(() => window.MainForm.SearchEdit.inputEl.getBoundingClientRect().width > 200, null,
      { timeout: WAIT_MS });
    assert.equal(await focused(page), 'SearchEdit');
    assert.ok(await focusSeen(page));
    await page.keyboard.type('abc');
    assert.equal(await page.evaluate(() => window.MainForm.SearchEdit.inputEl.value), 'abc');
  });
}

// A person at the keyboard alone, from the log-in page: the language chosen
// in its combo, the user and password typed, Enter, Enter on the company
// where one is asked; on the main screen Tab into the side menu (on a phone
// Enter on the menu button opens it and puts the focus in it), the arrows
// down to each group above Clientes and Right to open it, Enter on Clientes;
// in the screen New, Save of the empty client refused (its alert closed by
// Enter), the fields filled as Tab reaches them, and Save again.
const ROADS = [
  { language: 'pt_BR', viewport: { width: 1366, height: 768 } },
  { language: 'en_US', viewport: { width: 1366, height: 768 } },
  { language: 'pt_BR', viewport: { width: 390, height: 844 } },
  { language: 'en_US', viewport: { width: 390, height: 844 } },
];
for (const { language, viewport } of ROADS) {
  test(`at ${viewport.width}x${viewport.height} in ${language} a client is saved by keys alone from the log-in on`, async (t) => {
    const page = await openLoopbackPage(product.browsers, t, product.server.url + '/', { viewport });
    t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
    await loginScreenReady(page);
    if (language !== 'pt_BR') {
      await keyTo(page, 'Tab', 'cbLanguage');
      const active = () => page.evaluate(() => document.querySelector('.ov-combo-html-active')?.textContent.trim());
      for (let i = 0; i < 20 && await active() !== language; i++) await page.keyboard.press('ArrowDown');
      assert.equal(await active(), language);
      await Promise.all([page.waitForNavigation({ timeout: WAIT_MS }), page.keyboard.press('Enter')]);
      await loginScreenReady(page);
      assert.equal(await page.evaluate(() => window.frmLogin.cbLanguage.config.text), language);
    }
    await page.keyboard.type(ADMIN.email);
    await page.keyboard.press('Tab');
    await page.keyboard.type(ADMIN.password);
    await page.keyboard.press('Enter');
    const entered = () => page.evaluate(() => !!window.MainForm?.labUser?.el?.textContent);
    await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent ||
      window.frmLogin?.btnEnter?.el.contains(document.activeElement), null, { timeout: WAIT_MS });
    if (!await entered()) await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });

    if (viewport.width < 800) {
      await keyTo(page, 'Tab', 'btnMenu');
      await answered(page, () => page.keyboard.press('Enter'));
      await focusComes(page, 'UniTreeMainMenu');
    } else {
      await keyTo(page, 'Tab', 'UniTreeMainMenu');
    }
    const row = () => page.evaluate(() => document.activeElement.dataset.node);
    const path = await menuPath(page, 'Clientes');
    for (const [at, node] of path.entries()) {
      for (let i = 0; i < 80 && await row() !== node; i++) await page.keyboard.press('ArrowDown');
      assert.equal(await row(), node);
      if (at < path.length - 1) await answered(page, () => page.keyboard.press('ArrowRight'));
    }
    await answered(page, () => page.keyboard.press('Enter'));
    // The screen opened takes the focus.
    await focusComes(page, 'edQuickSearch');

    await keyTo(page, 'Tab', 'labNew');
    await answered(page, () => page.keyboard.press('Enter'));
    // New leaves the focus in the record's first field; Save is back in the
    // title bar.
    await focusComes(page, 'edDTCADASTRO');
    await keyTo(page, 'Shift+Tab', 'labSave');
    await answered(page, () => page.keyboard.press('Enter'));
    const refused = await settle(page, () => page.keyboard.press('Enter'));
    assert.ok(refused.length > 0, 'the empty client is refused');

    const name = `CLIENTE TECLAS ${language.slice(0, 2).toUpperCase()} ${viewport.width}`;
    const fill = { edDTCADASTRO: language === 'en_US' ? '12142026' : '14122026', edCnpjCpf: '11144477735', edNOME: name, edCep: '01001000', edSITE: 'www.example.com' };
    const start = await focused(page);
    if (fill[start]) await page.keyboard.type(fill[start], { delay: 20 });
    const round = await walkRound(page, 'Tab', fill);
    assert.notEqual(round.names[1], start, 'Tab goes on from the field the refusal left the focus in');
    assert.deepEqual(Object.keys(fill).filter((n) => !round.names.includes(n) && n !== start), [], `every field reached: ${round.names}`);
    await keyTo(page, 'Shift+Tab', 'labSave');
    await answered(page, () => page.keyboard.press('Enter'));
    assert.deepEqual(await settle(page, () => page.keyboard.press('Enter')), [], 'the client is saved');

    // Read back: the list finds the client.
    await page.fill(await input(page, 'edQuickSearch'), name);
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    await page.locator(`${await control(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`, { hasText: name }).first()
      .waitFor({ timeout: WAIT_MS });
  });
}
