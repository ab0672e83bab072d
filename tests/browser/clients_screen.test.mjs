// The clients screen as a person uses it on the product's main screen over
// the seeded database (SQLite, so that the test can change rows under it): a new client's person type and document
// mask, the postal code filled from a look-up service (a stub on loopback
// the test starts), the phone button, and client 2's vehicles and revisions
// in their detail forms.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, closeMessage, configureLayout, enterMainScreen, messageShown, messageText, openMenuEntry,
  screenControl,
} from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { walkFocus } from './lib/tab_walk.mjs';
import { startPostalCodeStub } from './lib/postal_code_stub.mjs';

let browsers;
let server;
let stub;
before(async () => {
  browsers = await launchBrowserContexts();
  stub = await startPostalCodeStub();
  server = await startServerWithFixtures('sqlite', {
    sections: `[Services]\r\npostal_code_service=http://127.0.0.1:${stub.address().port}/\r\n`,
  });
  configureLayout(server, 'menu_type=3\r\n');
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
  await new Promise((resolve) => (stub ? stub.close(resolve) : resolve()));
});

// A statement on the server's database, its rows as sqlite3 prints them.
const sql = (statement) => execFileSync('sqlite3', [server.databaseFile, statement],
  { encoding: 'utf8', timeout: 30_000 }).trim();

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
const input = async (page, name) => (await control(page, name)) + '-inputEl';
const value = async (page, name) => page.inputValue(await input(page, name));
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
// The rows of a grid of the detail form `form`.
const detailRows = (page, form) => page.evaluate((f) =>
  [...window[f].dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent.trim()), form);
const detailShown = (page, form) => page.waitForFunction((f) => window[f]?.config.shown &&
  window[f].dbgSearchCRUD.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, form, { timeout: WAIT_MS });
const inDetail = (page, form, name) => page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [form, name]);

async function clientsScreen(t, viewport = { width: 1366, height: 768 }) {
  const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await page.screenshot({ path: `/tmp/clients-list-${viewport.width}.png` }).catch(() => {});
  return page;
}

// Finds client `name` by the quick search (the first search shows none) and
// selects its row.
async function selectClient(page, name) {
  await page.fill(await input(page, 'edQuickSearch'), name);
  await press(page, 'btnQuickSearch');
  const grid = await control(page, 'dbgSearchCRUD');
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: name }).first()));
}

async function openDetail(page, item, form) {
  await press(page, 'labOptions');
  await answered(page, () => clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: item })));
  await detailShown(page, form);
}

// The page bar under the list: the page edit, the count label and whether
// each move is offered (enabled, in black).
async function pageBar(page) {
  const names = ['edPageNumber_', 'labPageCurrPage_', 'labPageFirst_', 'labPagePrior_', 'labPageNext_', 'labPageLast_'];
  const selectors = await Promise.all(names.map((n) => control(page, n + 'dbgSearchCRUD')));
  return page.evaluate((sels) => {
    const [edit, count, ...moves] = sels.map((s) => document.querySelector(s));
    return {
      page: edit.querySelector('input').value,
      count: count.textContent,
      offered: moves.map((m) => !m.classList.contains('ov-disabled') && getComputedStyle(m).color === 'rgb(0, 0, 0)'),
    };
  }, selectors);
}

// The list opens empty (its first search shows none): the bar stands on
// page 1 of 1 with no move offered, as after any search of one page.
test('the empty first list puts the page bar on page 1 of 1, every move greyed', async (t) => {
  const page = await clientsScreen(t);
  const count = await control(page, 'labPageCurrPage_dbgSearchCRUD');
  await page.waitForFunction((sel) => document.querySelector(sel).textContent === ' - 1', count, { timeout: WAIT_MS });
  assert.deepEqual(await pageBar(page), { page: '1', count: ' - 1', offered: [false, false, false, false] });
  await page.screenshot({ path: '/tmp/clients-empty-bar-1366.png' });

  await press(page, 'btnQuickSearch');
  const grid = await control(page, 'dbgSearchCRUD');
  await page.locator(`${grid} tr.ov-dbgrid-row`).first().waitFor({ timeout: WAIT_MS });
  assert.deepEqual(await pageBar(page), { page: '1', count: ' - 1', offered: [false, false, false, false] });
});

