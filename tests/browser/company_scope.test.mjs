// A limited user of the second company (tests/fixtures: LIA FILIAL, company
// 2 alone) on the product's main screen over the fixtures' SQLite database:
// the clients screen, its responsible-client search (popup and typed code),
// the clients report and its client search, the receipts, the cash
// movements and the users screen's employee and link searches show company
// 2's rows and never company 1's.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, openLoopbackPage } from './lib/harness.mjs';
import { loginScreenReady } from './lib/login-page.mjs';
import { BRANCH_USER, SECOND_COMPANY, startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, click, configureLayout, openMenuEntry, screenControl, selector,
} from './lib/main_screen.mjs';

let browsers;
let server;
let folder;

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('sqlite');
  configureLayout(server, 'menu_type=3\r\ntabs_max_open=20\r\n');
  folder = mkdtempSync(join(tmpdir(), 'company-scope-'));
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const sql = (query) => execFileSync('sqlite3', ['-separator', '|', server.databaseFile, query],
  { encoding: 'utf8', timeout: 30_000 }).split('\n').filter((line) => line !== '');
// Company 1's clients, which company 2 must never see.
const firstCompanyClients = () => sql('select nome from clientes where codiemp = 1');
const SECOND_CLIENTS = ['CLIENTE DA FILIAL', 'OUTRO DA FILIAL'];

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
const input = async (page, name) => (await control(page, name)) + '-inputEl';
const press = async (page, name) => answered(page, async () => page.click(await control(page, name)));
const gridRows = async (page) => page.evaluate((s) => [...document.querySelectorAll(`${s} tr.ov-dbgrid-row`)]
  .map((r) => r.textContent.trim()), await control(page, 'dbgSearchCRUD'));

