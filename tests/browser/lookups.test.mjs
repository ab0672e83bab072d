// Lookups as a person uses them on the product's main screen over the seeded
// embedded database: the groups the directives make on the companies and
// clients screens, the state popup narrowing as the user types, the city
// search limited to the chosen state, a typed code fetched without a form,
// and the choice written back with the city's IBGE code.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, alertText, answered, closeAlert, closeMessage, configureLayout, enterMainScreen, messageShown, messageText, openMenuEntry,
  screenControl,
} from './lib/main_screen.mjs';

let browsers;
let server;

before(async () => {
  browsers = await launchBrowserContexts();
  // 76 cars: the car popup lists them over two pages of 50.
  server = await startServerWithFixtures('firebird', { sql: Array.from({ length: 71 }, (_, i) =>
    `insert into carros (codigo, descricao) values (${i + 6}, 'VAN TESTE ${String(i + 1).padStart(2, '0')}');`)
    .join('\n') });
  configureLayout(server, 'menu_type=3\r\n');
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

async function openScreen(t, caption, row, contextOptions = {}) {
  const page = await enterMainScreen(browsers, t, server, { contextOptions });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, caption);
  await page.waitForFunction((r) => window.MainForm.dbgSearchCRUD?.el.textContent.includes(r), row,
    { timeout: WAIT_MS });
  return page;
}

// The screen's control of that name: its box, or null when it has none.
const box = (page, name) => page.evaluate((n) => {
  const key = Object.keys(window).find((k) => window[k]?.config?.name === n && window[k].el &&
    window.MainForm.pgGeneral.el.contains(window[k].el));
  if (!key) return null;
  const el = window[key].el;
  const r = el.getBoundingClientRect();
  return { visible: el.offsetParent !== null && r.width > 0, width: r.width, text: el.querySelector('input')?.value };
}, name);

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
// Presses control `name` and waits for the answers.
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
const input = async (page, name) => (await control(page, name)) + '-inputEl';
const inputValue = async (page, name) => page.inputValue(await input(page, name));
// The modal lookup form, shown with its rows.
const modalListed = (page) => page.waitForFunction(() => window.frmLookUp?.config.shown &&
  window.frmLookUp.dbgSearchCRUDLookUp.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, null,
{ timeout: WAIT_MS });
const gridRows = (page, form, grid) => page.evaluate(([f, g]) =>
  [...window[f][g].el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()), [form, grid]);

test('the companies screen: the state lookup has a hidden code and no add button, the city lookup both', async (t) => {
  const page = await openScreen(t, 'Empresas', 'EMPRESA EXEMPLO');
  await press(page, 'btnEditReg');
  const ufCode = await box(page, 'edlkpufs_CodID');
  assert.ok(ufCode && !ufCode.visible, 'hidden state code edit');
  assert.ok((await box(page, 'btnLkpufs')).visible);
  assert.equal(await box(page, 'btnLkpAddufs'), null);
  const cityCode = await box(page, 'edlkpcidades_CodID');
  assert.ok(cityCode.visible);
  assert.equal(Math.round(cityCode.width), 60);
  assert.ok((await box(page, 'btnLkpcidades')).visible);
  assert.ok((await box(page, 'btnLkpAddcidades')).visible);
  await page.screenshot({ path: '/tmp/lookups-companies.png' }).catch(() => {});
});

test('clients: state popup narrows, city search warns without a state, then offers only its cities', async (t) => {
  const page = await openScreen(t, 'Clientes', 'CÓDIGO');
  await press(page, 'labNew');
  assert.equal(Math.round((await box(page, 'edlkpcidades_CodID')).width), 70);
  assert.ok((await box(page, 'btnLkpAddcidades')).visible);

  // No state yet.
  await press(page, 'btnLkpcidades');
  await messageShown(page);
  assert.match(await messageText(page), /Selecione uma UF/);
  await closeMessage(page);

  // The state popup opens at its edit (under it, or right above it when the
  // window has no room below), inside the window, and narrows as the user types.
  await press(page, 'btnLkpufs');
  await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
    window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row').length > 20, null,
  { timeout: WAIT_MS });
  const editBox = await page.locator(await control(page, 'edLkpUFS')).boundingBox();
  const popupBox = await page.evaluate(() => window.frmLookUp_Lite.el.getBoundingClientRect().toJSON());
  const windowHeight = await page.evaluate(() => window.innerHeight);
  const under = popupBox.top >= editBox.y + editBox.height - 4;
  const above = popupBox.bottom <= editBox.y + 4 && editBox.y + editBox.height + popupBox.height > windowHeight;
  assert.ok(Math.abs(popupBox.left - editBox.x) < 4 && (under || above) && popupBox.top >= 0 &&
    popupBox.bottom <= windowHeight,
  `popup ${JSON.stringify(popupBox)} at the edit ${JSON.stringify(editBox)} in a window ${windowHeight} high`);
  // Its "C" and "X" buttons stand inside it, right of the search field.
  const strip = await page.evaluate(() => ['edSearchCRUD1', 'btnClearLookup', 'btnCloseForm']
    .map((n) => window.frmLookUp_Lite[n].el.getBoundingClientRect().toJSON()));
  for (const b of strip.slice(1)) {
    assert.ok(b.width > 20 && b.left >= strip[0].right && b.right <= popupBox.right + 1,
      `button ${JSON.stringify(b)} in the popup ${JSON.stringify(popupBox)} beside ${JSON.stringify(strip[0])}`);
  }
  const search = '#' + (await page.evaluate(() => window.frmLookUp_Lite.edSearchCRUD1.config.jsName)) + '_id-inputEl';
  await page.type(search, 'S', { delay: 30 });
  await page.waitForFunction(() => {
    const rows = [...window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row')];
    return rows.length > 1 && rows.length < 10;
  }, null, { timeout: WAIT_MS });
  await page.type(search, 'P', { delay: 30 });
  await page.waitForFunction(() =>
    window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row').length === 1, null,
  { timeout: WAIT_MS });
  await page.screenshot({ path: '/tmp/lookups-popup.png' }).catch(() => {});
  await answered(page, async () => clickAsPerson(page, page.locator(
    '#' + (await page.evaluate(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.config.jsName)) +
    '_id tr.ov-dbgrid-row').first()));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  assert.equal(await inputValue(page, 'edLkpUFS'), 'SP');

  // The city search lists the state's cities only.
  await press(page, 'btnLkpcidades');
  await modalListed(page);
  const offered = await gridRows(page, 'frmLookUp', 'dbgSearchCRUDLookUp');
  assert.equal(offered.length, 1, offered.join(' / '));
  assert.match(offered[0], /SÃO PAULO/);
  await page.screenshot({ path: '/tmp/lookups-modal.png' }).catch(() => {});

  // Escape writes nothing.
  await answered(page, () => page.keyboard.press('Escape'));
  await page.waitForFunction(() => !window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
  assert.equal(await inputValue(page, 'edlkpcidades_CodID'), '');

  // A double click chooses: the key, the description and the IBGE code.
  await press(page, 'btnLkpcidades');
  await modalListed(page);
  await answered(page, async () => clickAsPerson(page, page.locator(
    '#' + (await page.evaluate(() => window.frmLookUp.dbgSearchCRUDLookUp.config.jsName)) +
    '_id tr.ov-dbgrid-row').first(), { how: 'dblclick' }));
  await page.waitForFunction(() => !window.frmLookUp?.config.shown, null, { timeout: WAIT_MS });
  await page.waitForFunction(async (sel) => document.querySelector(sel)?.value === '1',
    await input(page, 'edlkpcidades_CodID'), { timeout: WAIT_MS });
  assert.equal(await inputValue(page, 'edLkpCIDADES'), 'SÃO PAULO');
  assert.equal(await inputValue(page, 'edLkpCIDADES_SetDS_CODIIBGE'), '3550308');
});

// A state code typed into the popup's search and chosen with Enter at a
// person's speed is the state written back, however soon the Enter follows
// the last key: the list it chooses from is the one the typed text answers.
// A touch keyboard may send no key releases at all while it types.
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
for (const [road, contextOptions, keyMs, enterMs, how] of [
  ['keys 20 ms apart, Enter at once (1366x768)', { viewport: { width: 1366, height: 768 } }, 20, 0, 'click'],
  ['keys 120 ms apart, Enter 150 ms after (1366x768)', { viewport: { width: 1366, height: 768 } }, 120, 150, 'click'],
  ['typed slowly (1366x768)', { viewport: { width: 1366, height: 768 } }, 300, 400, 'click'],
  ['by a touch keyboard on a phone (390x844)', PHONE, 20, 0, 'tap'],
]) {
  test(`the state popup: "SP" and Enter write SP, ${road}`, async (t) => {
    const page = await openScreen(t, 'Clientes', 'CÓDIGO', contextOptions);
    await press(page, 'labNew');
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnLkpufs'), { how }));
    await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
      window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row').length > 20, null,
    { timeout: WAIT_MS });
    const search = '#' + (await page.evaluate(() => window.frmLookUp_Lite.edSearchCRUD1.config.jsName)) + '_id-inputEl';
    await page.waitForFunction((sel) => document.activeElement === document.querySelector(sel), search,
      { timeout: WAIT_MS });
    // Which events each post carried, in order.
    const posted = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/ov/event')) posted.push((r.postDataJSON()?.events || []).map((e) => e.name + ':' + (e.params?.keyCode ?? '')));
    });
    // The person's pace, not waits for the page.
    for (const [i, key] of [...'SP'].entries()) {
      if (i > 0) await page.waitForTimeout(keyMs);
      if (how === 'tap') await page.keyboard.insertText(key);
      else await page.keyboard.press(key);
    }
    await page.waitForTimeout(enterMs);
    await answered(page, () => page.keyboard.press('Enter'));
    await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
    assert.equal(await inputValue(page, 'edLkpUFS'), 'SP', `posts: ${JSON.stringify(posted)}`);
    if (how === 'click') {
      // The release of "P" reached the server before the Enter, however long
      // the typing pause held it back.
      const events = posted.flat();
      assert.ok(events.indexOf('keyup:80') >= 0 && events.indexOf('keyup:80') < events.indexOf('keydown:13'),
        JSON.stringify(posted));
    }
  });
}

