// Every screen the side menu opens for the master, over the embedded
// Firebird, opened in turn in one page: whatever a mouse can press on it (a
// control whose click the server or a script handles, an element of a
// control's HTML with a click of its own) lies on the Tab road, and the stop
// that holds it is pressed by Enter and Space as a button is; on a phone,
// none lies under another control.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import { answered, click, enterMainScreen, productOverFixtures, settle, WAIT_MS } from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const product = productOverFixtures('firebird');
// A screen has at most this many stops, with the main screen's own.
const ROUND_LIMIT = 160;

// From here on the page notes every element a click, press or double
// click listener is added to (a renderer's or a script's), for pressables().
const notePressListeners = (page) => page.evaluate(() => {
  const noted = (window.__ovPressListened = new WeakSet());
  const add = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function addNoted(type, ...rest) {
    if (this instanceof Element && /^(click|dblclick|mousedown|pointerdown|pointerup|mouseup)$/.test(type)) noted.add(this);
    return add.call(this, type, ...rest);
  };
});

// The leaves of the side menu as the server built it, each with the ids of
// the groups above it, the top one first.
const menuLeaves = (page) => page.evaluate(() => {
  const nodes = window.MainForm.UniTreeMainMenu.config.nodes;
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const parents = new Set(nodes.map((n) => n.parent));
  return nodes.filter((n) => !parents.has(n.id) && n.visible !== false && n.enabled !== false).map((n) => {
    const path = [];
    for (let p = byId.get(n.parent); p; p = byId.get(p.parent)) path.unshift(p.id);
    const text = document.createElement('template');
    text.innerHTML = n.text;
    return { id: n.id, path, caption: text.content.textContent.trim() };
  });
});

async function openLeaf(page, { id, path }) {
  if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
    await answered(page, () => click(page, 'btnMenu'));
    await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200, null,
      { timeout: WAIT_MS });
  }
  for (const node of path) {
    const row = `.ov-tree-row[data-node="${node}"]`;
    if (await page.evaluate((r) => document.querySelector(r).getAttribute('aria-expanded') !== 'true', row))
      await answered(page, () => clickAsPerson(page, row));
  }
  await answered(page, () => clickAsPerson(page, `.ov-tree-row[data-node="${id}"]`));
  await settle(page);
}

// What the focus is on, as a path the page can find again.
const focusMark = (page) => page.evaluate(() => {
  const el = document.activeElement;
  if (!el || el === document.body) return null;
  el.dataset.ovReached = '';
  return el.id || `${el.tagName}.${el.className}`;
});

// Tab from the first stop the key reaches until the focus comes round to
// it again: every element it stopped at is marked. A search window a field
// opens on its way (an empty lookup code left) is closed by Escape, an
// alert by Enter; the window the screen is stays.
async function walkRound(page) {
  await page.evaluate(() => {
    document.querySelectorAll('[data-ov-reached]').forEach((el) => delete el.dataset.ovReached);
    document.querySelectorAll('.ov-window').forEach((w) => { w.dataset.ovScreen = ''; });
  });
  const opened = () => page.evaluate(() => !!document.activeElement.closest('.ov-window:not([data-ov-screen])'));
  let start;
  for (let i = 0; i < ROUND_LIMIT; i++) {
    await page.keyboard.press('Tab');
    await settle(page, (button) => button.press('Enter'));
    if (await opened()) {
      await answered(page, () => page.keyboard.press('Escape'));
      continue;
    }
    const at = await focusMark(page);
    if (start === undefined) start = at;
    else if (at === start) return true;
  }
  return false;
}

