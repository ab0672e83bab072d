// The main screen reached as a person reaches it: the product's log-in screen,
// a user of the fixtures (lib/fixtures.mjs) and a company choice.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { configName, launchBrowserContexts, openLoopbackPage } from './harness.mjs';
import { ADMIN, SEEDED_COMPANY, startServerWithFixtures } from './fixtures.mjs';
import { loginScreenReady } from './login-page.mjs';
import { clickAsPerson } from './pointer.mjs';
// (node:test's own hooks: the time-limited ones of timed-test.mjs register a
// hook of their own on import, and the benchmarks use this file too.)
import { after, before } from 'node:test';

export const WAIT_MS = 20_000;
const HOOK_MS = 90_000;

// Every new session reads the configuration: the server's first text plus
// these [Layout] lines (e.g. 'menu_type=3\r\n').
export function configureLayout(server, layout = '') {
  writeFileSync(join(server.home, 'files', configName), server.baseConfig + '[Layout]\r\n' + layout);
}

export const selector = (page, name, form = 'MainForm') =>
  page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [form, name]);
export const click = async (page, name, form) => clickAsPerson(page, await selector(page, name, form));

// A page of a new context (see openLoopbackPage) that logged in and entered
// the company; resolves once the main screen shows the user's name.
export async function enterMainScreen(browsers, t, server,
  { user = ADMIN, company = SEEDED_COMPANY, contextOptions = {} } = {}) {
  const page = await openLoopbackPage(browsers, t, server.url + '/', contextOptions);
  await loginScreenReady(page);
  await keepToasts(page);
  await page.fill((await selector(page, 'edUserName', 'frmLogin')) + '-inputEl', user.email);
  await page.fill((await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', user.password);
  const companies = `${await selector(page, 'dbgCompanies', 'frmLogin')} tr.ov-dbgrid-row`;
  await click(page, 'btnLog_In', 'frmLogin');
  // A user of one company enters it at once; the others choose.
  await page.waitForFunction((rows) => window.MainForm?.labUser?.el?.textContent ||
    document.querySelector(rows), companies, { timeout: WAIT_MS });
  if (!await page.evaluate(() => !!window.MainForm?.labUser?.el?.textContent)) {
    await clickAsPerson(page, page.locator(companies, { hasText: company.name }));
    await click(page, 'btnEnter', 'frmLogin');
  }
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  return page;
}

// Context options whose language cookie, as the log-in screen's combo writes
// it, starts the sessions in `language` (as 'en_US').
export const inLanguage = (language) => ({
  storageState: {
    cookies: [{ name: '_languageORVENTAPLISTO', value: language, domain: '127.0.0.1', path: '/', expires: -1,
      httpOnly: false, secure: false, sameSite: 'Lax' }],
    origins: [],
  },
});

// A toast goes by itself after a moment (the welcome one after two seconds):
// the page keeps what each one said, in order, for `toastSeen`.
const keepToasts = (page) => page.evaluate(() => {
  window.__ovToastsSeen = [];
  new MutationObserver(() => {
    for (const text of document.querySelectorAll('.ov-toast-text:not([data-seen])')) {
      text.dataset.seen = '';
      window.__ovToastsSeen.push(text.textContent);
    }
  }).observe(document.body, { childList: true, subtree: true });
});

// The text of the first toast the page has shown that holds `part`, whether
// or not it is still there; waits for one.
export const toastSeen = async (page, part) => (await page.waitForFunction((p) =>
  window.__ovToastsSeen.find((text) => text.includes(p)), part, { timeout: WAIT_MS })).jsonValue();

// A page of a browser in `locale` (as 'en-US') whose session chose
// `language` (as 'pt_BR') in the log-in screen's combo, logged in as the
// master and on the main screen of the seeded company; the test fails when
// the page has shown a script error by its end.
export async function enterInLanguage(browsers, t, server, language, locale,
  viewport = { width: 1366, height: 768 }) {
  const page = await openLoopbackPage(browsers, t, server.url + '/', { viewport, locale });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await loginScreenReady(page);
  const combo = await selector(page, 'cbLanguage', 'frmLogin');
  await clickAsPerson(page, combo + ' .ov-combo-html-field');
  await Promise.all([
    page.waitForNavigation({ timeout: WAIT_MS }),
    clickAsPerson(page, page.locator(combo + ' li', { hasText: language })),
  ]);
  await loginScreenReady(page);
  assert.equal(await page.evaluate(() => window.frmLogin.cbLanguage.config.text), language);
  await page.keyboard.type(ADMIN.email);
  await clickAsPerson(page, (await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(ADMIN.password);
  const companies = `${await selector(page, 'dbgCompanies', 'frmLogin')} tr.ov-dbgrid-row`;
  await click(page, 'btnLog_In', 'frmLogin');
  // A user of one company enters it at once; the master chooses.
  await page.waitForFunction((rows) => window.MainForm?.labUser?.el?.textContent ||
    document.querySelector(rows), companies, { timeout: WAIT_MS });
  if (await page.locator(companies).count()) {
    await clickAsPerson(page, page.locator(companies, { hasText: SEEDED_COMPANY.name }));
    await click(page, 'btnEnter', 'frmLogin');
  }
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  return page;
}

// The product's server over the fixtures on database `kind`, with the menu
// layout `layout`, and a browser: the test file's before and after hooks
// start and stop them; `product.server` and `product.browsers` once started.
export function productOverFixtures(kind = 'sqlite', layout = 'menu_type=3\r\n') {
  const product = {};
  before(async () => {
    product.browsers = await launchBrowserContexts();
    product.server = await startServerWithFixtures(kind);
    configureLayout(product.server, layout);
  }, { timeout: HOOK_MS });
  after(async () => {
    await product.browsers?.close();
    await product.server?.stop();
    product.server?.cleanup();
  }, { timeout: HOOK_MS });
  return product;
}

// The main screen of `product` (see productOverFixtures) for test `t`, which
// fails when the page has shown a script error by its end.
export async function watchedMainScreen(product, t, options) {
  const page = await enterMainScreen(product.browsers, t, product.server, options);
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  return page;
}

// The number of times the page has had every answer in (the runtime's
// `ov:idle`), counted from the first call in this document; resolves once no
// post is in flight. (A new document starts a new count.) The page also
// keeps where its last press went down and came up, for a failure's message.
const quietCount = (page) => page.evaluate((ms) => {
  if (window.__ovQuiet === undefined) {
    window.__ovQuiet = 0;
    document.addEventListener('ov:idle', () => { window.__ovQuiet += 1; });
    window.__ovLastPress = {};
    const name = (n) => (n instanceof Element
      ? `<${n.tagName.toLowerCase()}${n.id ? '#' + n.id : ''}${[...n.classList].slice(0, 2).map((c) => '.' + c).join('')}>`
      : String(n));
    for (const type of ['pointerdown', 'pointerup', 'click']) {
      document.addEventListener(type, (e) => {
        if (type === 'pointerdown') window.__ovLastPress = {};
        window.__ovLastPress[type] = name(e.target);
      }, true);
    }
  }
  if (!window.ov?.posting) return window.__ovQuiet;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('earlier answers never came')), ms);
    document.addEventListener('ov:idle', () => {
      clearTimeout(timer);
      resolve(window.__ovQuiet);
    }, { once: true });
  });
}, WAIT_MS);