// Text put into a code edit (pasted: its keys let only digits through) is
// refused as a number, named in an alert; it fetches nothing and runs no SQL.
test('a typed code and Tab fetch the city without a form; text put in for a code is refused and fetches nothing', async (t) => {
  const page = await openScreen(t, 'Empresas', 'EMPRESA EXEMPLO');
  await press(page, 'btnEditReg');
  const code = await input(page, 'edlkpcidades_CodID');
  await page.fill(code, '2');
  await answered(page, () => page.press(code, 'Tab'));
  await page.waitForFunction(async (sel) => document.querySelector(sel)?.value === 'RIO DE JANEIRO',
    await input(page, 'edLkpCIDADES'), { timeout: WAIT_MS });
  assert.ok(!(await page.evaluate(() => window.frmLookUp?.config.shown)), 'no lookup form');
  for (const typed of ['1 or 1=1', "'", "%'", '&']) {
    await page.fill(code, typed);
    await answered(page, () => page.press(code, 'Tab'));
    assert.ok(await alertText(page), `an alert for ${typed}`);
    await closeAlert(page);
    assert.ok(!(await page.evaluate(() => window.frmMessage?.config.shown)), `no database message for ${typed}`);
    assert.equal(await inputValue(page, 'edLkpCIDADES'), 'RIO DE JANEIRO', typed);
  }
  await press(page, 'btnCancelReg');
});

