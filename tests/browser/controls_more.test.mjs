// The further controls seen from a browser: page control, tree menu, popup
// menu, timers, date picker, spin edit, string grids and status bar of the
// test application's form TfrmTestControls (tests/app/TestControlsMore.cpp),
// whose handlers write what they saw into labels. Each test opens a new
// session.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, openWatchedPage, startTestApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let app;
let browser;

before(async () => {
  app = await startTestApp({ env: { OV_TEST_MAIN: 'TfrmTestControls' } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const FORM = 'frmTestControls';

async function openForm(t) {
  const page = await openWatchedPage(browser, t, app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].sbMain, FORM);
  return page;
}

// The element of a control of the form, as a CSS selector.
const sel = (page, name) =>
  page.evaluate(([f, n]) => `#${window[f][n].config.jsName}_id`, [FORM, name]);
const click = async (page, name) => clickAsPerson(page, await sel(page, name));
const text = (page, name) => page.evaluate(([f, n]) => window[f][n].el.textContent, [FORM, name]);
const waitText = (page, name, expected) =>
  page.waitForFunction(([f, n, e]) => window[f][n] && window[f][n].el.textContent === e, [FORM, name, expected]);
// Whether the element is drawn (not display:none anywhere up its tree).
const shown = (page, selector) => page.evaluate((s) => {
  const el = document.querySelector(s);
  return !!el && el.checkVisibility();
}, selector);

async function tab(page, caption) {
  return page.locator(`${await sel(page, 'pgMain')} .ov-tab`, { hasText: caption });
}

test('tabs: one opened with a frame made at run time, switched by a click, closed by its button', async (t) => {
  const page = await openForm(t);
  const pg = await sel(page, 'pgMain');
  assert.equal(await text(page, 'labPage'), 'page tabHome');
  assert.ok(await shown(page, await sel(page, 'labHome')));
  assert.ok(!(await shown(page, await sel(page, 'labOther'))), 'an inactive page is hidden');
  // Tab captions are HTML.
  assert.equal(await page.locator(`${pg} .ov-tab b`).first().textContent(), 'Home');

  await click(page, 'btnOpenTab');
  await page.waitForFunction((f) => window[f].fraNew1, FORM);
  const frame = await sel(page, 'fraNew1');
  await page.waitForFunction((s) => document.querySelector(s).checkVisibility(), frame);
  assert.match(await page.locator(frame).textContent(), /a frame made at run time/);
  assert.equal(await (await tab(page, 'New 1')).getAttribute('aria-selected'), 'true');
  // The frame fills its page (alClient) below the tab bar.
  const [frameBox, bodyBox] = await page.evaluate(([f, p]) => [f, p].map((s) => {
    const r = (s === p ? document.querySelector(s).querySelector('.ov-pages') : document.querySelector(s))
      .getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].map(Math.round);
  }), [frame, pg]);
  assert.deepEqual(frameBox, bodyBox);

  await clickAsPerson(page, await tab(page, 'Other'));
  await waitText(page, 'labPage', 'page tabOther');
  await page.waitForFunction((s) => document.querySelector(s).checkVisibility(), await sel(page, 'labOther'));
  assert.ok(!(await shown(page, frame)), 'the frame hides with its page');

  await clickAsPerson(page, (await tab(page, 'New 1')).locator('.ov-tab-close'));
  await waitText(page, 'labClosed', 'closed New 1');
  await page.waitForFunction((s) => !document.querySelector(s), frame);
  assert.equal(await (await tab(page, 'New 1')).count(), 0);
  assert.equal(await page.evaluate((f) => window[f].fraNew1, FORM), undefined, 'the frame went with its tab');
  // The disabled tab does not switch.
  await clickAsPerson(page, await tab(page, 'Locked'));
  await click(page, 'btnReport');
  await page.waitForFunction((f) => window[f].labReport.el.textContent.startsWith('page=tabOther'), FORM);

  // By keys: Tab goes from the chosen tab to its close button, Enter closes the tab.
  await click(page, 'btnOpenTab');
  await page.waitForFunction((f) => window[f].fraNew2, FORM);
  const chosen = await tab(page, 'New 2');
  assert.equal(await chosen.getAttribute('aria-selected'), 'true');
  await chosen.focus();
  await page.keyboard.press('Tab');
  assert.ok(await chosen.locator('.ov-tab-close').evaluate((b) => b === document.activeElement),
    'the close button comes after its tab');
  await page.keyboard.press('Enter');
  await waitText(page, 'labClosed', 'closed New 2');
  await page.waitForFunction((f) => !window[f].fraNew2, FORM);
});

test('a form placed in a tab sheet is drawn inside it and fills it', async (t) => {
  const page = await openForm(t);
  await click(page, 'btnFormTab');
  await page.waitForFunction(() => window.frmTestEmbedded && window.frmTestEmbedded.labEmbedded);
  const box = await page.evaluate(([f]) => {
    const pages = window[f].pgMain.bodyEl;
    const form = window.frmTestEmbedded.el;
    const r = (el) => [el.getBoundingClientRect()].map((b) => [b.x, b.y, b.width, b.height].map(Math.round))[0];
    return { inside: pages.contains(form), form: r(form), pages: r(pages), window: form.classList.contains('ov-window') };
  }, [FORM]);
  assert.ok(box.inside, 'the form element is inside the page control');
  assert.equal(box.window, false, 'drawn as a page, not a window');
  assert.deepEqual(box.form, box.pages);
  assert.ok(await shown(page, '#' + (await page.evaluate(() => window.frmTestEmbedded.labEmbedded.config.jsName)) + '_id'));
});

test('a tree click reaches the server with the node id, and the handler reads the node', async (t) => {
  const page = await openForm(t);
  const tree = await sel(page, 'treeMenu');
  const row = (id) => `${tree} .ov-tree-row[data-node="${id}"]`;
  // Ids: Records 1 (Clients 2, Suppliers 3), Tools 4 (Settings 5), Locked 6.
  assert.ok(!(await shown(page, row(2))), 'children start folded');
  await clickAsPerson(page, row(1));
  await waitText(page, 'labNode', 'node 1: <span>Records</span>');
  await page.waitForFunction((s) => document.querySelector(s).checkVisibility(), row(2));
  await clickAsPerson(page, row(2));
  await waitText(page, 'labNode', 'node 2: <span>Clients</span>');
  assert.equal(await page.locator(row(2)).getAttribute('aria-selected'), 'true');
  // Single expand: opening Tools folds Records.
  await clickAsPerson(page, row(4));
  await waitText(page, 'labNode', 'node 4: <b>Tools</b>');
  await page.waitForFunction((s) => !document.querySelector(s).checkVisibility(), row(2));
  assert.ok(await shown(page, row(5)));
});

test('the tree by keys: one Tab stop, the arrows over the rows shown, Right and Left open, close and climb, Enter and Space press', async (t) => {
  const page = await openForm(t);
  const tree = await sel(page, 'treeMenu');
  const row = () => page.evaluate(() => document.activeElement.dataset.node ?? null);
  const press = async (key, node) => {
    await page.keyboard.press(key);
    await page.waitForFunction((n) => document.activeElement.dataset.node === n && !window.ov.posting, node);
  };
  const open = (node) => page.evaluate((s) => document.querySelector(s).getAttribute('aria-expanded'),
    `${tree} .ov-tree-row[data-node="${node}"]`);
  for (let i = 0; i < 30 && await row() === null; i++) await page.keyboard.press('Tab');
  assert.equal(await row(), '1', 'Tab reaches the first row');
  // Records folded, Locked disabled: two rows to go to.
  await press('ArrowDown', '4');
  await press('ArrowDown', '4');
  await press('Home', '1');
  await press('End', '4');
  await press('ArrowUp', '1');

  // Right opens a group as a click does, then goes to its first child.
  await press('ArrowRight', '1');
  await waitText(page, 'labNode', 'node 1: <span>Records</span>');
  assert.equal(await open(1), 'true');
  await press('ArrowRight', '2');
  await press('ArrowDown', '3');
  await press('End', '4');
  await press('ArrowUp', '3');
  // Left climbs to the parent, then closes it.
  await press('ArrowLeft', '1');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction((s) => document.querySelector(s).getAttribute('aria-expanded') === 'false',
    `${tree} .ov-tree-row[data-node="1"]`);
  assert.equal(await row(), '1');

  await press('ArrowDown', '4');
  await page.keyboard.press('Enter');
  await waitText(page, 'labNode', 'node 4: <b>Tools</b>');
  await press('ArrowRight', '5');
  await page.keyboard.press(' ');
  await waitText(page, 'labNode', 'node 5: Settings');
  assert.equal(await page.locator(`${tree} .ov-tree-row[data-node="5"]`).getAttribute('aria-selected'), 'true');

  // One stop: Tab leaves the tree, Shift+Tab comes back to the row it left.
  await page.keyboard.press('Tab');
  assert.equal(await row(), null);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await row(), '5');
});

test('micro mode turns the tree into a narrow rail that widens under the pointer', async (t) => {
  const page = await openForm(t);
  const tree = await sel(page, 'treeMenu');
  const width = () => page.evaluate((s) => document.querySelector(s).offsetWidth, tree);
  assert.ok((await width()) > 200);
  await click(page, 'btnMicro');
  await page.waitForFunction((s) => document.querySelector(s).classList.contains('ov-tree-micro'), tree);
  assert.ok((await width()) < 60, `rail width ${await width()}`);
  assert.ok(!(await shown(page, `${tree} .ov-tree-row[data-node="1"] .ov-tree-text`)), 'texts hidden');
  assert.ok(await shown(page, `${tree} .ov-tree-row[data-node="1"] .fa-folder`), 'icons shown');
  assert.equal(await page.locator(`${tree} .ov-tree-row[data-node="4"] .ov-tree-letter`).textContent(), 'T');
  await page.hover(`${tree} .ov-tree-row[data-node="4"]`);
  await page.waitForFunction((s) => document.querySelector(s).offsetWidth > 200, tree);
  assert.ok(await shown(page, `${tree} .ov-tree-row[data-node="4"] .ov-tree-text`));
});

test('a popup menu opens under its button, runs an item, and closes on Escape or a click elsewhere', async (t) => {
  const page = await openForm(t);
  const menu = await sel(page, 'popMenu');
  const isOpen = () => shown(page, menu);
  const open = async () => {
    await click(page, 'btnPopup');
    await page.waitForFunction((s) => document.querySelector(s).checkVisibility(), menu);
  };
  await open();
  const [menuTop, buttonBottom] = await page.evaluate(([m, b]) =>
    [document.querySelector(m).getBoundingClientRect().top, document.querySelector(b).getBoundingClientRect().bottom],
  [menu, await sel(page, 'btnPopup')]);
  assert.ok(Math.abs(menuTop - buttonBottom) < 2, `menu at ${menuTop}, button ends at ${buttonBottom}`);
  assert.ok(!(await shown(page, await sel(page, 'mniHidden'))));
  await page.hover(await sel(page, 'mniExport'));
  await clickAsPerson(page, await sel(page, 'mniExcel'));
  await waitText(page, 'labMenu', 'menu mniExcel');
  assert.equal(await isOpen(), false, 'an item click closes the menu');

  await open();
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(), false, 'Escape closes it');
  await open();
  // Raw on purpose: a press on a bare spot of the page, away from every control.
  await page.mouse.click(5, 780);
  assert.equal(await isOpen(), false, 'a click elsewhere closes it');
  await open();
  await clickAsPerson(page, await sel(page, 'mniHello'));
  await waitText(page, 'labMenu', 'menu mniHello');
});