// The list on a desktop: every column title reads whole, and the columns
// take the grid's width instead of leaving half of it empty.
test('at 1366x768 the list shows its column titles whole across the grid', async (t) => {
  const page = await clientsScreen(t);
  await press(page, 'btnQuickSearch');
  const grid = await control(page, 'dbgSearchCRUD');
  await page.locator(`${grid} tr.ov-dbgrid-row`).first().waitFor({ timeout: WAIT_MS });
  const header = await page.locator(grid).evaluate((el) => {
    const titles = [...el.querySelectorAll('th')].filter((th) => th.offsetParent !== null);
    return {
      cut: titles.filter((th) => th.scrollWidth > th.clientWidth + 1).map((th) => th.textContent.trim()),
      titles: titles.map((th) => th.textContent.trim()),
      used: titles.reduce((sum, th) => sum + th.getBoundingClientRect().width, 0) / el.clientWidth,
    };
  });
  assert.deepEqual(header.cut, [], JSON.stringify(header.titles));
  assert.ok(header.titles.length >= 5, JSON.stringify(header.titles));
  assert.ok(header.used > 0.9, `the columns take ${header.used} of the grid`);
});

test('a new client is a person with the CPF mask, a company gets the CNPJ one; the postal code fills the address', async (t) => {
  const page = await clientsScreen(t);
  await press(page, 'labNew');
  const type = `${await control(page, 'edTipoPessoa')} select`;
  assert.equal(await page.locator(type).evaluate((s) => s.options[s.selectedIndex]?.text), 'Física');
  const document = await input(page, 'edCnpjCpf');
  const typed = async (digits) => {
    await page.fill(document, '');
    await clickAsPerson(page, document);
    // Typing starts at the field's first position, wherever the click fell.
    await page.keyboard.press('Home');
    await page.keyboard.type(digits, { delay: 10 });
    return page.inputValue(document);
  };
  assert.equal(await typed('12345678901'), '123.456.789-01');
  await answered(page, () => page.selectOption(type, { label: 'Jurídica' }));
  assert.equal(await typed('11222333000181'), '11.222.333/0001-81');
  await answered(page, () => page.selectOption(type, { label: 'Física' }));
  assert.equal(await typed('11144477735'), '111.444.777-35');

  // Leaving the postal code asks the service; its answer fills the address.
  await clickAsPerson(page, await input(page, 'edCep'));
  await page.keyboard.type('01001000', { delay: 10 });
  await answered(page, () => page.keyboard.press('Tab'));
  await page.waitForFunction((sel) => document.querySelector(sel)?.value === 'Praça da Sé',
    await input(page, 'edENDERECO'), { timeout: WAIT_MS });
  assert.equal(stub.asked.at(-1), '/ws/01001000/json/');
  await page.screenshot({ path: '/tmp/clients-new-1366.png' }).catch(() => {});
  assert.equal(await value(page, 'edBAIRRO'), 'Sé');
  assert.equal(await value(page, 'edLkpUFS'), 'SP');
  assert.equal(await value(page, 'edLkpCIDADES'), 'SÃO PAULO');
  await page.screenshot({ path: '/tmp/clients-new-1366.png' }).catch(() => {});

  // A code the service does not know changes nothing and says so.
  await page.fill(await input(page, 'edCep'), '');
  await clickAsPerson(page, await input(page, 'edCep'));
  await page.keyboard.type('99999999', { delay: 10 });
  await answered(page, () => page.keyboard.press('Tab'));
  await messageShown(page);
  assert.match(await messageText(page), /CEP Inválido/);
  await closeMessage(page);
  assert.equal(await value(page, 'edENDERECO'), 'Praça da Sé');
  await press(page, 'labCancel');
});