// Tab in the popup's search goes on to its list, not to the screen behind
// it (here a client's vehicles form under the car popup); the popup stays
// open and a click chooses from there.
// A new vehicle of client FULANO on the clients screen: `inV` names a control
// of the vehicles form, `openCars` opens its car popup with its rows listed.
async function newVehicle(t, contextOptions) {
  const page = await openScreen(t, 'Clientes', 'CÓDIGO', contextOptions);
  await page.fill(await input(page, 'edQuickSearch'), 'FULANO');
  await press(page, 'btnQuickSearch');
  await answered(page, async () => clickAsPerson(page,
    page.locator(`${await control(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`, { hasText: 'FULANO' }).first()));
  await press(page, 'labOptions');
  await answered(page, () => clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Veículos' })));
  const V = 'frmCadCLIENTES_VEICULOS';
  await page.waitForFunction((f) => window[f]?.config.shown, V, { timeout: WAIT_MS });
  const inV = (name) => page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [V, name]);
  await answered(page, async () => clickAsPerson(page, await inV('btnNewReg')));
  const openCars = async () => {
    await answered(page, async () => clickAsPerson(page, await inV('btnLkpcarros')));
    await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
      window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row').length > 1, null,
    { timeout: WAIT_MS });
  };
  return { page, inV, openCars };
}

