// A limited user of the second company (tests/fixtures: LIA FILIAL, company
// 2 alone) on the product's main screen over the fixtures' SQLite database.
// What she may not do is refused, logged and changes nothing: guesses at the
// settings box wait as wrong log-ins do (and the wait holds for the log-in
// too); on the users screen she grants no right she lacks, leaves the master
// flag, master users and others' passwords alone, and keeps the links of a
// user of hers to a company she does not enter; a client's vehicles take
// the clients screen's rights, which refuse her the delete. What she reads
// is company 2's alone: the clients screen, its responsible-client search
// (popup and typed code), the clients report and its client search, the
// receipts, the cash movements and the users screen's employee and link
// searches show company 2's rows and never company 1's, also where two
// filters are joined by OR (there on the default embedded database).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test, TEST_TIMEOUT_MS } from './lib/timed-test.mjs';
import { launchBrowserContexts, openLoopbackPage } from './lib/harness.mjs';
import { loginScreenReady } from './lib/login-page.mjs';
import { BRANCH_USER, SECOND_COMPANY, startServerWithFixtures } from './lib/fixtures.mjs';
import { md5 } from './lib/launcher_host.mjs';
import {
  WAIT_MS, answered, click, closeMessage, configureLayout, messageShown, messageText, openMenuEntry, screenControl,
  selector,
} from './lib/main_screen.mjs';
import { editUser, flipSwitch, showTab } from './lib/users_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let browsers;
let server;
let folder;

// The settings box's password; the loopback client is a trusted proxy, so
// that a test's guesses come from an address of their own.
const ADMIN_PASSWORD = 'Filial#Admin1';

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('sqlite', {
    sections: `[Server]\r\nadmin_password_md5=${md5(ADMIN_PASSWORD)}\r\ntrusted_proxies=127.0.0.1\r\n`,
  });
  configureLayout(server, 'menu_type=3\r\ntabs_max_open=20\r\n');
  folder = mkdtempSync(join(tmpdir(), 'company-scope-'));
  // A master user of company 2, whom she may not change, a user of company 2
  // also linked to company 1, and a vehicle of a client of hers, which she
  // may not delete.
  sql(`insert into usuarios (codigo, codiemp, nome, email, senha, master) values (94, 2, 'MESTRE DA FILIAL',
      'mestre.filial@example.com', '${md5('MESTRE DA FILIALsegredo')}', 'S');
    insert into usuarios_empresa (codiuser, codiemp) values (94, 2);
    insert into usuarios (codigo, codiemp, nome, email, master) values (95, 2, 'DUPLO DA FILIAL',
      'duplo.filial@example.com', 'N');
    insert into usuarios_empresa (codiuser, codiemp) values (95, 1), (95, 2);
    insert into clientes_veiculos (codigo, codicli, codicarro, placa, ativo) values (90, 20, 2, 'FIL2A20', 'S')`);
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
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
const gridRows = async (page) => page.evaluate((s) => [...document.querySelectorAll(`${s} tr.ov-dbgrid-row`)]
  .map((r) => r.textContent.trim()), await control(page, 'dbgSearchCRUD'));

// The user of company 2 alone goes straight to the main screen of company 2.
// `headers` go with each of the page's requests.
async function branchScreen(t, headers = {}, on = server) {
  const page = await openLoopbackPage(browsers, t, on.url + '/',
    { viewport: { width: 1366, height: 768 }, extraHTTPHeaders: headers });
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
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'OUTRO DA FILIAL' }).first()));
  await press(page, 'labEdit');
  const pages = await control(page, 'pgComplementData');
  await answered(page, () => clickAsPerson(page, page.locator(`${pages} .ov-tab`, { hasText: 'Comercial' })));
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

  await showTab(page, 'pgComplementData', /^Permissões$/);
  const users = await offered(page, 'btnLkpusuarios');
  const linked = sql('select u.nome from usuarios u join usuarios_empresa ue on ue.codiuser = u.codigo and ue.codiemp = 2');
  for (const name of linked) assert.ok(users.some((r) => r.includes(name)), `${name} in ${users.join(' / ')}`);
  for (const name of sql('select nome from usuarios where codigo not in (select codiuser from usuarios_empresa where codiemp = 2)'))
    assert.ok(!users.some((r) => r.includes(name)), `${name} not in ${users.join(' / ')}`);
  await press(page, 'btnCancelReg');
});