test('a popup menu by keys: opened from its button on its first item, walked, pressed, closed', async (t) => {
  const page = await openForm(t);
  const button = await sel(page, 'btnPopup');
  const menu = await sel(page, 'popMenu');
  const isOpen = () => shown(page, menu);
  const attribute = async (name, attr) => page.getAttribute(await sel(page, name), attr);
  // Presses `key` and waits for the focus on control `name`.
  const press = async (key, name) => {
    await page.keyboard.press(key);
    await page.waitForFunction((s) => document.querySelector(s) === document.activeElement, await sel(page, name));
  };
  // The button says what it opens.
  assert.equal(await attribute('btnPopup', 'aria-haspopup'), 'menu');
  assert.equal(await attribute('btnPopup', 'aria-expanded'), 'false');
  await page.focus(button);

  // ArrowDown opens it on its first item; the separator and the hidden item are passed over.
  await press('ArrowDown', 'mniExport');
  assert.equal(await attribute('btnPopup', 'aria-expanded'), 'true');
  assert.equal(await attribute('mniExport', 'aria-haspopup'), 'menu');
  await press('ArrowDown', 'mniHello');
  await press('ArrowDown', 'mniExport');
  await press('ArrowUp', 'mniHello');
  await press('Home', 'mniExport');
  await press('End', 'mniHello');
  // Right opens the sub-menu on its first item, Left closes it back to its item.
  await press('Home', 'mniExport');
  await press('ArrowRight', 'mniExcel');
  assert.ok(await shown(page, await sel(page, 'mniCsv')), 'the sub-menu shows');
  assert.equal(await attribute('mniExport', 'aria-expanded'), 'true');
  await press('ArrowLeft', 'mniExport');
  assert.ok(!(await shown(page, await sel(page, 'mniCsv'))), 'the sub-menu closed');
  // Escape closes the menu, the focus back on its button.
  await press('Escape', 'btnPopup');
  assert.equal(await isOpen(), false);
  assert.equal(await attribute('btnPopup', 'aria-expanded'), 'false');

  // Enter opens it too; Enter on an item with a sub-menu opens that, on a leaf presses it.
  await press('Enter', 'mniExport');
  await press('Enter', 'mniExcel');
  await press('ArrowDown', 'mniCsv');
  await press('Enter', 'btnPopup');
  await waitText(page, 'labMenu', 'menu mniCsv');
  assert.equal(await isOpen(), false, 'a press closes the menu');
  // Space opens and presses too.
  await press(' ', 'mniExport');
  await press('End', 'mniHello');
  await press(' ', 'btnPopup');
  await waitText(page, 'labMenu', 'menu mniHello');
  // Tab closes it and goes on from its button.
  await press('ArrowDown', 'mniExport');
  await press('Tab', 'btnTimer');
  assert.equal(await isOpen(), false, 'Tab closes it');
});