// Runs `action` and waits until the page has every answer it caused: until,
// after the action, nothing is in flight and an answer has come in since it
// began. A post that something earlier left for later (a closed alert posts
// its answer a moment after it is gone) may go and be answered between the
// start and the action's own post: its end is not the action's, for once the
// action is done its post is in flight or answered already.
export async function answered(page, action) {
  const before = await quietCount(page);
  await action();
  await page.waitForFunction((n) => !window.ov?.posting && (window.__ovQuiet ?? Infinity) > n, before,
    { timeout: WAIT_MS }).catch(async () => assert.fail(`no answer: ${await pageState(page, before)}`));
}

// What the page was doing when an answer never came, for the failure's message.
const pageState = (page, before) => page.evaluate((n) => JSON.stringify({
  posting: !!window.ov?.posting, answersBefore: n, answersNow: window.__ovQuiet,
  alerts: [...document.querySelectorAll('.swal2-container')].map((c) => c.className + ': ' + c.textContent.slice(0, 60)),
  lastPress: window.__ovLastPress, focus: document.activeElement?.id || document.activeElement?.tagName,
}), before).catch((e) => `unknown (${e.message})`);

// Resolves once nothing on the page glides any more (blocks resized by an
// answer move over 0.3 s after it is in): a person clicks what stands still.
export const layoutSettled = (page) => page.waitForFunction(() =>
  !document.getAnimations().some((a) => a instanceof CSSTransition && a.playState === 'running'),
null, { timeout: WAIT_MS });

