// The log-in seen from a browser: the core test application shows a log-in
// screen (tests/coreapp) over a SQLite database made from db/sqlite with the
// seed data plus one ordinary user; a good log-in shows the companies the
// user may enter, and a wrong password says why it failed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, root, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let app;
let browser;

// The stored digest: MD5 of the upper-case name followed by the password.
const digest = (text) => createHash('md5').update(text.replace(/[^\x00-\x7f]/g, '?'), 'latin1').digest('hex').toUpperCase();

before(async () => {
  app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmCoreLogin' } });
  // A SQLite name without a folder is the program folder's file.
  const database = app.home;
  mkdirSync(database, { recursive: true });
  const sql =
    readFileSync(join(root, 'db', 'sqlite', 'schema.sql'), 'utf8') +
    readFileSync(join(root, 'db', 'sqlite', 'seed.sql'), 'utf8') +
    `INSERT INTO empresas (codigo, descricao) VALUES (2, 'SEGUNDA EMPRESA');
     INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master)
       VALUES (90, 1, 'ANA TESTE', 'teste.ana@example.com', '${digest('ANA TESTE' + 'segredo')}', 'N');
     INSERT INTO usuarios_empresa (codiuser, codiemp) VALUES (90, 2);
     INSERT INTO usuarios_restricoes (codiuser, codiemp) VALUES (90, 1);`;
  execFileSync('sqlite3', [join(database, 'login.db')], { input: sql });
  writeFileSync(app.configFile, '[App]\r\nlanguage=pt_BR\r\n[DataBase]\r\ndbms=SQLITE\r\ndbname=login.db\r\n');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

async function openLogIn(page) {
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.frmLogin && window.frmLogin.btnLog_In);
}

// Types the e-mail and password in the open log-in screen and presses the
// button, as a person does.
async function typeLogIn(page, email, password) {
  const id = (name) => page.evaluate((n) => '#' + window.frmLogin[n].config.jsName + '_id', name);
  await page.fill((await id('edUserName')) + '-inputEl', email);
  await page.fill((await id('edPassword')) + '-inputEl', password);
  await clickAsPerson(page, await id('btnLog_In'));
  await page.waitForFunction(() => window.frmLogin.labResult.el.textContent !== '');
  return page.evaluate(() => window.frmLogin.labResult.el.textContent);
}

// The status of a tree asked for under a session id, from the page.
const treeStatus = (page, id) => page.evaluate(async (s) =>
  (await fetch('/ov/tree', { method: 'POST', headers: { 'X-OV-Session': s } })).status, id);

async function logIn(email, password) {
  const page = await browser.newPage();
  await openLogIn(page);
  const result = await typeLogIn(page, email, password);
  await page.close();
  return result;
}

test('a seeded user logs in and sees the companies returned for it', async () => {
  // The master administrator of the seed sees every company; an ordinary
  // user only those given to it.
  assert.match(await logIn('admin@example.com', 'admin'), /^user ADMINISTRADOR companies: .*EMPRESA EXEMPLO LTDA.*SEGUNDA EMPRESA/);
  assert.equal(await logIn('teste.ana@example.com', 'segredo'), 'user ANA TESTE companies: SEGUNDA EMPRESA');
});

test('a wrong password and an unknown e-mail are refused', async () => {
  // The session speaks pt_BR: the texts of its message table.
  assert.equal(await logIn('teste.ana@example.com', 'wrong'), 'failed: Senha inválida');
  assert.equal(await logIn('nobody@example.com', 'segredo'), 'failed: Usuário inválido / Não Cadastrado');
});

test('a log-in gives the page a new session id, and the one before it no longer posts', async () => {
  // The id the page that logs in had, not one of a page left before.
  const page = await browser.newPage();
  await openLogIn(page);
  const first = await page.evaluate(() => window.ov.sessionId);
  assert.equal(await typeLogIn(page, 'teste.ana@example.com', 'segredo'), 'user ANA TESTE companies: SEGUNDA EMPRESA');
  const renewed = await page.evaluate(() => window.ov.sessionId);
  assert.notEqual(renewed, first);
  assert.equal(await treeStatus(page, first), 410);
  assert.equal(await treeStatus(page, renewed), 200);
  await page.close();
});

test('a log-in whose answer is lost on the way is sent again and goes in, the page under its new id', async () => {
  const page = await browser.newPage();
  await openLogIn(page);
  const first = await page.evaluate(() => window.ov.sessionId);
  // The server runs the log-in (and renews the id) but its answer never
  // reaches the page, which sends the post again under the id it knows.
  let lost = false;
  await page.route('**/ov/event', async (route) => {
    if (lost || !/segredo/.test(route.request().postData() || '')) return route.continue();
    lost = true;
    await route.fetch();
    return route.fulfill({ status: 503, headers: { 'Retry-After': '1' }, body: 'Server busy\n' });
  });
  assert.equal(await typeLogIn(page, 'teste.ana@example.com', 'segredo'), 'user ANA TESTE companies: SEGUNDA EMPRESA');
  assert.ok(lost);
  const renewed = await page.evaluate(() => window.ov.sessionId);
  assert.notEqual(renewed, first);
  assert.equal(await treeStatus(page, renewed), 200);
  assert.equal(await treeStatus(page, first), 410);
  await page.close();
});