test('a one-shot timer fires once while a repeating one goes on', async (t) => {
  const page = await openForm(t);
  await click(page, 'btnTimer');
  await waitText(page, 'labTimer', 'once 1');
  // Several ticks of the repeating timer of the same interval later...
  await page.waitForFunction((f) => Number(window[f].labTicks.el.textContent.split(' ')[1]) >= 4, FORM);
  assert.equal(await text(page, 'labTimer'), 'once 1');
  assert.equal(await page.evaluate((f) => window[f].tmrOnce.config.armed, FORM), false);
});

test('a date typed or picked in the session format reaches the server; an invalid one does not', async (t) => {
  const page = await openForm(t);
  const input = (await sel(page, 'dtpDate')) + '-inputEl';
  assert.equal(await page.inputValue(input), '10/01/2024');
  await page.fill(input, '15/03/2024');
  await page.press(input, 'Tab');
  await waitText(page, 'labDate', 'date 2024-3-15 #1');

  await page.fill(input, '31/02/2024');
  await page.press(input, 'Tab');
  await waitText(page, 'labDate', 'date 2024-3-15 #2');
  assert.equal(await page.locator(input).evaluate((el) => el.classList.contains('ov-invalid')), true);

  // The native picker answers in ISO; the field shows it in the format.
  await page.evaluate((f) => {
    const native = window[f].dtpDate._native;
    native.value = '2024-12-25';
    native.dispatchEvent(new Event('change', { bubbles: true }));
  }, FORM);
  await waitText(page, 'labDate', 'date 2024-12-25 #3');
  assert.equal(await page.inputValue(input), '25/12/2024');
});