test('Tab in the car popup\'s search moves to its list, which still chooses', async (t) => {
  const { page, inV, openCars } = await newVehicle(t);
  await openCars();
  const focus = () => page.evaluate(() => ({
    inList: window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.contains(document.activeElement),
    inSearch: window.frmLookUp_Lite.edSearchCRUD1.el.contains(document.activeElement),
    open: !!window.frmLookUp_Lite?.config.shown,
  }));
  assert.deepEqual(await focus(), { inList: false, inSearch: true, open: true });
  // Nothing listed: the search keeps the focus.
  await answered(page, () => page.keyboard.type('ZZZ', { delay: 30 }));
  await page.waitForFunction(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.offsetParent === null, null,
    { timeout: WAIT_MS });
  await answered(page, () => page.keyboard.press('Tab'));
  await page.waitForFunction(() => window.frmLookUp_Lite.edSearchCRUD1.el.contains(document.activeElement), null,
    { timeout: WAIT_MS });
  assert.deepEqual(await focus(), { inList: false, inSearch: true, open: true });
  for (let i = 0; i < 3; i++) await answered(page, () => page.keyboard.press('Backspace'));
  await page.waitForFunction(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row')
    .length > 1, null, { timeout: WAIT_MS });
  await answered(page, () => page.keyboard.press('Tab'));
  await page.waitForFunction(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.contains(document.activeElement),
    null, { timeout: WAIT_MS });
  assert.deepEqual(await focus(), { inList: true, inSearch: false, open: true });
  await page.screenshot({ path: '/tmp/lookups-popup-tab.png' }).catch(() => {});

  const grid = '#' + (await page.evaluate(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.config.jsName)) + '_id';
  await answered(page, () => clickAsPerson(page,
    page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'HATCH EXEMPLO 1.6' }).first()));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  assert.equal(await page.inputValue(await inV('edLkpCARROS') + '-inputEl'), 'HATCH EXEMPLO 1.6');
});

// Over 76 cars the popup's list has a page bar. With the focus in the list,
// moving within the popup (its next arrow, its count, its search) keeps it
// open, and page 2's rows choose (Enter in the search takes the current row,
// the first); pressing outside it still cancels.
for (const { name, viewport, touch, chosen } of [
  { name: 'a desktop by mouse', viewport: { width: 1366, height: 768 }, touch: false, chosen: 'VAN TESTE 46' },
  { name: 'a phone by touch', viewport: { width: 390, height: 844 }, touch: true, chosen: 'VAN TESTE 60' },
]) {
  test(`the car popup's page bar moves within it on ${name}; page 2 chooses, outside cancels`, async (t) => {
    const { page, inV, openCars } = await newVehicle(t, touch ? { viewport, isMobile: true, hasTouch: true } : { viewport });
    const hit = (locator) => clickAsPerson(page, locator, { how: touch ? 'tap' : 'click' });
    const shown = () => page.evaluate(() => !!window.frmLookUp_Lite?.config.shown);
    const carTyped = async () => page.inputValue(await inV('edLkpCARROS') + '-inputEl');
    const intoList = async () => {
      await answered(page, () => page.keyboard.press('Tab'));
      await page.waitForFunction(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.contains(document.activeElement),
        null, { timeout: WAIT_MS });
    };

    await openCars();
    const popup = page.locator(`#${await page.evaluate(() => window.frmLookUp_Lite.el.id)}`);
    const part = async (n) => popup.locator(await page.evaluate((x) => `#${window.frmLookUp_Lite[x].config.jsName}_id`, n));
    const grid = await part('dbgSearchCRUDLookUpLite');
    await intoList();
    await answered(page, async () => hit(await part('labPageNext_dbgSearchCRUDLookUpLite')));
    await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown ||
      window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.textContent.includes('VAN TESTE 71'), null, { timeout: WAIT_MS });
    assert.ok(await shown(), 'the popup stays open on page 2');
    assert.equal(await (await part('edPageNumber_dbgSearchCRUDLookUpLite')).locator('input').inputValue(), '2');
    await page.screenshot({ path: `/tmp/lookups-popup-page2-${viewport.width}.png` }).catch(() => {});
    // Back in the list, a press on its count (which takes no focus) or its
    // search keeps it open too.
    const search = await part('edSearchCRUD1');
    await hit(search);
    await page.waitForFunction(() => window.frmLookUp_Lite.edSearchCRUD1.el.contains(document.activeElement), null,
      { timeout: WAIT_MS });
    await intoList();
    for (const within of [await part('labTotReg'), search]) {
      await answered(page, () => hit(within));
      assert.ok(await shown(), `the popup stays open after a press on ${within}`);
    }
    await answered(page, () => (touch ? hit(grid.locator('tr.ov-dbgrid-row', { hasText: chosen }))
      : page.keyboard.press('Enter')));
    await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
    assert.equal(await carTyped(), chosen);

    // A press on the form behind the popup cancels: the chosen car stays.
    await openCars();
    await intoList();
    const popupBox = await page.evaluate(() => window.frmLookUp_Lite.el.getBoundingClientRect().toJSON());
    const y = popupBox.y + popupBox.height + 10 < viewport.height ? popupBox.y + popupBox.height + 10 : popupBox.y - 10;
    // Raw on purpose: a press at a spot outside the popup, on whatever lies there.
    await answered(page, () => (touch ? page.touchscreen.tap(popupBox.x + 5, y) : page.mouse.click(popupBox.x + 5, y)));
    await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
    assert.equal(await carTyped(), chosen);
  });
}
