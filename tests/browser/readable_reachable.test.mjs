// What a person must see whole and be able to reach, at 1366x768 and on a
// phone held upright (390x844), over the embedded Firebird database: the
// log-in's picture, a list's page bar, a client's page tabs, the settings'
// row of presets and its dark preset's caption, the title bar's close icon
// of a record screen, the blocks of a screen in a tab; and the
// users screen's coloured permission buttons, whose captions must stand out
// from their colour.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, openLoopbackPage } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import { loginScreenReady } from './lib/login-page.mjs';
import {
  WAIT_MS, answered, click, configureLayout, openMenuEntry, openRecordScreen, screenControl, selector,
  watchedMainScreen,
} from './lib/main_screen.mjs';
import { editUser, showTab } from './lib/users_screen.mjs';

const ADMIN_PASSWORD = 'Readable#Test1';
const md5 = (text) => createHash('md5').update(text).digest('hex').toUpperCase();
const product = {};
before(async () => {
  product.browsers = await launchBrowserContexts();
  // The settings screen opens only for an administrator password of one's own.
  product.server = await startServerWithFixtures('firebird',
    { sections: `[Server]\r\nadmin_password_md5=${md5(ADMIN_PASSWORD)}\r\n` });
  configureLayout(product.server, 'menu_type=3\r\n');
}, { timeout: 90_000 });
after(async () => {
  await product.browsers?.close();
  await product.server?.stop();
  product.server?.cleanup();
}, { timeout: 90_000 });

const SIZES = [
  ['1366x768', { viewport: { width: 1366, height: 768 } }],
  ['390x844', {
    viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
      '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1',
  }],
];

// The elements of `selectorText` that are shown but not whole: cut by the
// window, by a box around them that clips, or inside themselves (text
// wider than its box); each as its text and box.
const cutElements = (page, selectorText) => page.evaluate((s) => {
  const view = { left: 0, top: 0, right: document.documentElement.clientWidth, bottom: window.innerHeight };
  const inside = (r, c) => r.left >= c.left - 0.5 && r.right <= c.right + 0.5 && r.top >= c.top - 0.5 &&
    r.bottom <= c.bottom + 0.5;
  return [...document.querySelectorAll(s)].filter((el) => el.offsetParent !== null).filter((el) => {
    const r = el.getBoundingClientRect();
    if (!inside(r, view) || el.scrollWidth > el.clientWidth + 1) return true;
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement)
      if (getComputedStyle(a).overflow !== 'visible' && !inside(r, a.getBoundingClientRect())) return true;
    return false;
  }).map((el) => `${el.textContent.trim() || el.tagName} ${JSON.stringify(el.getBoundingClientRect())}`);
}, selectorText);

// The blocks of the screen open in the main screen's tab (the start page's
// lie in a hidden tab), as one selector.
const shownBlocks = (page) => page.evaluate(() => Object.keys(window).filter((k) => {
  try {
    const c = window[k];
    return /^ovBlock\d+$/.test(c?.config?.name ?? '') && c.el.offsetParent && window.MainForm.pgGeneral.el.contains(c.el);
  } catch {
    return false;
  }
}).map((k) => `#${k}_id`).join(', '));

// The shown elements of `selectorText` cut at a side: past the screen's, past
// a box around them that clips, or with content wider than they are (a
// screen scrolls down, never across).
const acrossScreen = (page, selectorText) => page.evaluate((s) => {
  const beyond = (r, c) => r.left < c.left - 0.5 || r.right > c.right + 0.5;
  const view = { left: 0, right: document.documentElement.clientWidth };
  return [...document.querySelectorAll(s)].filter((el) => el.offsetParent !== null).filter((el) => {
    const r = el.getBoundingClientRect();
    if (beyond(r, view) || el.scrollWidth > el.clientWidth + 1) return true;
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement)
      if (getComputedStyle(a).overflowX !== 'visible' && beyond(r, a.getBoundingClientRect())) return true;
    return false;
  }).map((el) => `${el.textContent.trim().slice(0, 40)} ${JSON.stringify(el.getBoundingClientRect())}`);
}, selectorText);

// Whether a tap at the centre of the element reaches it (nothing lies over it).
const reachable = (page, selectorText) => page.evaluate((s) => {
  const el = document.querySelector(s);
  const r = el.getBoundingClientRect();
  return el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
}, selectorText);