// A company's document typed at once after "Jurídica" was chosen with the
// mouse, while the answer that puts the company's mask on the field is
// still on its way (held here as a busy server holds it): the person's
// mask, still on, has no room for the last digits; the company's mask
// takes them when it comes, however late, and the text stays on leaving.
test('a CNPJ typed right after Jurídica is chosen with the mouse is kept whole when its mask comes late', async (t) => {
  const page = await clientsScreen(t);
  // The change's post is held until `release` (at once when `late` is a time).
  let late = null;
  let release = () => {};
  await page.route('**/ov/event', async (route) => {
    if (late !== null && /"name":"change"/.test(route.request().postData() || '')) {
      await new Promise((resolve) => {
        release = resolve;
        if (typeof late === 'number') setTimeout(resolve, late);
      });
    }
    await route.continue();
  });
  const type = `${await control(page, 'edTipoPessoa')} select`;
  const document = await input(page, 'edCnpjCpf');
  const digits = '11222333000181';
  // A key every `delay` ms; the mask comes `late` ms after the choice (before
  // the first key, while the person's mask fills, once every key is in), or
  // after the first `split` keys, the rest typed into it.
  const cases = [
    { delay: 20, late: 0 }, { delay: 20, late: 150 }, { delay: 60, late: 400 }, { delay: 20, late: 1000 },
    { delay: 20, late: 'held', split: 12 },
  ];
  for (const c of cases) {
    const what = JSON.stringify(c);
    await press(page, 'labNew');
    await page.waitForFunction((s) => window.document.querySelector(s)?.inputmask, document, { timeout: WAIT_MS });
    late = c.late;
    // The press opens the browser's list, which a choice by the mouse
    // closes; the test chooses by script, so it closes the list itself
    // (left open, it would take the Tab and the digits).
    await clickAsPerson(page, type);
    await page.keyboard.press('Escape');
    await page.selectOption(type, { label: 'Jurídica' });
    await page.keyboard.press('Tab');
    await page.keyboard.type(digits.slice(0, c.split), { delay: c.delay });
    if (c.split) {
      release();
      await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
      await page.keyboard.type(digits.slice(c.split), { delay: c.delay });
    }
    await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
    late = null;
    assert.equal(await page.inputValue(document), '11.222.333/0001-81', what);
    await answered(page, () => page.keyboard.press('Tab'));
    assert.equal(await page.inputValue(document), '11.222.333/0001-81', `${what}, left`);
    await press(page, 'labCancel');
  }
});

// A message shown while the person types takes the keys, as a desktop
// dialog does: none goes into the field under its overlay; Tab reaches its
// buttons. However it is closed, the focus is back in that field.
test('keys typed while the postal-code message shows stay out of the address; closing it gives the address the focus', async (t) => {
  const page = await clientsScreen(t);
  await press(page, 'labNew');
  const street = await input(page, 'edENDERECO');
  const closings = [
    { how: 'Escape', close: () => page.keyboard.press('Escape') },
    { how: 'Tab to its first button, Enter', close: async () => {
      await page.keyboard.press('Tab');
      await page.waitForFunction(() => window.frmMessage.el.contains(document.activeElement) &&
        document.activeElement.tagName === 'BUTTON', null, { timeout: WAIT_MS });
      await page.keyboard.press('Enter');
    } },
    { how: 'its Ok button clicked', close: async () => clickAsPerson(page,
      `#${await page.evaluate(() => window.frmMessage.btnOk.config.jsName)}_id`) },
  ];
  for (const { how, close } of closings) {
    await page.fill(street, '');
    await page.fill(await input(page, 'edCep'), '');
    await clickAsPerson(page, await input(page, 'edCep'));
    await page.keyboard.type('99999999', { delay: 10 });
    await answered(page, () => page.keyboard.press('Tab'));
    await messageShown(page);
    await page.keyboard.type('zq', { delay: 100 });
    assert.equal(await page.inputValue(street), '', how);
    await answered(page, close);
    await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
    await page.keyboard.type('Rua B', { delay: 100 });
    assert.equal(await page.inputValue(street), 'Rua B', how);
  }
  await press(page, 'labCancel');
});