test('an OR of two code filters on the default embedded database lists none of the first company\'s cash movements',
  async (t) => {
    const embedded = await startServerWithFixtures('firebird');
    t.after(async () => {
      await embedded.stop();
      embedded.cleanup();
    });
    configureLayout(embedded, 'menu_type=3\r\ntabs_max_open=20\r\n');
    const page = await branchScreen(t, {}, embedded);
    await openMenuEntry(page, 'Movimento de Caixa');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('92'), null,
      { timeout: WAIT_MS });

    // The filter panel slides in over the grid (each search slides it out).
    const openPanel = async () => {
      await press(page, 'btnSearch');
      await page.waitForFunction(() => {
        const panel = window.MainForm.paSearchFilters.el;
        return panel.getBoundingClientRect().left >= 0 && panel.offsetWidth > 0 && !window.gsap.isTweening(panel);
      }, null, { timeout: WAIT_MS });
      if (!(await page.locator(await control(page, 'cbxSearchCRUDField2')).isVisible()))
        await press(page, 'btnSearchMoreFilters');
    };
    const field = async (name) => `${await control(page, name)}-inputEl`;
    const setFilter = async (which, operator, typed) => {
      await page.selectOption(await field(`cbxSearchCRUDField${which}`), { label: 'CÓDIGO' });
      await page.selectOption(await field(`cbxSearchCRUDOpt${which}`), { label: operator });
      await page.fill(await field(`edSearchCRUD${which}`), typed);
    };
    const grid = await control(page, 'dbgSearchCRUD');
    const listed = (some) => page.waitForFunction(([s, n]) =>
      (document.querySelectorAll(`${s} tr.ov-dbgrid-row`).length > 0) === n, [grid, some], { timeout: WAIT_MS });

    // The first filter alone finds nothing: the list empties.
    await openPanel();
    await setFilter('1', 'Igual a', '999999');
    await press(page, 'btnSearchCRUD');
    await listed(false);

    // OR the second: what lists is the second company's alone.
    await openPanel();
    await setFilter('2', 'Maior que', '1');
    const andBox = `${await control(page, 'cbxAndOr')} input`;
    if (await page.isChecked(andBox)) {
      // The box a person sees is drawn over the hidden input: the press goes
      // to the check box's label, which holds both.
      await answered(page, async () => clickAsPerson(page, await control(page, 'cbxAndOr')));
      await page.waitForFunction((s) => !document.querySelector(s).checked, andBox, { timeout: WAIT_MS });
    }
    await press(page, 'btnSearchCRUD');
    await listed(true);
    await page.screenshot({ path: '/tmp/company-scope-or-search.png' }).catch(() => {});
    const rows = await gridRows(page);
    assert.equal(rows.length, 1, rows.join(' / '));
    assert.match(rows[0], /^92(?!\d)/);
  });

// The warning on screen, closed by its button; its text.
async function takeAlert(page) {
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  const text = (await page.textContent('.swal2-html-container')).trim();
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-popup', { state: 'detached', timeout: WAIT_MS });
  return text;
}

// Clicks into the input `inputSelector` and types `text` over what it held.
async function typeInto(page, inputSelector, text) {
  await clickAsPerson(page, inputSelector);
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text, { delay: 10 });
}