// The contrast of the text colour of `textSelector` with the background
// colour of `boxSelector`, as the accessibility guidelines reckon it (4.5 is
// their least for ordinary text; 1 is none at all).
const contrast = (page, textSelector, boxSelector = textSelector) => page.evaluate(([t, b]) => {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const text = getComputedStyle(document.querySelector(t)).color;
  const box = getComputedStyle(document.querySelector(b)).backgroundColor;
  const [light, dark] = [luminance(text), luminance(box)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}, [textSelector, boxSelector]);

// Starts a new record on the record screen open in the main screen: from
// the title's icon where the layout puts one there, else from the button.
async function startNewRecord(page) {
  const icon = await screenControl(page, 'labNew');
  const shownIcon = icon && await page.locator(icon).isVisible();
  await answered(page, async () => clickAsPerson(page, shownIcon ? icon : await screenControl(page, 'btnNewReg')));
}

for (const [size, options] of SIZES) {
  test(`at ${size} the log-in's picture shows whole`, async (t) => {
    const page = await openLoopbackPage(product.browsers, t, product.server.url + '/', options);
    await loginScreenReady(page);
    // On a phone held upright the log-in shows the logo; elsewhere an icon.
    const picture = '#' + await page.evaluate(() => window.frmLogin.labLogin.config.jsName) + '_id :is(img, i)';
    await page.waitForFunction((s) => {
      const el = document.querySelector(s);
      return el && (el.tagName !== 'IMG' || (el.complete && el.naturalWidth > 0));
    }, picture, { timeout: WAIT_MS });
    assert.equal(await page.evaluate((s) => document.querySelector(s).tagName, picture), options.isMobile ? 'IMG' : 'I');
    assert.deepEqual(await cutElements(page, picture), []);
    await page.screenshot({ path: `/tmp/readable-login-${size}.png` });
  });

  test(`at ${size} a list's page bar shows its count whole`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: options });
    await openRecordScreen(page, 'Empresas', 'SEGUNDA EMPRESA');
    const bar = `${await screenControl(page, 'dbgSearchCRUD')} .ov-dbgrid-pagingbar`;
    assert.equal((await page.textContent(`${bar} .ov-dbgrid-page-info`)).trim(), '1 - 2 de 2');
    assert.deepEqual(await cutElements(page, `${bar} > *`), []);
    await page.screenshot({ path: `/tmp/readable-pager-${size}.png` });
  });

  test(`at ${size} a new client's page tabs show their captions whole`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: options });
    await openMenuEntry(page, 'Clientes');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    await startNewRecord(page);
    const tabs = `${await selector(page, 'pgComplementData')} .ov-tab`;
    await page.locator(tabs, { hasText: 'Endereço Entrega / Cobrança' }).waitFor({ timeout: WAIT_MS });
    assert.deepEqual(await cutElements(page, `${tabs} .ov-tab-caption`), []);
    // Its fields too lie within the screen's width.
    assert.deepEqual(await acrossScreen(page, `:is(${await shownBlocks(page)}) :is(input, select)`), []);
    await page.screenshot({ path: `/tmp/readable-client-tabs-${size}.png` });
    await answered(page, () => clickAsPerson(page, page.locator(tabs, { hasText: 'Endereço Entrega / Cobrança' })));
    assert.equal(await page.locator(tabs, { hasText: 'Endereço Entrega / Cobrança' }).getAttribute('aria-selected'),
      'true');
  });

  test(`at ${size} the Buttons demo's blocks lie whole within the screen`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: options });
    await openMenuEntry(page, 'Buttons');
    const blocks = await shownBlocks(page);
    assert.ok(blocks, 'the demo shows blocks');
    assert.deepEqual(await acrossScreen(page, blocks), []);
    await page.screenshot({ path: `/tmp/readable-buttons-demo-${size}.png` });
  });

  // The close icon is disabled (greyed) while a record is edited: greyed,
  // it must still stand out from its silver box.
  for (const [screen, row] of [['Clientes', null], ['Empresas', 'SEGUNDA EMPRESA']]) {
    test(`at ${size} the ${screen} title bar's close icon draws while browsing and while inserting`, async (t) => {
      const page = await watchedMainScreen(product, t, { contextOptions: options });
      if (row) await openRecordScreen(page, screen, row);
      else await openMenuEntry(page, screen);
      await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
      const exit = await screenControl(page, 'labExit');
      const glyph = `${exit} > i`;
      for (const state of ['browsing', 'inserting']) {
        if (state === 'inserting') await startNewRecord(page);
        assert.notEqual(await page.evaluate((s) => getComputedStyle(document.querySelector(s), '::before').content,
          glyph), 'none', state);
        const box = await page.locator(glyph).boundingBox();
        assert.ok(box.width > 0 && box.height > 0, `${state}: ${JSON.stringify(box)}`);
        const ratio = await contrast(page, glyph, exit);
        assert.ok(ratio >= 2, `${state}: ${ratio.toFixed(2)}`);
        await page.screenshot({ path: `/tmp/readable-title-icon-${screen}-${state}-${size}.png` });
      }
    });
  }

  test(`at ${size} every preset of the settings lies whole in the screen and takes a click`, async (t) => {
    const page = await watchedMainScreen(product, t, { contextOptions: options });
    await click(page, 'btnCfg');
    await page.waitForFunction(() => window.frmInputBox?.ed1 && window.frmInputBox.el.offsetParent !== null, null,
      { timeout: WAIT_MS });
    await page.fill((await selector(page, 'ed1', 'frmInputBox')) + '-inputEl', ADMIN_PASSWORD);
    await click(page, 'btnOk', 'frmInputBox');
    await page.waitForFunction(() => window.frmThemes?.btnOk?.el.offsetParent, null, { timeout: WAIT_MS });
    // The screen slides in: it is measured where it comes to rest.
    await page.waitForFunction(() => {
      const r = JSON.stringify(window.frmThemes.el.getBoundingClientRect());
      const still = r === window.__settingsBox;
      window.__settingsBox = r;
      return still;
    }, null, { timeout: WAIT_MS, polling: 100 });
    const presets = ['btnBlue', 'btnGray', 'btnRed', 'btnOrange', 'btnGreen', 'btnLightBlue', 'btnDarkGray', 'btnSalmon',
      'btnChocolate', 'btnPurple', 'btnDarkMode'];
    for (const name of presets) {
      const preset = await selector(page, name, 'frmThemes');
      assert.deepEqual(await cutElements(page, preset), [], name);
      assert.ok(await reachable(page, preset), name);
    }
    // The dark preset says what it is: its caption whole inside the pill, light on its dark grey.
    const darkMode = await selector(page, 'btnDarkMode', 'frmThemes');
    const caption = `${darkMode} .ov-panel-caption`;
    assert.equal(await page.evaluate((s) => document.querySelector(s)?.innerText, caption), 'Dark Mode');
    assert.deepEqual(await cutElements(page, caption), []);
    const [pill, text] = await page.evaluate((s) => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector(s[1]));
      return [document.querySelector(s[0]).getBoundingClientRect(), range.getBoundingClientRect()];
    }, [darkMode, caption]);
    assert.ok(text.width > 0 && text.left >= pill.left && text.right <= pill.right && text.top >= pill.top &&
      text.bottom <= pill.bottom, `${JSON.stringify(text)} in ${JSON.stringify(pill)}`);
    const ratio = await contrast(page, caption, darkMode);
    assert.ok(ratio >= 4.5, ratio.toFixed(2));
    await page.screenshot({ path: `/tmp/readable-settings-${size}.png` });
    // The last one answers a click (its theme is still to come).
    await answered(page, async () => clickAsPerson(page, await selector(page, 'btnDarkMode', 'frmThemes')));
    await page.locator('.swal2-popup', { hasText: 'In development' }).waitFor({ timeout: WAIT_MS });
  });
}

test('the permission buttons of the users screen are light text on their colour', async (t) => {
  const page = await watchedMainScreen(product, t, { contextOptions: SIZES[0][1] });
  await openRecordScreen(page, 'Usuários', 'ANA EXEMPLO');
  await editUser(page, 'ANA EXEMPLO');
  await showTab(page, 'pgComplementData', /^Permissões$/);
  await page.locator(await selector(page, 'btnMaster')).waitFor({ state: 'visible', timeout: WAIT_MS });
  for (const name of ['btnTotal', 'btnBasic', 'btnMaster']) {
    const button = await selector(page, name);
    const ratio = await contrast(page, button);
    assert.ok(ratio >= 4.5, `${name}: ${ratio.toFixed(2)}`);
  }
  await page.screenshot({ path: '/tmp/readable-permissions-1366x768.png' });
});