// Tab walks the shown page of the edit form field by field, block by block
// as the form nests them: the city's code before the city, each lookup's
// search and add buttons after its field, the site's link and the phone's
// dial button after theirs. Shift+Tab walks back all the way.
test('Tab walks a new client\'s fields in order past the buttons beside them; Shift+Tab walks back', async (t) => {
  const page = await clientsScreen(t);
  await press(page, 'labNew');
  const focused = () => page.evaluate(() => {
    const el = document.activeElement.closest('.ov-ctl');
    return el && window[el.id.replace(/_id$/, '')]?.name;
  });
  const walk = (key, count) => walkFocus(page, key, count, focused,
    () => page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS }));
  const fields = ['edDTCADASTRO', 'edDTANIVERSARIO', 'edTipoPessoa', 'edCnpjCpf', 'edCGF_RG', 'edNOME', 'edRAZSOC',
    'edCep', 'edENDERECO', 'edNUMERO', 'edBAIRRO', 'edLkpUFS', 'btnLkpufs', 'edlkpcidades_CodID', 'edLkpCIDADES',
    'btnLkpcidades', 'btnLkpAddcidades', 'edLkpCIDADES_SetDS_CODIIBGE', 'edSITE', 'ovBtnLink_edSITE', 'edEMAIL', 'edPhone',
    'ovBtnPhone_edPhone', 'edDESCRIFONE1', 'edFONE2', 'edDESCRIFONE2',
    'edFONE3', 'edDESCRIFONE3', 'edFONE4'];
  // The city is looked up in its state: the postal code fills both first.
  await clickAsPerson(page, await input(page, 'edCep'));
  await page.keyboard.type('01001000', { delay: 10 });
  await answered(page, () => page.keyboard.press('Tab'));
  await page.waitForFunction((sel) => document.querySelector(sel)?.value === 'SÃO PAULO',
    await input(page, 'edLkpCIDADES'), { timeout: WAIT_MS });
  await clickAsPerson(page, await input(page, fields[0]));
  assert.deepEqual(await walk('Tab', fields.length - 1), fields.slice(1));
  // Back over the city and its code edit too, the city still chosen.
  assert.deepEqual(await walk('Shift+Tab', fields.length - 1), fields.slice(0, -1).reverse());
  assert.equal(await value(page, 'edLkpCIDADES'), 'SÃO PAULO');
  await press(page, 'labCancel');
});