// Whatever a mouse can press on the shown screen (the active page of the
// main screen's tabs, or the window over it): a description of each that
// lies outside the Tab road; and the stops that hold the others and are no
// button, link or field of the browser's, marked `data-ov-probe` for
// pressedByKeys.
const pressables = (page) => page.evaluate(() => {
  const screen = document.querySelector('.ov-window:not(.ov-unshown)') ??
    window.ov.controls.get(window.MainForm.pgGeneral.config.activePage).el;
  const ctlEl = (el) => el.closest('.ov-ctl');
  const control = (el) => window[ctlEl(el)?.id.replace(/_id$/, '')];
  const listened = window.__ovPressListened;
  // A control whose click the server or a script of its own handles.
  const pressedControl = (el) => {
    const c = el.classList.contains('ov-ctl') && control(el);
    return !!c && ((c.config.events || []).some((e) => e === 'click' || e === 'dblclick') || !!c.config.clientEvents?.click);
  };
  // Shown where a mouse reaches it: not hidden, disabled or in a box that
  // clips it away.
  const reachableByMouse = (el) => {
    if (!el.checkVisibility({ visibilityProperty: true, opacityProperty: true }) || el.closest('[inert]') || el.disabled) return false;
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return false;
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
      if (a.clientWidth === 0 || a.clientHeight === 0) return false;
      const b = a.getBoundingClientRect();
      if (r.right + a.scrollLeft <= b.left || r.bottom + a.scrollTop <= b.top) return false;
    }
    return true;
  };
  const NATIVE = 'button, a[href], summary';
  // Grids, trees and tab bars go from row to row and tab to tab by keys of
  // their own: their own tests press those.
  const OWN_KEYS = /\bov-(DBGrid|StringGrid|TreeMenu|PageControl)\b/;
  const reached = [...document.querySelectorAll('[data-ov-reached]')];
  const describe = (el) => {
    const c = control(el);
    const what = `<${el.tagName.toLowerCase()}${el.className ? ' class="' + el.className + '"' : ''}>`;
    return `${c?.name || ctlEl(el)?.id || '?'}${c?.el === el ? '' : ' ' + what} ${el.textContent.trim().slice(0, 30)}`;
  };
  const off = [];
  const probe = new Set();
  for (const el of [screen, ...screen.querySelectorAll('*')]) {
    // A button or link, or what has a click of its own in a control's HTML,
    // is a stop itself; a control, where its stop is (its field, its chosen
    // tab); what a renderer or a script listens to, where a stop of its
    // control holds it or lies in it (a grid's rows, a tree's rows).
    const own = el.matches(NATIVE) ? 'native' : el.onclick || el.ondblclick ? 'own' : null;
    // (A chart's drawing answers the pointer with tips, not presses.)
    const chart = el.tagName === 'CANVAS' || el.closest('svg') || el.querySelector('canvas, svg');
    const kind = own ?? (pressedControl(el) ? 'control' : listened.has(el) && !chart ? 'listened' : null);
    if (!kind || !reachableByMouse(el)) continue;
    // A grid's row's buttons are the chosen row's stops: the arrows choose
    // the row from the grid's stop.
    const gridRow = el.closest('.ov-dbgrid tr.ov-dbgrid-row');
    const stop = reached.find((s) => s === el || (kind === 'control' && ctlEl(s) === el) ||
      (gridRow && s === ctlEl(el)) ||
      (kind === 'listened' && ctlEl(s) === ctlEl(el) && (s.contains(el) || el.contains(s))));
    if (!stop) off.push(describe(el));
    else if (!stop.matches(`${NATIVE}, input, select, textarea`) && !OWN_KEYS.test(ctlEl(stop)?.className)) probe.add(stop);
  }
  document.querySelectorAll('[data-ov-probe]').forEach((el) => delete el.dataset.ovProbe);
  for (const el of probe) el.dataset.ovProbe = describe(el);
  return [...new Set(off)];
});

// The stops marked by pressables() that Enter or Space leave unpressed: the
// press's click is caught before anything hears it.
async function pressedByKeys(page) {
  const unpressed = [];
  for (const what of await page.evaluate(() => [...document.querySelectorAll('[data-ov-probe]')].map((el) => el.dataset.ovProbe))) {
    for (const key of ['Enter', ' ']) {
      const held = await page.evaluate((w) => {
        const el = [...document.querySelectorAll('[data-ov-probe]')].find((e) => e.dataset.ovProbe === w);
        if (!el?.isConnected) return false;
        el.focus({ preventScroll: true });
        window.__ovPressedNow = false;
        window.__ovCatchClick = (e) => {
          window.__ovPressedNow = true;
          e.preventDefault();
          e.stopImmediatePropagation();
        };
        window.addEventListener('click', window.__ovCatchClick, true);
        window.addEventListener('dblclick', window.__ovCatchClick, true);
        return document.activeElement === el;
      }, what);
      if (!held) continue;
      await page.keyboard.press(key);
      const pressed = await page.evaluate(() => {
        window.removeEventListener('click', window.__ovCatchClick, true);
        window.removeEventListener('dblclick', window.__ovCatchClick, true);
        return window.__ovPressedNow;
      });
      await settle(page);
      if (!pressed) unpressed.push(`${what}: ${key === ' ' ? 'Space' : key} presses nothing`);
    }
  }
  return unpressed;
}

