// The receipt printed from the receipts screen of the product build, over
// the SQLite fixtures: receipt 2's window shows its PDF in a frame, the PDF
// (fetched with the session's cookie) holds the receipt, and another
// session cannot fetch it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from './lib/timed-test.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { WAIT_MS, answered, enterMainScreen, openMenuEntry, productOverFixtures, screenControl } from './lib/main_screen.mjs';

const product = productOverFixtures('sqlite');
const folder = mkdtempSync(join(tmpdir(), 'ov-receipt-'));

after(() => rmSync(folder, { recursive: true, force: true }));

const pdfText = (bytes) => {
  const file = join(folder, `receipt-${Date.now()}.pdf`);
  writeFileSync(file, bytes);
  return execFileSync('pdftotext', ['-layout', '-enc', 'UTF-8', file, '-'], { encoding: 'utf8', timeout: 60_000 })
    .replace(/\s+/g, ' ');
};

test('receipt 2 prints in its window and only its session can read the PDF', async (t) => {
  const page = await enterMainScreen(product.browsers, t, product.server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  await openMenuEntry(page, 'Recibos');
  const grid = await screenControl(page, 'dbgSearchCRUD');
  await page.waitForFunction((g) => document.querySelector(g)?.querySelectorAll('tr.ov-dbgrid-row').length >= 2,
    grid, { timeout: WAIT_MS });
  // The row of receipt 2.
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`)
    .filter({ has: page.locator('td', { hasText: /^\s*2\s*$/ }) }).first()));
  await answered(page, async () => clickAsPerson(page, await screenControl(page, 'btnOptions')));
  await clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Emitir Recibo Simples' }));

  await page.waitForFunction(() => window.frmReportReciboSimples?.UniURLFrame1?.el?.getAttribute('src')
    ?.startsWith('/ov/cache/'), null, { timeout: WAIT_MS });
  const src = await page.evaluate(() => window.frmReportReciboSimples.UniURLFrame1.el.getAttribute('src'));
  assert.equal(await page.evaluate(() => window.frmReportReciboSimples.labTitleFrm.el.textContent.trim()),
    'Emitir Recibo Simples');
  // The wait mask is gone once the PDF shows.
  await page.waitForFunction(() => !document.querySelector('.ov-mask:not([hidden])'), null, { timeout: WAIT_MS });
  await page.screenshot({ path: join(process.env.OV_KEEP_REPORTS || folder, 'receipt-window-1366.png') });

  const url = new URL(src, product.server.url).href;
  const answer = await page.request.get(url);
  assert.equal(answer.status(), 200);
  assert.match(answer.headers()['content-type'], /application\/pdf/);
  const text = pdfText(await answer.body());
  for (const part of ['487,50', 'FULANO DE TAL', 'REVISÃO PERIÓDICA DO VEÍCULO',
    'Quatrocentos e Oitenta e Sete Reais, e Cinquenta Centavos.']) assert.ok(text.includes(part), part);

  // Another browser's session does not get it.
  const other = await product.browsers.newContext();
  t.after(() => other.close());
  const stranger = await other.request.get(url);
  assert.notEqual(stranger.status(), 200);

  // Back closes the window.
  const back = '#' + await page.evaluate(() => window.frmReportReciboSimples.btnExit.config.jsName) + '_id';
  await answered(page, () => clickAsPerson(page, back));
  await page.waitForFunction(() => !window.frmReportReciboSimples?.el?.isConnected, null, { timeout: WAIT_MS });
});

// Through the Options menu of the list by keys alone: ArrowDown on Options
// opens it on its first item, Right, End and Enter export the list as CSV;
// the focus comes back to Options, where Enter opens the menu again and
// End and Enter print the chosen row's receipt.
test('by keys alone the list exports to CSV and receipt 2 prints through the Options menu', async (t) => {
  const page = await enterMainScreen(product.browsers, t, product.server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, 'Recibos');
  const grid = await screenControl(page, 'dbgSearchCRUD');
  await page.waitForFunction((g) => document.querySelector(g)?.querySelectorAll('tr.ov-dbgrid-row').length >= 2,
    grid, { timeout: WAIT_MS });
  const options = await screenControl(page, 'btnOptions');
  const focused = () => page.evaluate(() => document.activeElement.closest('.ov-ctl')?.id);
  // The focused item is `text`, and in sight: a press at its middle meets it.
  const item = async (text) => page.waitForFunction((x) => {
    const row = document.activeElement.closest('.ov-popup-open') && document.activeElement.querySelector(':scope > .ov-menuitem-row');
    const r = row?.getBoundingClientRect();
    return row?.textContent.trim() === x && row.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
  }, text, { timeout: WAIT_MS });
  // Tab to the list, the arrows to the row of receipt 2.
  for (let i = 0; i < 30 && `#${await focused()}` !== grid; i++) await page.keyboard.press('Tab');
  assert.equal(`#${await focused()}`, grid, 'Tab reaches the list');
  const chosen = () => page.evaluate((g) => document.querySelector(`${g} tr.ov-dbgrid-selected td:first-child`)
    ?.textContent.trim(), grid);
  for (let i = 0; i < 15 && await chosen() !== '2'; i++) await answered(page, () => page.keyboard.press('ArrowDown'));
  assert.equal(await chosen(), '2');
  // Tab on to Options.
  for (let i = 0; i < 30 && `#${await focused()}` !== options; i++) await page.keyboard.press('Tab');
  assert.equal(`#${await focused()}`, options, 'Tab reaches Options');
  assert.equal(await page.getAttribute(options, 'aria-haspopup'), 'menu');

  await page.keyboard.press('ArrowDown');
  await item('Exportar Dados');
  await page.keyboard.press('ArrowRight');
  await item('Excel');
  await page.keyboard.press('End');
  await item('Csv');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), page.keyboard.press('Enter')]);
  const csv = readFileSync(await download.path(), 'utf8');
  // Every receipt of the list, one a line under the head.
  const lines = csv.replace(/^\uFEFF/, '').trim().split('\r\n');
  assert.equal(lines[0], 'CÓDIGO;descricao');
  assert.deepEqual(lines.slice(1).map((l) => Number(l.split(';')[0])), [12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1]);
  await page.waitForFunction((o) => document.activeElement === document.querySelector(o), options, { timeout: WAIT_MS });

  await page.keyboard.press('Enter');
  await item('Exportar Dados');
  await page.keyboard.press('End');
  await item('Emitir Recibo Simples');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.frmReportReciboSimples?.UniURLFrame1?.el?.getAttribute('src')
    ?.startsWith('/ov/cache/'), null, { timeout: WAIT_MS });
  const src = await page.evaluate(() => window.frmReportReciboSimples.UniURLFrame1.el.getAttribute('src'));
  assert.match(pdfText(await (await page.request.get(new URL(src, product.server.url).href)).body()), /487,50/);
});