// A postal code left empty by a person who passed through it (the mask
// shows while the edit has the focus) stores nothing, and the list shows
// nothing for it, not the mask's marks.
test('a new client saved with the postal code left empty stores none and lists none', async (t) => {
  const page = await clientsScreen(t);
  await press(page, 'labNew');
  const cep = await input(page, 'edCep');
  // The postal-code service fills the address, the state and the city; the
  // code is then rubbed out again.
  await clickAsPerson(page, cep);
  await page.keyboard.type('01001000', { delay: 10 });
  await answered(page, () => page.keyboard.press('Tab'));
  await page.waitForFunction((sel) => document.querySelector(sel)?.value === 'SÃO PAULO',
    await input(page, 'edLkpCIDADES'), { timeout: WAIT_MS });
  await clickAsPerson(page, cep, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  assert.equal(await page.inputValue(cep), '__.___-___', 'the mask shows while the edit has the focus');
  await answered(page, () => page.keyboard.press('Tab'));
  assert.equal(await page.inputValue(cep), '');
  await clickAsPerson(page, await input(page, 'edDTCADASTRO'));
  await page.keyboard.type('14122026');
  await clickAsPerson(page, await input(page, 'edCnpjCpf'));
  await page.keyboard.press('Home');
  await page.keyboard.type('11144477735', { delay: 10 });
  await clickAsPerson(page, await input(page, 'edNOME'));
  await page.keyboard.type('CLIENTE SEM CEP');
  await clickAsPerson(page, await input(page, 'edSITE'));
  await page.keyboard.type('www.example.com');
  await press(page, 'labSave');
  assert.equal(sql("select quote(cep) from clientes where nome = 'CLIENTE SEM CEP'"), 'NULL');

  await selectClient(page, 'CLIENTE SEM CEP');
  const grid = await control(page, 'dbgSearchCRUD');
  const listed = await page.locator(grid).evaluate((el) => {
    const shown = (cells) => [...cells].filter((c) => c.offsetParent !== null).map((c) => c.textContent.trim());
    const titles = shown(el.querySelectorAll('th'));
    const row = [...el.querySelectorAll('tr.ov-dbgrid-row')].find((r) => r.textContent.includes('CLIENTE SEM CEP'));
    return { titles, cells: shown(row.querySelectorAll('td')) };
  });
  await page.screenshot({ path: '/tmp/clients-empty-cep-list.png' }).catch(() => {});
  const at = listed.titles.findIndex((title) => /^cep$/i.test(title));
  assert.ok(at >= 0, JSON.stringify(listed));
  assert.equal(listed.cells[at], '', JSON.stringify(listed));
});

test('a J client opens with the CNPJ mask; the responsible-client search never lists the client itself', async (t) => {
  const page = await clientsScreen(t);
  await selectClient(page, 'OFICINA');
  await press(page, 'labEdit');
  // The screen puts the mask of the client's kind on the field by a browser
  // script, so the masked number can show a moment after Edit's answer.
  await page.waitForFunction((sel) => document.querySelector(sel)?.value === '99.000.103/0001-19',
    await input(page, 'edCnpjCpf'), { timeout: WAIT_MS });
  const pages = await control(page, 'pgComplementData');
  await answered(page, () => clickAsPerson(page, page.locator(`${pages} .ov-tab`, { hasText: 'Comercial' })));
  await press(page, 'btnLkpclientes');
  await page.waitForFunction(() => (window.frmLookUp?.config.shown || window.frmLookUp_Lite?.config.shown), null,
    { timeout: WAIT_MS });
  const offered = await page.evaluate(() => {
    const grid = window.frmLookUp ? window.frmLookUp.dbgSearchCRUDLookUp : window.frmLookUp_Lite.dbgSearchCRUDLookUpLite;
    return [...grid.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent);
  });
  assert.ok(offered.some((r) => r.includes('FULANO DE TAL')), offered.join(' / '));
  assert.ok(!offered.some((r) => r.includes('OFICINA MODELO BETA')), offered.join(' / '));
});

// The button beside an edit stands at the edit's right edge, past its text.
async function besideEdit(page, edit, button) {
  const e = await page.locator(await control(page, edit)).boundingBox();
  const b = await page.locator(await control(page, button)).boundingBox();
  const block = await page.locator(await control(page, edit)).evaluate((el) =>
    el.parentElement.closest('.ov-ctl').getBoundingClientRect().toJSON());
  const where = JSON.stringify({ e, b, block });
  assert.ok(b.x >= e.x + e.width && b.x - (e.x + e.width) <= 4, where);
  assert.ok(Math.abs(b.x + b.width - (block.x + block.width)) <= 4, where);
}

// The city's lookup group (code, name, search and add buttons) stands in
// its block, in order, its buttons near the block's right edge, whatever the
// block's width; the required marks of the name and the city stand at their
// edits' right edges.
async function cityFitsItsBlock(page) {
  const names = ['edlkpcidades_CodID', 'edLkpCIDADES', 'btnLkpcidades', 'btnLkpAddcidades'];
  const boxes = [];
  for (const name of names) boxes.push(await page.locator(await control(page, name)).boundingBox());
  const block = await page.locator(await control(page, 'edLkpCIDADES')).evaluate((el) =>
    el.parentElement.closest('.ov-ctl').getBoundingClientRect().toJSON());
  const where = JSON.stringify({ boxes, block });
  assert.ok(boxes[0].x >= block.x - 1, where);
  boxes.slice(1).forEach((b, i) => assert.ok(b.x >= boxes[i].x + boxes[i].width - 1, where));
  const last = boxes.at(-1);
  assert.ok(last.x + last.width <= block.x + block.width && last.x + last.width >= block.x + block.width - 16, where);
  for (const edit of ['edNOME', 'edLkpCIDADES']) {
    const e = await page.locator(await control(page, edit)).boundingBox();
    const mark = await page.locator(await control(page, `ov__Required${edit}`)).boundingBox();
    const marked = JSON.stringify({ edit, e, mark });
    assert.ok(mark.x + mark.width <= e.x + e.width + 4 && mark.x >= e.x + e.width - 16, marked);
  }
}

test('the phone button calls the first phone, and script text typed there runs nothing', async (t) => {
  const page = await clientsScreen(t);
  await selectClient(page, 'FULANO DE TAL');
  await press(page, 'labEdit');
  await besideEdit(page, 'edPhone', 'ovBtnPhone_edPhone');
  await cityFitsItsBlock(page);
  const phone = await input(page, 'edPhone');
  // A stored value need not have passed the mask.
  await page.evaluate((sel) => window.$(sel).inputmask('remove'), phone);
  await page.fill(phone, '+551";window.__x=1;"');
  // A "tel:" address opens no page: the browser itself tells where the page
  // asked to go. Handed on, the browser would ask whether to open the
  // system's phone program, and while it asks the page gets no click (the
  // Cancel below would be lost once that question comes, seconds later on
  // a busy machine): the page's leave prompt, declined, keeps the address
  // in the browser.
  await page.evaluate(() => window.addEventListener('beforeunload', (e) => e.preventDefault()));
  page.once('dialog', (dialog) => dialog.dismiss());
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Page.enable');
  let limit;
  const called = new Promise((resolve) => {
    devtools.on('Page.frameRequestedNavigation', (e) => resolve(e.url));
    limit = setTimeout(() => resolve('no address asked for'), WAIT_MS);
  });
  await press(page, 'btnSendZap');
  // The phone's digits and plus sign, and the digit of the script text: the
  // script text went in as text, and ran nothing.
  const address = await called;
  clearTimeout(limit);
  assert.equal(address, 'tel://+5511');
  assert.equal(await page.evaluate(() => window.__x), undefined);
  await press(page, 'labCancel');
});

test('on a phone the empty list\'s not-found panel stands centred; buttons and lookups stay in their blocks', async (t) => {
  const width = 390;
  const page = await clientsScreen(t, { width, height: 844 });
  const panel = page.locator(await control(page, 'paNotFound_dbgSearchCRUD'));
  await panel.waitFor({ state: 'visible', timeout: WAIT_MS });
  const box = await panel.boundingBox();
  assert.ok(box.x >= 0 && box.x + box.width <= width, JSON.stringify(box));
  assert.ok(Math.abs(box.x + box.width / 2 - width / 2) < 30, JSON.stringify(box));
  // An edit's link button sits at the edit's right edge on the narrow page too.
  await selectClient(page, 'FULANO DE TAL');
  await press(page, 'labEdit');
  await page.locator(await input(page, 'edSITE')).scrollIntoViewIfNeeded();
  await besideEdit(page, 'edSITE', 'ovBtnLink_edSITE');
  await cityFitsItsBlock(page);
});

// Chooses the row that shows `text` in the lookup popup a search button opened.
async function choose(page, text) {
  await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
    window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row').length > 0, null,
  { timeout: WAIT_MS });
  const grid = '#' + (await page.evaluate(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.config.jsName)) + '_id';
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: text }).first()));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
}
const popupRows = (page) => page.evaluate(() =>
  [...window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelectorAll('tr.ov-dbgrid-row')].map((r) => r.textContent));

