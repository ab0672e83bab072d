// The data grid, navigator and data-aware controls seen from a browser, on
// the test application's form TfrmTestGrid (tests/app/TestGrid.cpp): a grid
// of 25 rows a page over a 10,000-row SQLite table, whose handlers write what
// they saw into labels. Each test opens a new session (its own database).
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, openWatchedPage, startTestApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let app;
let browser;

before(async () => {
  app = await startTestApp({ env: { OV_TEST_MAIN: 'TfrmTestGrid' } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const FORM = 'frmTestGrid';

async function openForm(t) {
  const page = await openWatchedPage(browser, t, app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].labReport, FORM);
  // The first load is confirmed by the browser; its record count follows.
  await waitText(page, 'labCount', 'count 10000 #1');
  return page;
}

const sel = (page, name) =>
  page.evaluate(([f, n]) => `#${window[f][n].config.jsName}_id`, [FORM, name]);
const text = (page, name) => page.evaluate(([f, n]) => window[f][n].el.textContent, [FORM, name]);
const waitText = (page, name, expected) =>
  page.waitForFunction(([f, n, e]) => window[f][n] && window[f][n].el.textContent === e, [FORM, name, expected]);
const inputOf = async (page, name) => page.locator(`${await sel(page, name)}-inputEl`);

// The grid's body rows as arrays of cell texts.
const gridRows = (page) => page.evaluate((f) =>
  [...window[f].grdItems.el.querySelectorAll('tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent)), FORM);
const firstIds = async (page) => (await gridRows(page)).map((r) => r[0]);
const waitFirstId = (page, id) => page.waitForFunction(([f, id]) => {
  const cell = window[f].grdItems.el.querySelector('tbody tr td');
  return cell && cell.textContent === id;
}, [FORM, id]);
// The cell of a column (by title) in the row whose id is given.
async function cell(page, id, title) {
  const grid = await sel(page, 'grdItems');
  const col = await page.evaluate(([g, t]) =>
    [...document.querySelectorAll(`${g} thead th`)].findIndex((th) => th.textContent === t), [grid, title]);
  assert.ok(col >= 0, `a column titled ${title}`);
  return page.locator(`${grid} tbody tr`).filter({ has: page.locator(`td:first-child:text-is("${id}")`) })
    .locator('td').nth(col);
}
const report = async (page) => {
  const before = await text(page, 'labReport');
  await clickAsPerson(page, await sel(page, 'btnReport'));
  await page.waitForFunction(([f, b]) => window[f].labReport.el.textContent !== b, [FORM, before]);
  return text(page, 'labReport');
};
const navButton = async (page, name) => page.locator(`${await sel(page, 'navItems')} button[data-btn="${name}"]`);

test('paging: page 3 loaded from a script shows ids 51 to 75, and the record count follows the load', async (t) => {
  const page = await openForm(t);
  const ids = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String(from + i));
  assert.deepEqual(await firstIds(page), ids(1, 25));
  const bar = `${await sel(page, 'grdItems')} .ov-dbgrid-pagingbar`;
  assert.equal(await page.locator(`${bar} .ov-dbgrid-page-count`).textContent(), 'of 400');

  await page.evaluate((f) => window[f].grdItems.store.loadPage(3), FORM);
  await waitFirstId(page, '51');
  assert.deepEqual(await firstIds(page), ids(51, 75));
  await waitText(page, 'labCount', 'count 10000 #2');
  assert.equal(await page.locator(`${bar} .ov-dbgrid-page-input`).inputValue(), '3');
  assert.equal(await page.locator(`${bar} .ov-dbgrid-page-info`).textContent(), '51 - 75 of 10000');
  // Loading a page put the cursor on its first row.
  assert.equal(await (await inputOf(page, 'edName')).inputValue(), 'Item 51');

  // The toolbar's own buttons load pages too; a page past the end is the last.
  await clickAsPerson(page, `${bar} button[data-go="next"]`);
  await waitFirstId(page, '76');
  await page.evaluate((f) => window[f].grdItems.store.loadPage(9999), FORM);
  await waitFirstId(page, '9976');
  assert.equal((await gridRows(page)).length, 25);
  assert.ok(await page.locator(`${bar} button[data-go="next"]`).isDisabled());
});

test('cells: texts by display format, a check box column, the draw callback marks one cell', async (t) => {
  const page = await openForm(t);
  // Row 5's amount is above 9000: red and with the callback's class, alone.
  const high = await cell(page, '5', 'Amount');
  assert.equal(await high.textContent(), '9,595.25');
  assert.equal(await high.evaluate((td) => getComputedStyle(td).color), 'rgb(255, 0, 0)');
  assert.ok(await high.evaluate((td) => td.classList.contains('amount-high')));
  for (const [id, title] of [['5', 'Name'], ['5', 'Id'], ['1', 'Amount'], ['4', 'Amount']]) {
    const other = await cell(page, id, title);
    assert.equal(await other.evaluate((td) => td.style.color), '', `${title} of row ${id} keeps its colour`);
    assert.ok(!(await other.evaluate((td) => td.classList.contains('amount-high'))));
  }
  assert.equal(await (await cell(page, '1', 'Amount')).textContent(), '7,919.25');
  // Every third row is inactive ("N").
  assert.equal(await (await cell(page, '1', 'Active')).locator('input').isChecked(), true);
  assert.equal(await (await cell(page, '3', 'Active')).locator('input').isChecked(), false);
  assert.equal(await page.locator(`${await sel(page, 'grdItems')} tfoot td`).first().textContent(), '10000 rows');
});

test('sort: the id title sorts ascending, then descending with 10000 first', async (t) => {
  const page = await openForm(t);
  const title = page.locator(`${await sel(page, 'grdItems')} thead th`, { hasText: 'Id' });
  await clickAsPerson(page, title);
  await waitText(page, 'labEvent', 'sort id ASC');
  await clickAsPerson(page, title);
  await waitText(page, 'labEvent', 'sort id DESC');
  await waitFirstId(page, '10000');
  assert.deepEqual((await firstIds(page)).slice(0, 3), ['10000', '9999', '9998']);
  assert.ok(await page.locator(`${await sel(page, 'grdItems')} thead th.ov-sort-desc`).count());
  // A sort is a load: the record count follows, the grid is on page 1.
  await waitText(page, 'labCount', 'count 10000 #3');
});

test('clicks: a cell click selects the row on the server, a double click reaches it with the row', async (t) => {
  const page = await openForm(t);
  await clickAsPerson(page, await cell(page, '4', 'Name'));
  await waitText(page, 'labEvent', 'cellclick name 3 id 4');
  assert.equal(await page.locator(`${await sel(page, 'grdItems')} tr.ov-dbgrid-selected td`).first().textContent(), '4');
  await clickAsPerson(page, await cell(page, '7', 'Amount'), { how: 'dblclick' });
  await waitText(page, 'labEvent', 'dblclick 7');
});

test('data-aware controls follow the row and write only in edit state (or with AutoEdit)', async (t) => {
  const page = await openForm(t);
  const name = await inputOf(page, 'edName');
  await clickAsPerson(page, await cell(page, '3', 'Name'));
  await page.waitForFunction(([f]) => window[f].edName.inputEl.value === 'Item 3', [FORM]);
  assert.equal(await name.getAttribute('readonly'), '', 'read-only while browsing without AutoEdit');
  assert.equal(await (await inputOf(page, 'chkActive')).isChecked(), false);
  assert.equal(await text(page, 'txtAmount'), '3,757.25');
  assert.equal(await (await inputOf(page, 'dtpCreated')).inputValue(), '04/01/2024');

  // A changed text that a page script forces through is refused and put back.
  await page.evaluate((f) => {
    const input = window[f].edName.inputEl;
    input.value = 'Forged';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, FORM);
  assert.equal(await report(page), 'id=3 name=Item 3 state=dsBrowse #1');
  await page.waitForFunction(([f]) => window[f].edName.inputEl.value === 'Item 3', [FORM]);

  // After Edit the text is written, and Post stores it.
  await clickAsPerson(page, await navButton(page, 'edit'));
  await page.waitForFunction(([f]) => !window[f].edName.inputEl.readOnly, [FORM]);
  await name.fill('Renamed 3');
  assert.equal(await report(page), 'id=3 name=Renamed 3 state=dsEdit #2');
  await clickAsPerson(page, await navButton(page, 'post'));
  await page.waitForFunction(() => [...document.querySelectorAll('tbody td')].some((td) => td.textContent === 'Renamed 3'));
  assert.equal(await report(page), 'id=3 name=Renamed 3 state=dsBrowse #3');

  // With AutoEdit typing puts the dataset in Edit.
  await clickAsPerson(page, await sel(page, 'btnAutoEdit'));
  await clickAsPerson(page, await cell(page, '4', 'Name'));
  await page.waitForFunction(([f]) => window[f].edName.inputEl.value === 'Item 4' && !window[f].edName.inputEl.readOnly, [FORM]);
  await name.fill('Auto 4');
  assert.equal(await report(page), 'id=4 name=Auto 4 state=dsEdit #4');
});

test('navigator: moves the cursor, and deletes only after the browser confirms', async (t) => {
  const page = await openForm(t);
  const next = await navButton(page, 'next');
  assert.equal(await next.getAttribute('title'), 'Next record');
  assert.ok(await (await navButton(page, 'prior')).isDisabled(), 'no prior row on the first one');
  assert.ok(await (await navButton(page, 'post')).isDisabled(), 'nothing to post while browsing');
  await clickAsPerson(page, next);
  await page.waitForFunction(([f]) => window[f].edName.inputEl.value === 'Item 2', [FORM]);
  assert.equal(await page.locator(`${await sel(page, 'grdItems')} tr.ov-dbgrid-selected td`).first().textContent(), '2');

  const questions = [];
  let answer = false;
  page.on('dialog', (d) => {
    questions.push(d.message());
    return answer ? d.accept() : d.dismiss();
  });
  await clickAsPerson(page, await navButton(page, 'delete'));
  assert.equal(await report(page), 'id=2 name=Item 2 state=dsBrowse #1', 'declined: nothing deleted');
  answer = true;
  await clickAsPerson(page, await navButton(page, 'delete'));
  await page.waitForFunction(([f]) => window[f].edName.inputEl.value === 'Item 3', [FORM]);
  assert.deepEqual(questions, ['Delete record?', 'Delete record?']);
  assert.deepEqual((await firstIds(page)).slice(0, 3), ['1', '3', '4']);
  assert.equal(await page.locator(`${await sel(page, 'grdItems')} .ov-dbgrid-page-info`).textContent(), '1 - 25 of 9999');
});

test('not paged: one list whose scroll bar spans 10000 rows; the end shows row 10000, a click makes it current', async (t) => {
  const page = await openForm(t);
  await clickAsPerson(page, await sel(page, 'btnUnpaged'));
  await waitText(page, 'labCount', 'count 10000 #2');
  const grid = await sel(page, 'grdItems');
  const scroller = page.locator(`${grid} .ov-dbgrid-scroll`);
  assert.ok(await page.locator(`${grid} .ov-dbgrid-pagingbar`).isHidden(), 'no page bar');
  // Only the rows near the view are drawn, yet the list is as tall as all of them.
  const drawn = await page.locator(`${grid} tr.ov-dbgrid-row`).count();
  assert.ok(drawn >= 25 && drawn <= 500, `${drawn} rows drawn`);
  const rowHeight = await page.locator(`${grid} tr.ov-dbgrid-row`).first().evaluate((tr) => tr.offsetHeight);
  assert.ok(await scroller.evaluate((s) => s.scrollHeight) >= 10000 * rowHeight);

  await scroller.evaluate((s) => { s.scrollTop = s.scrollHeight; });
  const last = await cell(page, '10000', 'Name');
  await last.waitFor();
  assert.ok(await page.locator(`${grid} tr.ov-dbgrid-row`).count() <= 500);
  await clickAsPerson(page, last);
  await waitText(page, 'labEvent', 'cellclick name 9999 id 10000');
  assert.equal(await report(page), 'id=10000 name=Item 10000 state=dsBrowse #1');
  assert.equal(await page.locator(`${grid} tr.ov-dbgrid-selected td`).first().textContent(), '10000');

  // A sort takes the list back to its top: the first rows come again, with
  // the draw callback's marks.
  await clickAsPerson(page, page.locator(`${grid} thead th`, { hasText: 'Id' }));
  await waitText(page, 'labEvent', 'sort id ASC');
  const high = await cell(page, '5', 'Amount');
  await high.waitFor();
  assert.ok(await high.evaluate((td) => td.classList.contains('amount-high')));
  assert.equal(await scroller.evaluate((s) => s.scrollTop), 0);
});
