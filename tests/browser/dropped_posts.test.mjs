// A post the browser gave up on (every try answered 503, as a server under
// load, a restart or a network blip answers) leaves the page in step with the
// server: once posts go through again the connection bar says so, in the
// session's language, and goes; the next click acts, and what a lost save
// carried is saved by the next one. On the product's main screen over the
// default embedded Firebird with the fixtures.
import assert from 'node:assert/strict';
import { test } from './lib/timed-test.mjs';
import {
  WAIT_MS, answered, enterInLanguage, openMenuEntry, productOverFixtures, revealEntry, screenControl, tabsOf,
  watchedMainScreen,
} from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const product = productOverFixtures('firebird', 'menu_type=3\r\n');
// A drop takes the first try and three more, 7 s apart in all.
const DROP_MS = 60_000;

// Answers 503 to every event post whose body `refused` matches, from
// `action` on until the page has given one up (the bar keeps the error
// alone); then posts go through again. With `taken` the server gets the
// first try, whose answer is lost on the way.
async function dropPost(page, refused, action, { taken = false } = {}) {
  let count = 0;
  const handler = async (route) => {
    if (!refused.test(route.request().postData() || '')) return route.continue();
    count += 1;
    if (taken && count === 1) await route.fetch();
    return route.fulfill({ status: 503, headers: { 'Retry-After': '1' }, body: 'Server busy\n' });
  };
  await page.route('**/ov/event', handler);
  try {
    await action();
    await page.waitForFunction(() => {
      const bar = document.querySelector('.ov-connection-bar');
      return bar && !bar.hidden && !bar.classList.contains('ov-connection-restored') &&
        bar.querySelector('.ov-connection-retry').textContent === '' && !window.ov.posting;
    }, null, { timeout: DROP_MS });
  } finally {
    await page.unroute('**/ov/event', handler);
  }
  // The browser's own lines about the refused posts are no script errors.
  page.errors = page.errors.filter((e) => !/\b503\b/.test(e));
}

// Once a post goes through, the bar says so, takes no clicks, and goes.
async function barSaysBack(page, text = 'Conexão restabelecida') {
  await page.waitForFunction((t) => {
    const bar = document.querySelector('.ov-connection-bar');
    return !bar.hidden && bar.classList.contains('ov-connection-restored') && bar.textContent === t &&
      getComputedStyle(bar).pointerEvents === 'none';
  }, text, { timeout: WAIT_MS });
  await page.waitForFunction(() => document.querySelector('.ov-connection-bar').hidden, null, { timeout: WAIT_MS });
}

// The clients screen is open in the active tab, its menu entry (`row`) marked.
async function clientsShown(page, row) {
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  assert.deepEqual((await tabsOf(page, 'MainForm')).filter((tab) => tab.active).map((tab) => tab.caption), ['Clientes']);
  assert.equal(await page.locator(row).getAttribute('aria-selected'), 'true');
}

test('a menu click given up on leaves its entry unmarked, and once posts go through a click opens it',
  { timeout: 180_000 }, async (t) => {
    const page = await watchedMainScreen(product, t);
    const leaf = await revealEntry(page, 'Clientes');
    const row = `.ov-tree-row[data-node="${leaf}"]`;
    await dropPost(page, /"name":"nodeclick"/, () => clickAsPerson(page, row));
    // The server has not chosen the entry: the menu says so.
    assert.equal(await page.locator(row).getAttribute('aria-selected'), 'false');
    await barSaysBack(page);
    await openMenuEntry(page, 'Clientes');
    await clientsShown(page, row);
  });

// In English, as the log-in screen's combo chose.
test('a menu click the server took, its answer lost, shows what it opened once posts go through',
  { timeout: 180_000 }, async (t) => {
    const page = await enterInLanguage(product.browsers, t, product.server, 'en_US', 'en-US');
    const leaf = await revealEntry(page, 'Clientes');
    const row = `.ov-tree-row[data-node="${leaf}"]`;
    await dropPost(page, /"name":"nodeclick"/, () => clickAsPerson(page, row), { taken: true });
    await barSaysBack(page, 'Connection restored');
    await clientsShown(page, row);
  });

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
// The shown control that does `role` (Edit, Save): the title's icon or the
// button bar's button.
async function roleControl(page, role) {
  for (const name of [`lab${role}`, `btn${role}Reg`]) {
    const found = await screenControl(page, name);
    if (found && await page.locator(found).isVisible()) return found;
  }
  assert.fail(`nothing shown does ${role}`);
}
const stateText = async (page) => page.locator(await control(page, 'labState')).textContent();

test('a save given up on keeps what was typed and says the record is still being edited; the next save stores it',
  { timeout: 180_000 }, async (t) => {
    const page = await watchedMainScreen(product, t);
    await openMenuEntry(page, 'Clientes');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', 'OFICINA MODELO BETA');
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    const grid = await control(page, 'dbgSearchCRUD');
    const found = page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'OFICINA MODELO BETA' }).first();
    await answered(page, () => clickAsPerson(page, found.locator('td:visible').first(), { how: 'dblclick' }));
    await answered(page, async () => clickAsPerson(page, await roleControl(page, 'Edit')));
    assert.match(await stateText(page), /edi/i);
    const name = (await control(page, 'edNOME')) + '-inputEl';
    await answered(page, () => clickAsPerson(page, name, { clickCount: 3 }));
    // The typing's posts and the save's are given up on.
    const save = await roleControl(page, 'Save');
    await dropPost(page, /"events"/, async () => {
      await page.keyboard.type('OFICINA SALVA DEPOIS DA QUEDA');
      await clickAsPerson(page, save);
    });
    await barSaysBack(page);
    assert.equal(await page.inputValue(name), 'OFICINA SALVA DEPOIS DA QUEDA');
    assert.match(await stateText(page), /edi/i);

    await answered(page, () => clickAsPerson(page, save));
    await page.waitForFunction((s) => !/edi/i.test(document.querySelector(s)?.textContent ?? ''),
      await control(page, 'labState'), { timeout: WAIT_MS });
    await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', 'SALVA DEPOIS DA QUEDA');
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    await page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'OFICINA SALVA DEPOIS DA QUEDA' })
      .waitFor({ timeout: WAIT_MS });
  });