test('client 2: its revisions and their vehicles; its vehicles, a refused one, a new one, a row\'s own delete button', async (t) => {
  const page = await clientsScreen(t);
  // Without a client chosen nothing opens.
  await press(page, 'labOptions');
  await answered(page, () => clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Veículos' })));
  await messageShown(page);
  assert.match(await messageText(page), /Selecione um registro válido/);
  await closeMessage(page);
  await selectClient(page, 'FULANO DE TAL');

  const R = 'frmCadCLIENTES_REVISOES';
  const inR = async (name) => inDetail(page, R, name);
  await openDetail(page, 'Revisões', R);
  let rows = await detailRows(page, R);
  assert.equal(rows.length, 3, rows.join(' / '));
  for (const km of ['10000', '20000', '15000']) assert.ok(rows.some((r) => r.includes(km)), `${km}: ${rows.join(' / ')}`);
  await page.screenshot({ path: '/tmp/clients-revisions-1366.png' }).catch(() => {});
  await answered(page, async () => clickAsPerson(page, await inR('btnNewReg')));
  await answered(page, async () => clickAsPerson(page, await inR('btnLkpclientes_veiculos')));
  await choose(page, 'EXE2B02');
  assert.equal(await page.inputValue(await inR('edlkpclientes_veiculos_PesqEXTRA') + '-inputEl'), 'EXE2B02');
  await answered(page, async () => clickAsPerson(page, await inR('btnLkpclientes_veiculos')));
  await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  const offered = await popupRows(page);
  assert.deepEqual(offered.map((r) => /[A-Z]{3}\d[A-Z0-9]\d\d/.exec(r)?.[0]).sort(), ['EXE1A01', 'EXE2B02']);
  // Each row shows its plate once.
  for (const row of offered) assert.equal(row.match(/[A-Z]{3}\d[A-Z0-9]\d\d/g).length, 1, row);
  await page.screenshot({ path: '/tmp/clients-revision-new-1366.png' }).catch(() => {});
  // Escape, typed in the popup's search, closes the popup and leaves the form as it is.
  await page.focus(`#${await page.evaluate(() => window.frmLookUp_Lite.el.id)} input`);
  await answered(page, () => page.keyboard.press('Escape'));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  await answered(page, async () => clickAsPerson(page, await inR('btnCancelReg')));
  await answered(page, async () => clickAsPerson(page, await inR('labExit')));
  await page.waitForFunction((f) => !window[f]?.config.shown, R, { timeout: WAIT_MS });

  const V = 'frmCadCLIENTES_VEICULOS';
  const inV = async (name) => inDetail(page, V, name);
  await openDetail(page, 'Veículos', V);
  rows = await detailRows(page, V);
  assert.equal(rows.length, 2, rows.join(' / '));
  assert.ok(rows[0].includes('EXE2B02') && rows[1].includes('EXE1A01'), rows.join(' / '));
  await page.screenshot({ path: '/tmp/clients-vehicles-1366.png' }).catch(() => {});

  const newVehicle = async (car, plate) => {
    await answered(page, async () => clickAsPerson(page, await inV('btnNewReg')));
    const input = await inV('edPLACA') + '-inputEl';
    await page.fill(input, plate);
    await answered(page, () => page.press(input, 'Tab'));
    await answered(page, async () => clickAsPerson(page, await inV('btnLkpcarros')));
    await choose(page, car);
    assert.equal(await page.inputValue(input), plate);
  };
  const save = async () => answered(page, async () => clickAsPerson(page, await inV('btnSaveReg')));

  // A car gone from the database after it was chosen: its error, the input
  // kept, nothing stored.
  sql("insert into carros (codigo, descricao) values (999, 'CARRO EXCLUIDO')");
  await newVehicle('CARRO EXCLUIDO', 'RUI9R99');
  sql('delete from carros where codigo = 999');
  await save();
  await messageShown(page);
  const told = await messageText(page);
  assert.match(told, /ligado a outros registros/);
  assert.doesNotMatch(told, /FOREIGN KEY/i);
  await closeMessage(page);
  assert.equal(await page.inputValue(await inV('edPLACA') + '-inputEl'), 'RUI9R99');
  assert.equal(sql('select count(*) from clientes_veiculos'), '5');
  await answered(page, async () => clickAsPerson(page, await inV('btnCancelReg')));
  await page.screenshot({ path: '/tmp/clients-vehicle-cancelled-1366.png' }).catch(() => {});
  await page.waitForFunction((f) => window[f].dbgSearchCRUD.el.offsetWidth > 0, V, { timeout: WAIT_MS });

  // A new vehicle takes the next key and the client.
  await newVehicle('HATCH EXEMPLO 1.6', 'NOV6F06');
  await save();
  await page.screenshot({ path: '/tmp/clients-vehicle-saved-1366.png' }).catch(() => {});
  await page.waitForFunction((f) => window[f].dbgSearchCRUD.el.textContent.includes('NOV6F06'), V, { timeout: WAIT_MS });
  assert.equal(sql("select codigo, codicli, codicarro from clientes_veiculos where placa = 'NOV6F06'"), '6|2|2');

  // Row 2's delete button deletes row 2's vehicle while row 1 is selected.
  const grid = await inV('dbgSearchCRUD');
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`).nth(0).locator('td').first()));
  // The click reaches the button alone: the server makes its row the current one.
  const button = page.locator(`${grid} tr.ov-dbgrid-row`).nth(1).locator('button.fa-trash-alt');
  await button.evaluate((b) => b.addEventListener('click', (e) => e.stopPropagation()));
  await clickAsPerson(page, button);
  await messageShown(page);
  await clickAsPerson(page, (await page.evaluate(() => '#' + window.frmMessage.btnOk.config.jsName + '_id')));
  await page.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
  await page.waitForFunction((f) => !window[f].dbgSearchCRUD.el.textContent.includes('EXE2B02'), V, { timeout: WAIT_MS });
  assert.equal(sql('select codigo from clientes_veiculos where codicli = 2 order by codigo'), '1\n6');

  await page.screenshot({ path: '/tmp/clients-vehicle-deleted-1366.png' }).catch(() => {});
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-popup', { state: 'detached', timeout: WAIT_MS });

  // The exit closes the form.
  await answered(page, async () => clickAsPerson(page, await inV('labExit')));
  await page.waitForFunction((f) => !window[f]?.config.shown, V, { timeout: WAIT_MS });
});