// Eleven rounds through the settings box in turn: twice a test's time,
// which a busy machine stretches them to.
test('guesses at the settings box spend the administrator password\'s budget, each refusal is logged, and her own ' +
  'log-in does not wait for them', { timeout: 2 * TEST_TIMEOUT_MS },
  async (t) => {
    const from = { 'X-Forwarded-For': '203.0.113.55' };
    const page = await branchScreen(t, from);
    const mark = server.logText().length;
    const guess = async (password) => {
      await click(page, 'btnCfg');
      await page.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
      await typeInto(page, (await selector(page, 'ed1', 'frmInputBox')) + '-inputEl', password);
      await click(page, 'btnOk', 'frmInputBox');
      await messageShown(page);
      const text = await messageText(page);
      await closeMessage(page);
      return text;
    };
    for (let i = 1; i <= 10; ++i) assert.match(await guess(`Palpite#${i}`), /Senha inválida/, `guess ${i}`);
    // Now the right password waits too: the settings stay closed.
    assert.match(await guess(ADMIN_PASSWORD), /Muitas tentativas erradas/);
    assert.equal(await page.evaluate(() => !!window.frmThemes && document.body.contains(window.frmThemes.el)), false);
    const log = server.logText().slice(mark);
    const refusals = log.split('\n').filter((line) => line.includes('administrator password refused at the settings box'));
    assert.equal(refusals.length, 10, log);
    for (const line of refusals) assert.match(line, /account "lia\.filial@example\.com", address 203\.0\.113\.55/);
    assert.match(log, /refused while it waits/);
    assert.doesNotMatch(log, /Palpite#|Filial#Admin1/);

    // The guesses count neither against her account nor against the
    // browser she guessed in: her own password logs her in there at once.
    const login = await page.context().newPage();
    await login.goto(server.url + '/');
    await loginScreenReady(login);
    await typeInto(login, (await selector(login, 'edUserName', 'frmLogin')) + '-inputEl', BRANCH_USER.email);
    await typeInto(login, (await selector(login, 'edPassword', 'frmLogin')) + '-inputEl', BRANCH_USER.password);
    await click(login, 'btnLog_In', 'frmLogin');
    await login.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
    assert.equal(await login.locator('.swal2-popup').count(), 0);
  });

test('on the users screen she grants no right she lacks and leaves the master flag, master users and others\' ' +
  'passwords alone', async (t) => {
  const page = await branchScreen(t);
  await openMenuEntry(page, 'Usuários');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('MESTRE DA FILIAL'), null,
    { timeout: WAIT_MS });
  const stored = () => sql('select u.codigo, u.nome, u.senha, u.master, r.clientes, r.usuarios from usuarios u ' +
    'left join usuarios_restricoes r on r.codiuser = u.codigo order by u.codigo');
  const before = stored();
  const mark = server.logText().length;
  const save = () => answered(page, () => click(page, 'btnSaveReg'));
  const cancel = () => answered(page, () => click(page, 'btnCancelReg'));
  const editing = () => page.evaluate(() => window.MainForm.labState.el.textContent.trim());
  const masterOnly = /^Somente um usuário MASTER pode marcar ou desmarcar MASTER, alterar um usuário MASTER ou trocar a senha de outro usuário\. Nada foi gravado\.$/;

  // Her own clients' delete, which she lacks.
  await editUser(page, 'LIA FILIAL');
  await flipSwitch(page, 'edswt_clientes04');
  await save();
  assert.match(await takeAlert(page), /não pode conceder uma permissão que você mesmo não possui: CLIENTES \(4\)/);
  assert.match(await editing(), /edição/i, 'the record stays in edit');
  await cancel();

  // MASTER and every permission for herself: the buttons are not hers to
  // press (the save refuses them too, whatever the screen allowed).
  await editUser(page, 'LIA FILIAL');
  await showTab(page, 'pgComplementData', /^Permissões$/);
  for (const name of ['btnMaster', 'btnTotal']) {
    const button = page.locator(await selector(page, name));
    await button.waitFor({ state: 'visible', timeout: WAIT_MS });
    assert.equal(await button.isEnabled(), false, name);
  }
  await cancel();

  // Another user's password: refused, and the typing stays on screen.
  await editUser(page, 'USUARIO DA FILIAL');
  const newPassword = (await selector(page, 'edNewPassword')) + '-inputEl';
  await typeInto(page, newPassword, 'Outra#2026');
  await save();
  assert.match(await takeAlert(page), masterOnly);
  assert.equal(await page.inputValue(newPassword), 'Outra#2026');
  await cancel();

  // A master user, even unchanged.
  await editUser(page, 'MESTRE DA FILIAL');
  await save();
  assert.match(await takeAlert(page), masterOnly);
  await cancel();

  assert.deepEqual(stored(), before);
  const log = server.logText().slice(mark);
  for (const user of [93, 92, 94])
    assert.match(log, new RegExp(`users screen: user 93 refused saving user ${user}:`), log);
  await page.screenshot({ path: '/tmp/company-scope-users.png' }).catch(() => {});
});