// The repeating timer posts while the person types: a date half typed is
// no date, so no post carries it, nor does the server's answer undo it.
test('a date half typed stays out of the posts made meanwhile; the finished one goes with the next', async (t) => {
  const page = await openForm(t);
  const input = (await sel(page, 'dtpDate')) + '-inputEl';
  const dateId = await page.evaluate((f) => window[f].dtpDate.id, FORM);
  const sent = [];
  page.on('request', (r) => {
    if (!r.url().endsWith('/ov/event')) return;
    for (const c of JSON.parse(r.postData() || '{}').changes || [])
      if (c.id === dateId && 'dateTime' in c.props) sent.push(c.props.dateTime);
  });
  const ticks = async () => Number((await text(page, 'labTicks')).split(' ')[1]);
  const moreTicks = async (n) => page.waitForFunction(([f, least]) =>
    Number(window[f].labTicks.el.textContent.split(' ')[1]) >= least, [FORM, (await ticks()) + n]);

  await click(page, 'btnTimer');
  await waitText(page, 'labTimer', 'once 1');
  await clickAsPerson(page, input);
  await page.keyboard.type('1503', { delay: 50 });
  await moreTicks(3);
  assert.deepEqual(sent, []);
  assert.equal(await page.inputValue(input), '15/03/____');

  await page.keyboard.type('2024', { delay: 50 });
  await moreTicks(2);
  assert.deepEqual(sent, ['15/03/2024']);
  await page.press(input, 'Tab');
  await waitText(page, 'labDate', 'date 2024-3-15 #1');
});