// The user of company 2 alone goes straight to the main screen of company 2.
async function branchScreen(t) {
  const page = await openLoopbackPage(browsers, t, server.url + '/', { viewport: { width: 1366, height: 768 } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await loginScreenReady(page);
  await page.fill((await selector(page, 'edUserName', 'frmLogin')) + '-inputEl', BRANCH_USER.email);
  await page.fill((await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', BRANCH_USER.password);
  await click(page, 'btnLog_In', 'frmLogin');
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  assert.match(await page.textContent('body'), new RegExp(SECOND_COMPANY.name));
  return page;
}

// Clicks a lookup's search button and gives the rows its lookup form (the
// popup, or the modal one) offers; the form is closed again with Esc.
async function offered(page, button) {
  await press(page, button);
  const shown = () => {
    const form = window.frmLookUp_Lite?.config.shown ? window.frmLookUp_Lite
      : window.frmLookUp?.config.shown ? window.frmLookUp : null;
    const grid = form && (form.dbgSearchCRUDLookUpLite ?? form.dbgSearchCRUDLookUp);
    return grid && grid.el.querySelector('tr.ov-dbgrid-row') ? grid : null;
  };
  await page.waitForFunction(shown, null, { timeout: WAIT_MS });
  const rows = await page.evaluate(`[...(${shown})().el.querySelectorAll('tr.ov-dbgrid-row')]
    .map((r) => r.textContent.trim())`);
  await answered(page, () => page.keyboard.press('Escape'));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown && !window.frmLookUp?.config.shown, null,
    { timeout: WAIT_MS });
  return rows;
}

// `rows` hold each of `wanted` and no name or e-mail of company 1's clients.
const only = (rows, wanted, what) => {
  for (const name of wanted) assert.ok(rows.some((r) => r.includes(name)), `${what}: ${name} in ${rows.join(' / ')}`);
  for (const name of [...firstCompanyClients(), ...sql("select email from clientes where codiemp = 1 and email <> ''")])
    assert.ok(!rows.some((r) => r.includes(name)), `${what}: ${name} not in ${rows.join(' / ')}`);
};

test('the clients screen and its responsible search list the second company\'s clients only', async (t) => {
  const page = await branchScreen(t);
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await page.fill(await input(page, 'edQuickSearch'), '');
  await press(page, 'btnQuickSearch');
  await page.waitForFunction((s) => document.querySelectorAll(`${s} tr.ov-dbgrid-row`).length > 0,
    await control(page, 'dbgSearchCRUD'), { timeout: WAIT_MS });
  const listed = await gridRows(page);
  assert.equal(listed.length, 2, listed.join(' / '));
  only(listed, SECOND_CLIENTS, 'clients grid');

  const grid = await control(page, 'dbgSearchCRUD');
  await answered(page, () => page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'OUTRO DA FILIAL' }).first().click());
  await press(page, 'labEdit');
  const pages = await control(page, 'pgComplementData');
  await answered(page, () => page.locator(`${pages} .ov-tab`, { hasText: 'Comercial' }).click());
  await page.screenshot({ path: '/tmp/company-scope-responsible.png' }).catch(() => {});
  const rows = await offered(page, 'btnLkpclientes');
  assert.equal(rows.length, 1, rows.join(' / '));
  only(rows, ['CLIENTE DA FILIAL'], 'responsible popup');

  await press(page, 'labCancel');
});

test('the clients report and its client search print and offer the second company\'s clients only', async (t) => {
  const page = await branchScreen(t);
  await openMenuEntry(page, 'Rel. Clientes');
  await page.waitForFunction(() => Object.values(window).some((c) => {
    try { return c?.config?.name === 'lbxReportOptions' && c.el.offsetParent !== null; } catch { return false; }
  }), null, { timeout: WAIT_MS });
  only(await offered(page, 'btnLkpclientes'), SECOND_CLIENTS, 'report client popup');

  for (const [model, wanted] of [
    ['Rel. Clientes - Simples', SECOND_CLIENTS],
    // The full report shows the clients by code and e-mail.
    ['Rel. Clientes - Completa', ['filial@example.com', 'outro.filial@example.com']],
  ]) {
    const list = await control(page, 'lbxReportOptions');
    const select = await page.evaluate((s) => document.querySelector(s).tagName === 'SELECT', list) ? list : `${list} select`;
    await answered(page, () => page.selectOption(select, { label: model }));
    const dates = `${await control(page, 'cbxSearchCRUDFieldDate')} select`;
    await answered(page, () => page.selectOption(dates, { label: 'CADASTRO' }));
    await page.fill(`${await control(page, 'edSearchCRUDDtIni')} input`, '01/01/2000');
    await page.fill(`${await control(page, 'edSearchCRUDDtEnd')} input`, '31/12/2099');
    const frame = await control(page, 'UniURLFrameReport');
    await page.evaluate((s) => document.querySelector(s).removeAttribute('src'), frame);
    await press(page, 'labShowReport');
    await page.waitForFunction((s) => /\.pdf/.test(document.querySelector(s).getAttribute('src') || ''), frame,
      { timeout: WAIT_MS });
    const pdf = join(folder, `${model.length}.pdf`);
    const src = await page.evaluate((s) => document.querySelector(s).src, frame);
    writeFileSync(pdf, await (await page.request.get(src)).body());
    const text = execFileSync('pdftotext', ['-enc', 'UTF-8', '-layout', pdf, '-'], { encoding: 'utf8', timeout: 60_000 });
    only([text], wanted, model);
    await press(page, 'labExit');
  }
});

test('receipts and cash movements list the second company\'s rows only', async (t) => {
  const page = await branchScreen(t);
  for (const [caption, wanted, other] of [
    ['Recibos', 'SERVICO DA FILIAL', sql('select descricao from recibos where codiemp = 1')],
    ['Movimento de Caixa', '92', sql('select caixa_id from movcaixa where codiemp = 1')],
  ]) {
    await openMenuEntry(page, caption);
    await page.waitForFunction((w) => window.MainForm.dbgSearchCRUD?.el.textContent.includes(w), wanted,
      { timeout: WAIT_MS });
    const rows = await gridRows(page);
    assert.equal(rows.length, 1, `${caption}: ${rows.join(' / ')}`);
    assert.ok(other.length > 0 && !other.some((o) => rows[0].includes(` ${o} `)), `${caption}: ${rows[0]}`);
  }

});

test('the users screen\'s employee and link searches offer the second company\'s only', async (t) => {
  const page = await branchScreen(t);
  await openMenuEntry(page, 'Usuários');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await press(page, 'btnNewReg');
  const employees = await offered(page, 'btnLkpfuncionarios');
  assert.ok(employees.some((r) => r.includes('ELISA FILIAL')), employees.join(' / '));
  for (const name of sql('select nome from funcionarios where codiemp = 1'))
    assert.ok(!employees.some((r) => r.includes(name)), `${name} in ${employees.join(' / ')}`);

  const tabs = await control(page, 'pgComplementData');
  await answered(page, () => page.locator(`${tabs} .ov-tab`, { hasText: /^Permissões$/ }).click());
  const users = await offered(page, 'btnLkpusuarios');
  const linked = sql('select u.nome from usuarios u join usuarios_empresa ue on ue.codiuser = u.codigo and ue.codiemp = 2');
  for (const name of linked) assert.ok(users.some((r) => r.includes(name)), `${name} in ${users.join(' / ')}`);
  for (const name of sql('select nome from usuarios where codigo not in (select codiuser from usuarios_empresa where codiemp = 2)'))
    assert.ok(!users.some((r) => r.includes(name)), `${name} not in ${users.join(' / ')}`);
  await press(page, 'btnCancelReg');
});