test('every screen of the menu: what a mouse can press lies on the Tab road and is pressed by keys', { timeout: 600_000 }, async (t) => {
  const page = await enterMainScreen(product.browsers, t, product.server,
    { contextOptions: { viewport: { width: 1366, height: 768 } } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await notePressListeners(page);
  const leaves = await menuLeaves(page);
  assert.ok(leaves.length > 20, `the menu has its screens: ${leaves.map((l) => l.caption)}`);
  const found = [];
  const screens = new Set(); // each opened, not one left behind
  for (const leaf of leaves) {
    await openLeaf(page, leaf);
    screens.add(await page.evaluate(() =>
      document.querySelector('.ov-window:not(.ov-unshown)')?.id ?? window.MainForm.pgGeneral.config.activePage));
    const round = await walkRound(page);
    if (!round) found.push(`${leaf.caption}: Tab never came round (${await page.evaluate(() => [...document.querySelectorAll('[data-ov-reached]')].slice(0, 12).map((e) => e.id || e.tagName).join(' '))})`);
    found.push(...(await pressables(page)).map((d) => `${leaf.caption}: ${d} is off the Tab road`));
    found.push(...(await pressedByKeys(page)).map((d) => `${leaf.caption}: ${d}`));
    await closeScreen(page);
  }
  assert.ok(screens.size > 30, `the screens opened: ${screens.size}`);
  assert.deepEqual(found, []);
});

// The screen closes (the main screen holds a few tabs only): a window by
// Escape, a tab by its close link in the tabs' bar.
async function closeScreen(page) {
  for (let i = 0; i < 3 && await page.evaluate(() => [...document.querySelectorAll('.ov-overlay')].some((o) => !o.hidden)); i++)
    await answered(page, () => page.keyboard.press('Escape'));
  // (One without a close link stays, or goes with the bar's close-all
  // button.)
  const bar = `#${await page.evaluate(() => window.MainForm.bsTabs_Main.config.jsName)}_id`;
  for (const close of [`${bar} a[onclick*="_closeTab"]`, `${bar} button[onclick*="_closeAllTabs"]`]) {
    if (!await page.locator(close).count()) continue;
    await answered(page, () => clickAsPerson(page, close));
    await settle(page);
    break;
  }
}

// What a finger can press on the shown screen (a button, link or field, or
// a control whose click the server or a script handles) that a press at its
// centre, once it is scrolled into view, would not reach: another control
// lies over it there. What is hidden, or clipped to nothing, is no press.
const coveredPressables = (page) => page.evaluate(() => {
  const screen = document.querySelector('.ov-window:not(.ov-unshown)') ??
    window.ov.controls.get(window.MainForm.pgGeneral.config.activePage).el;
  const ctlEl = (el) => el.closest('.ov-ctl');
  const control = (el) => window[ctlEl(el)?.id.replace(/_id$/, '')];
  const pressable = (el) => {
    if (el.matches('button, a[href], summary, input:not([type=hidden]), select, textarea, [onclick]')) return true;
    const c = el.classList.contains('ov-ctl') && control(el);
    return !!c && ((c.config.events || []).some((e) => e === 'click' || e === 'dblclick') || !!c.config.clientEvents?.click);
  };
  const clippedAway = (el) => {
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if ((s.overflowX !== 'visible' || s.overflowY !== 'visible') && (a.clientWidth === 0 || a.clientHeight === 0)) return true;
    }
    return false;
  };
  const describe = (el) => `${control(el)?.name || ctlEl(el)?.id || '?'} <${el.tagName.toLowerCase()}> ${el.textContent.trim().slice(0, 20)}`;
  const covered = [];
  for (const el of [screen, ...screen.querySelectorAll('*')]) {
    if (!pressable(el) || el.disabled || el.closest('[inert]') || clippedAway(el) ||
      !el.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
    // Scrolled as a person can scroll: a box that hides what overflows it
    // (a folded block) stays as it is.
    const hides = (overflow) => overflow === 'hidden' || overflow === 'clip';
    const kept = [];
    for (let a = el.parentElement; a; a = a.parentElement) {
      const { overflowX, overflowY } = getComputedStyle(a);
      kept.push([a, hides(overflowY) && a.scrollTop, hides(overflowX) && a.scrollLeft]);
    }
    el.scrollIntoView({ block: 'center', inline: 'center' });
    for (const [a, top, left] of kept) {
      if (top !== false) a.scrollTop = top;
      if (left !== false) a.scrollLeft = left;
    }
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    // (A box that holds it and clips it, hit instead, is no control over it.)
    if (hit && !el.contains(hit) && !hit.contains(el) && ctlEl(hit) !== ctlEl(el)) covered.push(`${describe(el)} under ${describe(hit)}`);
  }
  return covered;
});

test('at 390x844 no screen of the menu has a pressable control under another', { timeout: 600_000 }, async (t) => {
  const page = await enterMainScreen(product.browsers, t, product.server,
    { contextOptions: { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  const found = [];
  let screens = 0;
  for (const leaf of await menuLeaves(page)) {
    await openLeaf(page, leaf);
    screens += 1;
    found.push(...(await coveredPressables(page)).map((d) => `${leaf.caption}: ${d}`));
    await closeScreen(page);
  }
  assert.ok(screens > 30, `the screens opened: ${screens}`);
  assert.deepEqual(found, []);
});
