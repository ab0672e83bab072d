// Exports of the data grid seen from a browser, on the test application's
// form TfrmTestGrid (tests/app/TestGrid.cpp): its buttons export every row of
// the 10,000-row grid, not only the page shown, as the browser's download.
// The workbook is read with a small zip reader of our own (node's zlib), so
// the test needs no unzip program.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateRawSync } from 'node:zlib';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, startTestApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let app;
let browser;
let folder;

before(async () => {
  app = await startTestApp({ env: { OV_TEST_MAIN: 'TfrmTestGrid' } });
  browser = await launchBrowser();
  folder = mkdtempSync(join(tmpdir(), 'ov-grid-export-'));
});

after(async () => {
  await browser?.close();
  await app?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const FORM = 'frmTestGrid';

async function openForm(t) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (err) => page.errors.push(String(err)));
  t.after(async () => {
    await page.close();
    assert.deepEqual(page.errors, [], 'no script errors');
  });
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].labCount &&
    window[f].labCount.el.textContent === 'count 10000 #1', FORM);
  return page;
}

const sel = (page, name) =>
  page.evaluate(([f, n]) => `#${window[f][n].config.jsName}_id`, [FORM, name]);

// Clicks an export button; resolves with the file saved and its suggested name.
async function exportBy(page, button, fileName) {
  const [download] = await Promise.all([page.waitForEvent('download'), clickAsPerson(page, await sel(page, button))]);
  const path = join(folder, fileName);
  await download.saveAs(path);
  return { name: download.suggestedFilename(), bytes: readFileSync(path) };
}

// One member of a zip archive, found through its central directory (the
// local headers of a streamed zip may not hold the sizes).
function unzipMember(zip, wanted) {
  let end = zip.length - 22;
  while (end >= 0 && zip.readUInt32LE(end) !== 0x06054b50) end--;
  assert.ok(end >= 0, 'a zip archive');
  const entries = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  for (let i = 0; i < entries; i++) {
    assert.equal(zip.readUInt32LE(at), 0x02014b50, 'a central directory entry');
    const method = zip.readUInt16LE(at + 10);
    const size = zip.readUInt32LE(at + 20);
    const nameLength = zip.readUInt16LE(at + 28);
    const skip = nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    if (name === wanted) {
      const data = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
      const packed = zip.subarray(data, data + size);
      return (method === 8 ? inflateRawSync(packed) : packed).toString('utf8');
    }
    at += 46 + skip;
  }
  assert.fail(`no ${wanted} in the archive`);
}

test('xlsx: every row of the table, not the page, comes as DataExport-<time>.xlsx; the grid stays', async (t) => {
  const page = await openForm(t);
  // Off the first page, so that an export of the page alone would show.
  await page.evaluate((f) => window[f].grdItems.store.loadPage(3), FORM);
  await page.waitForFunction((f) => window[f].labCount.el.textContent === 'count 10000 #2', FORM);

  const { name, bytes } = await exportBy(page, 'btnExportXlsx', 'export.xlsx');
  assert.match(name, /^DataExport-\d{8}_\d{6}\.xlsx$/);
  const sheet = unzipMember(bytes, 'xl/worksheets/sheet1.xml');
  const rows = sheet.match(/<row[\s>]/g) ?? [];
  assert.equal(rows.length, 10001, 'the title row and 10,000 rows');
  assert.match(sheet, /<row r="10001"/);

  // The grid still shows page 3 with its first row current.
  const first = await page.evaluate((f) => window[f].grdItems.el.querySelector('tbody tr td').textContent, FORM);
  assert.equal(first, '51');
  await clickAsPerson(page, await sel(page, 'btnReport'));
  await page.waitForFunction((f) => window[f].labReport.el.textContent.startsWith('id=51 '), FORM);
});

test('CSV: a title line and 10,000 lines in the grid\'s columns and cell texts', async (t) => {
  const page = await openForm(t);
  const { name, bytes } = await exportBy(page, 'btnExportCsv', 'export.csv');
  assert.match(name, /^DataExport-\d{8}_\d{6}\.csv$/);
  const lines = bytes.toString('utf8').split(/\r?\n/);
  if (lines.at(-1) === '') lines.pop();
  assert.equal(lines.length, 10001);
  assert.equal(lines[0].replace(/^\uFEFF/, ''), 'Id;Name;Amount;Created;Active');
  // Amounts by the display format, dates by the session's format.
  assert.equal(lines[1], '1;Item 1;7,919.25;02/01/2024;S');
  assert.equal(lines[10000], '10000;Item 10000;0.25;25/05/2024;S');
});