test('a spin edit keeps its value within its limits', async (t) => {
  const page = await openForm(t);
  const input = (await sel(page, 'speQty')) + '-inputEl';
  for (const [typed, kept] of [['150', '100'], ['0', '1'], ['42', '42']]) {
    await page.fill(input, typed);
    await page.press(input, 'Tab');
    await waitText(page, 'labSpin', `spin ${kept}`);
    assert.equal(await page.inputValue(input), kept);
  }
});

test('string grids select a cell or a whole row, and show texts as text', async (t) => {
  const page = await openForm(t);
  const data = await sel(page, 'grdData');
  const rows = await sel(page, 'grdRows');
  assert.equal(await page.locator(`${data} td[data-col="2"][data-row="2"]`).textContent(), '<b>not bold</b>');
  assert.equal(await page.locator(`${data} b`).count(), 0);
  assert.equal(await page.locator(`${data} thead th`).count(), 3, 'the fixed row is a header');

  await clickAsPerson(page, `${data} td[data-col="1"][data-row="2"]`);
  await waitText(page, 'labCell', 'grdData 1,2: Bruno');
  assert.equal(await page.locator(`${data} .ov-grid-selected`).count(), 1);
  assert.equal(await page.locator(`${data} td.ov-grid-selected`).textContent(), 'Bruno');

  await clickAsPerson(page, `${rows} td[data-col="1"][data-row="2"]`);
  await waitText(page, 'labCell', 'grdRows 1,2: r2c1');
  assert.equal(await page.locator(`${rows} tr.ov-grid-selected td`).count(), 2, 'the whole row');
});