// The node ids of the side menu's leaf whose text is `caption` (a string, or
// a pattern) and of the groups above it, the top one first.
export async function menuPath(page, caption) {
  const pattern = caption instanceof RegExp ? caption.source : `^${caption.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  const path = await page.evaluate((source) => {
    const re = new RegExp(source, 'i');
    const row = [...window.MainForm.UniTreeMainMenu.el.querySelectorAll('.ov-tree-row:not(.ov-tree-parent)')]
      .find((r) => re.test(r.querySelector('.ov-tree-text').textContent.trim()));
    if (!row) return null;
    const rows = [row.dataset.node];
    for (let list = row.parentElement.parentElement; list && list.classList.contains('ov-tree-list');
      list = list.parentElement.parentElement) {
      const parentRow = list.previousElementSibling;
      if (!parentRow || !parentRow.classList.contains('ov-tree-row')) break;
      rows.unshift(parentRow.dataset.node);
    }
    return rows;
  }, pattern);
  if (!path) throw new Error(`the menu has no entry ${caption}`);
  return path;
}

// Opens the groups of the side menu above the leaf whose text is `caption`
// (a string, or a pattern) and gives the leaf's node id.
export async function revealEntry(page, caption) {
  const path = await menuPath(page, caption);
  const leaf = path.pop();
  for (const node of path) {
    const expanded = await page.evaluate((n) =>
      document.querySelector(`.ov-tree-row[data-node="${n}"]`).getAttribute('aria-expanded') === 'true', node);
    if (!expanded) await answered(page, () => clickAsPerson(page, `.ov-tree-row[data-node="${node}"]`));
  }
  return leaf;
}

// Clicks the menu leaf whose text is `caption` (a string or a pattern),
// opening the docked menu and the groups above the leaf first; with `wait`
// it resolves once the click's answers are in.
export async function openMenuEntry(page, caption, wait = true) {
  if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
    await click(page, 'btnMenu');
    await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200,
      null, { timeout: WAIT_MS });
  }
  const leaf = await revealEntry(page, caption);
  const clickLeaf = () => clickAsPerson(page, `.ov-tree-row[data-node="${leaf}"]`);
  if (wait) await answered(page, clickLeaf);
  else await clickLeaf();
}

// Opens a menu entry's record screen and waits until its grid lists `row`.
export async function openRecordScreen(page, caption, row) {
  await openMenuEntry(page, caption);
  await page.waitForFunction((r) => window.MainForm.dbgSearchCRUD?.el.textContent.includes(r), row,
    { timeout: WAIT_MS });
}

// A control of the screen open in the main screen's tabs by its name (the
// main screen's own control of the same name keeps `MainForm.<name>`).
// (An embedded frame of another origin is a global too; reading it throws.)
export const screenControl = (page, name) => page.evaluate((n) => {
  const key = Object.keys(window).find((k) => {
    try {
      return window[k]?.config?.name === n && window[k].el && window.MainForm.pgGeneral.el.contains(window[k].el);
    } catch {
      return false;
    }
  });
  return key && `#${key}_id`;
}, name);

// A control of the screen open in the main screen's tabs that must be there.
export async function requiredControl(page, name) {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
}

// The name of the control that holds the focus (its element's id when it
// has no global).
const FOCUSED_NAME = () => {
  const el = document.activeElement.closest('.ov-ctl');
  return el ? window[el.id.replace(/_id$/, '')]?.name ?? el.id : null;
};
export const focusedName = (page) => page.evaluate(FOCUSED_NAME);
// Resolves once control `name` holds the focus (given a moment after an answer).
export const focusComes = (page, name) =>
  page.waitForFunction(`(${FOCUSED_NAME})() === ${JSON.stringify(name)}`, null, { timeout: WAIT_MS });

// The shown tabs of the page control `pgGeneral` of `form`.
export const tabsOf = (page, form) => page.evaluate((f) =>
  [...window[f].pgGeneral.el.querySelectorAll(':scope > .ov-tabbar > .ov-tab')].filter((t) => !t.hidden).map((t) => ({
    caption: t.textContent.replace('\u00d7', '').trim(),
    active: t.classList.contains('ov-tab-active'),
  })), form);

// The message form of errors and warnings (shown once a user is logged in).
export const messageShown = (page) => page.waitForFunction(() => window.frmMessage && window.frmMessage.config.shown &&
  !window.frmMessage.el.classList.contains('ov-unshown'), null, { timeout: WAIT_MS });
export const messageText = (page) => page.evaluate(() => window.frmMessage.memoMensagem.el.textContent);
export async function closeMessage(page) {
  await click(page, 'btnOk', 'frmMessage');
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
}

// The text of the alert (SweetAlert2) once it shows.
export async function alertText(page) {
  const popup = page.locator('.swal2-popup');
  await popup.waitFor({ timeout: WAIT_MS });
  return (await popup.locator('.swal2-html-container').textContent()).trim();
}
// Confirms the alert (by `hit`, a click unless told) and waits until it is
// gone and its answer is in. An alert still opening is waited for: its
// container comes before its button shows.
export async function closeAlert(page, hit = (button) => clickAsPerson(page, button)) {
  const button = page.locator('.swal2-container .swal2-confirm');
  await button.waitFor({ state: 'visible', timeout: WAIT_MS });
  await answered(page, () => hit(button));
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
}

// Waits until the page is where a person would go on from: every answer in,
// and every alert those answers brought (however late in them) confirmed and
// its answer in too. Gives the texts of the alerts it closed.
export async function settle(page, hit) {
  const closed = [];
  for (;;) {
    await quietCount(page);
    if (!await page.locator('.swal2-container').count()) return closed;
    closed.push(await alertText(page));
    await closeAlert(page, hit);
  }
}

// Opens a modal lookup by `open` (a click on its search button) and chooses
// the first row that shows `text`; resolves once the lookup is gone.
export async function chooseInLookUp(page, open, text) {
  await answered(page, open);
  await page.waitForFunction(() => window.frmLookUp?.config.shown &&
    window.frmLookUp.dbgSearchCRUDLookUp.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, null,
  { timeout: WAIT_MS });
  const grid = '#' + (await page.evaluate(() => window.frmLookUp.dbgSearchCRUDLookUp.config.jsName)) + '_id';
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: text }).first(),
    { how: 'dblclick' }));
  await page.waitForFunction(() => !window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
}