test('on the users screen she removes no link to a company she does not enter', async (t) => {
  const page = await branchScreen(t);
  await openMenuEntry(page, 'Usuários');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.textContent.includes('DUPLO DA FILIAL'), null,
    { timeout: WAIT_MS });
  const links = () => sql('select codiemp from usuarios_empresa where codiuser = 95 order by codiemp');
  const mark = server.logText().length;
  await editUser(page, 'DUPLO DA FILIAL');
  await showTab(page, 'pgComplementData', /^Permissões$/);
  await showTab(page, 'UniPageControl1', /^Empresas$/);
  const grid = await selector(page, 'dbgUsersCompany_Access');
  const [firstCompany] = sql('select descricao from empresas where codigo = 1');
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: firstCompany })));
  await press(page, 'btnDelCompany');
  assert.match(await takeAlert(page), /não pode vincular nem desvincular uma empresa em que você mesmo não pode entrar/);
  assert.deepEqual(links(), ['1', '2']);
  assert.match(server.logText().slice(mark), /users screen: user 93 refused changing the companies of user 95 \(company 1\)/);
  await answered(page, () => click(page, 'btnCancelReg'));
});

test('a client\'s vehicles take the clients screen\'s rights: the delete she lacks is refused', async (t) => {
  const V = 'frmCadCLIENTES_VEICULOS';
  const page = await branchScreen(t);
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await typeInto(page, await input(page, 'edQuickSearch'), 'CLIENTE DA FILIAL');
  await press(page, 'btnQuickSearch');
  const clients = await control(page, 'dbgSearchCRUD');
  await answered(page, () => clickAsPerson(page, page.locator(`${clients} tr.ov-dbgrid-row`, { hasText: 'CLIENTE DA FILIAL' }).first()));
  await press(page, 'labOptions');
  await answered(page, () => clickAsPerson(page, page.locator('.ov-popup-open .ov-menuitem', { hasText: 'Veículos' })));
  await page.waitForFunction((f) => window[f]?.config.shown && window[f].dbgSearchCRUD.el.textContent.includes('FIL2A20'),
    V, { timeout: WAIT_MS });
  const grid = await selector(page, 'dbgSearchCRUD', V);
  const row = page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'FIL2A20' });

  // The warning, then the superior's release box, which she cancels.
  const refused = async (action) => {
    await action();
    const text = await takeAlert(page);
    await page.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
    await answered(page, async () => clickAsPerson(page, await selector(page, 'btnNo', 'frmInputBox')));
    await page.waitForFunction(() => !window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
    return text;
  };
  await answered(page, () => clickAsPerson(page, row.locator('td').first()));
  assert.match(await refused(async () => clickAsPerson(page, await selector(page, 'btnDeleteReg', V))),
    /^Você não tem acesso A EXCLUSÃO DE CLIENTES/);
  // The row's own delete button asks the same right.
  assert.match(await refused(() => clickAsPerson(page, row.locator('button.fa-trash-alt'))),
    /^Você não tem acesso A EXCLUSÃO DE CLIENTES/);
  assert.deepEqual(sql('select placa from clientes_veiculos where codicli = 20'), ['FIL2A20']);
  assert.equal(await row.count(), 1);
  await page.screenshot({ path: '/tmp/company-scope-vehicles.png' }).catch(() => {});
});