test('a status bar panel text updated from the server', async (t) => {
  const page = await openForm(t);
  const bar = await sel(page, 'sbMain');
  assert.equal(await page.locator(bar).textContent(), 'no panels yet');
  await click(page, 'btnStatus');
  await page.waitForFunction((s) => document.querySelectorAll(`${s} .ov-status-panel`).length === 2, bar);
  const panels = () => page.locator(`${bar} .ov-status-panel`).allTextContents();
  assert.deepEqual(await panels(), ['Ready', 'saved 1 <b>times</b>']);
  await click(page, 'btnStatus');
  await page.waitForFunction((s) => document.querySelector(s).textContent.includes('saved 2'), bar);
  assert.deepEqual(await panels(), ['Ready', 'saved 2 <b>times</b>']);
  // Aligned to the bottom of the form.
  const gap = await page.evaluate(([s, f]) => window[f].el.getBoundingClientRect().bottom -
    document.querySelector(s).getBoundingClientRect().bottom, [bar, FORM]);
  assert.ok(Math.abs(gap) < 2, `status bar ends ${gap}px above the form's bottom`);
});

test('values and events a user could not have made are refused', async (t) => {
  const page = await openForm(t);
  const ids = await page.evaluate((f) => Object.fromEntries(
    ['pgMain', 'tabLocked', 'btnOnOther', 'treeMenu', 'speQty', 'dtpDate', 'grdData', 'mniHidden']
      .map((n) => [n, window[f][n].id])), FORM);
  // Posts the way the runtime does, and hands the answer to the runtime.
  const post = (body) => page.evaluate(async (b) => {
    const r = await fetch('/ov/event', {
      method: 'POST',
      headers: { 'X-OV-Session': ov.sessionId },
      body: JSON.stringify({ seq: ov.seq, changes: [], events: [], ...b }),
    });
    for (const line of (await r.text()).split('\n')) if (line.trim()) ov.apply(JSON.parse(line));
  }, body);
  const cases = [
    ['a disabled page', { changes: [{ id: ids.pgMain, props: { activePage: ids.tabLocked } }],
      events: [{ id: ids.pgMain, name: 'tabchange', params: { page: ids.tabLocked } }] }, 'page=tabHome'],
    ['a button on a hidden page', { events: [{ id: ids.btnOnOther, name: 'click', params: {} }] }, 'other= '],
    ['a disabled node', { changes: [{ id: ids.treeMenu, props: { selected: 6 } }],
      events: [{ id: ids.treeMenu, name: 'nodeclick', params: { node: 6 } }] }, 'node=none'],
    ['a node that does not exist', { changes: [{ id: ids.treeMenu, props: { selected: 99 } }] }, 'node=none'],
    ['a spin value past the maximum', { changes: [{ id: ids.speQty, props: { value: 999 } }] }, 'spin=100'],
    ['an invalid date', { changes: [{ id: ids.dtpDate, props: { dateTime: '30/02/2023' } }] }, 'date=2024-1-10'],
    ['a date in another format', { changes: [{ id: ids.dtpDate, props: { dateTime: '2023-05-06' } }] }, 'date=2024-1-10'],
    ['a cell of the fixed row', { changes: [{ id: ids.grdData, props: { row: 0 } }],
      events: [{ id: ids.grdData, name: 'cellselect', params: { col: 0, row: 0 } }] }, 'cell=0,1'],
    ['a hidden menu item', { events: [{ id: ids.mniHidden, name: 'click', params: {} }] }, 'other= '],
  ];
  for (const [what, body, expected] of cases) {
    await post(body);
    const before = await text(page, 'labReport');
    await click(page, 'btnReport');
    await page.waitForFunction(([f, b]) => window[f].labReport.el.textContent !== b, [FORM, before]);
    assert.ok((await text(page, 'labReport')).includes(expected), `${what}: ${await text(page, 'labReport')}`);
  }
  assert.equal(await text(page, 'labMenu'), '', 'no menu handler ran');
  assert.equal(await text(page, 'labCell'), '', 'no cell handler ran');
  assert.equal(await text(page, 'labNode'), '', 'no node handler ran');
  assert.equal(await text(page, 'labPage'), 'page tabHome', 'no page change handler ran');
});
