// Wrong passwords for one e-mail, posted raw from many addresses (the
// loopback client is a trusted proxy naming them), make that account wait
// in every browser that never logged in as the user; the browser that did
// holds the mark the server gave it then (an HttpOnly cookie) and logs in by
// Enter with the right password all the same. Its own wrong passwords make
// it wait, right log-ins between them or not. Guesses at the administrator
// password from many accounts and addresses are compared about ten times,
// while colleagues at one address and the administrator get in; wrong ones
// in the settings box hold neither the user's account nor her browser, and
// a superior's release at work waits for wrong releases alone. On the
// default embedded database.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { after, before, test, TEST_TIMEOUT_MS } from './lib/timed-test.mjs';
import { launchBrowserContexts, openLoopbackPage } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { ADMIN, BRANCH_USER, FIXTURE_USER, SEEDED_COMPANY, startServerWithFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, enteredCompany, logIn, loginScreenReady, pickCompany } from './lib/login-page.mjs';
import {
  click, closeMessage, configureLayout, enterMainScreen, messageShown, messageText, openMenuEntry, selector,
} from './lib/main_screen.mjs';
import { RawLoginScreen } from './lib/raw_login_screen.mjs';

let browsers;
let server;

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('firebird', { sections: '[Server]\r\ntrusted_proxies=127.0.0.1\r\n' });
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

const WAIT_TEXT = /^Muitas tentativas erradas\. Tente de novo em \d+ segundos\.$/;
const md5 = (text) => createHash('md5').update(text).digest('hex').toUpperCase();

// The alert on screen, closed; its text.
async function takeAlert(page) {
  const popup = page.locator('.swal2-popup.swal2-show');
  await popup.waitFor({ state: 'visible', timeout: WAIT_MS });
  const text = (await popup.locator('.swal2-html-container').textContent()).trim();
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
  return text;
}

// The mark the browser of `page` holds, waited for: the company choice sets
// it, and it comes with an answer after that choice.
async function markOf(page) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const mark = (await page.context().cookies()).find((c) => c.name === 'ov_mark');
    if (mark || Date.now() > deadline) return mark;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The user (the master unless told) logs in by Enter on the page's log-in
// screen and enters the head office.
async function enterByEnter(page, user = ADMIN, on = server) {
  await loginScreenReady(page);
  const mark = on.logText().length;
  await logIn(page, user.email, user.password, { by: 'Enter' });
  await pickCompany(page, SEEDED_COMPANY.name);
  assert.deepEqual(await enteredCompany(on, mark), { user: user.code, company: SEEDED_COMPANY.code });
}

// Each test here makes tens of log-ins and guesses in turn: twice a test's
// time, which a busy machine stretches them to.
const ROUNDS = { timeout: 2 * TEST_TIMEOUT_MS };

test('guesses from forty addresses hold the master in new browsers, not in the one he logged in from', ROUNDS,
  async (t) => {
    const mine = await openLoopbackPage(browsers, t, server.url + '/');
    await enterByEnter(mine);
    const mark = await markOf(mine);
    assert.ok(mark && /^[0-9a-f]{64}$/.test(mark.value), 'the browser holds a mark');
    assert.equal(mark.httpOnly, true);
    assert.doesNotMatch(await mine.evaluate(() => document.cookie), /ov_mark/, 'out of the page\'s reach');

    // 320 wrong passwords at once, eight from each of forty addresses.
    const screens = Array.from({ length: 40 }, (_, i) => new RawLoginScreen(server, `203.0.113.${i + 10}`));
    await Promise.all(screens.map((s) => s.open()));
    const answers = await Promise.all(screens.map(async (s) => {
      const told = [];
      for (let k = 1; k <= 8; ++k) told.push(await s.logIn(ADMIN.email, `Errada#${k}`));
      return told;
    }));
    // Each try takes its place in the count before its password is checked:
    // sent at once, no more are checked than the account's ten free ones.
    const checked = answers.flat().filter((a) => a.includes('Senha inv')).length;
    assert.ok(checked >= 1 && checked <= 10, `${checked} passwords checked`);
    for (const told of answers) assert.match(told.at(-1), /Muitas tentativas erradas/);

    // The right password from another address, raw, and in a new browser: wait.
    const raw = new RawLoginScreen(server, '203.0.113.99');
    await raw.open();
    assert.match(await raw.logIn(ADMIN.email, ADMIN.password), /Muitas tentativas erradas/);
    const stranger = await openLoopbackPage(browsers, t, server.url + '/');
    await loginScreenReady(stranger);
    await logIn(stranger, ADMIN.email, ADMIN.password, { by: 'Enter' });
    await stranger.locator('.swal2-popup.swal2-show').waitFor({ timeout: WAIT_MS });
    await stranger.screenshot({ path: '/tmp/lockout-stranger.png' });
    assert.match(await takeAlert(stranger), WAIT_TEXT);
    assert.equal(await stranger.evaluate(() => !!window.MainForm), false);

    // His own browser, on a new log-in screen: Enter and the right password.
    const again = await mine.context().newPage();
    await again.goto(server.url + '/');
    await enterByEnter(again);
    await again.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
    await again.screenshot({ path: '/tmp/lockout-marked-browser.png' });
  });

test('a user who logs in rightly between wrong passwords in his marked browser is told to wait', ROUNDS,
  async (t) => {
    // A browser at an address of its own, so that no other test's count is its.
    const page = await openLoopbackPage(browsers, t, server.url + '/',
      { extraHTTPHeaders: { 'X-Forwarded-For': '198.51.100.70' } });
    await enterByEnter(page, FIXTURE_USER);
    assert.ok(await markOf(page), 'the browser holds a mark');

    // Four wrong passwords, then the right one, on a new log-in screen of
    // the same browser each time.
    const told = [];
    for (let cycle = 0; cycle < 3 && !told.some((text) => WAIT_TEXT.test(text)); ++cycle) {
      const screen = await page.context().newPage();
      await screen.goto(server.url + '/');
      await loginScreenReady(screen);
      for (let k = 1; k <= 4; ++k) {
        await logIn(screen, FIXTURE_USER.email, `Errada#${k}`, { by: 'Enter' });
        told.push(await takeAlert(screen));
      }
      const mark = server.logText().length;
      await logIn(screen, FIXTURE_USER.email, FIXTURE_USER.password, { by: 'Enter' });
      if (told.some((text) => WAIT_TEXT.test(text))) {
        assert.match(await takeAlert(screen), WAIT_TEXT, 'the right password waits too');
        await screen.screenshot({ path: '/tmp/lockout-own-guesses.png' });
      } else {
        await pickCompany(screen, SEEDED_COMPANY.name);
        await enteredCompany(server, mark);
      }
      await screen.close();
    }
    const checked = told.filter((text) => text.includes('Senha inv')).length;
    assert.equal(checked, 5, `${checked} wrong passwords checked: ${told.join(' | ')}`);
    assert.match(told.at(-1), WAIT_TEXT);
  });

test('guesses at the administrator password from 12 accounts and 4 addresses, and at the control panel: '
  + 'about ten are compared, and colleagues at one address and the administrator still get in', ROUNDS,
async (t) => {
  const adminPassword = `Chefe#${randomBytes(3).toString('hex')}`;
  const digest = md5(adminPassword);
  const targets = Array.from({ length: 12 }, (_, i) => `alvo${i}@example.com`);
  const own = await startServerWithFixtures('firebird', {
    sections: `[Server]\r\ntrusted_proxies=127.0.0.1\r\nadmin_password_md5=${digest}\r\n`,
    sql: targets.map((email, i) => 'insert into usuarios (codigo, codiemp, nome, email, senha, master) '
      + `values (${300 + i}, 1, 'ALVO', '${email}', 'X', 'N');`).join('\n'),
  });
  t.after(async () => {
    await own.stop();
    own.cleanup();
  });
  const notCompared = () => own.logText().split('administrator password not compared').length - 1;

  // Each address tries every account once, all at once.
  const screens = Array.from({ length: 4 }, (_, i) => new RawLoginScreen(own, `203.0.113.${i + 100}`));
  await Promise.all(screens.map((s) => s.open()));
  const answers = await Promise.all(screens.map(async (s, a) => {
    const told = [];
    for (const email of targets) told.push(await s.logIn(email, `Palpite#${a}-${email}`));
    return told;
  }));
  const wrong = answers.flat().filter((a) => a.includes('Senha inv')).length;
  const compared = wrong - notCompared();
  assert.ok(wrong > 10, `${wrong} wrong passwords checked for their accounts`);
  assert.ok(compared >= 1 && compared <= 10, `${compared} compared with the administrator password`);

  // Two colleagues behind one router type five wrong passwords each.
  const office = new RawLoginScreen(own, '198.51.100.80');
  await office.open();
  for (const user of [FIXTURE_USER, BRANCH_USER])
    for (let k = 1; k <= 5; ++k) assert.match(await office.logIn(user.email, `Errada#${k}`), /Senha inv/);
  assert.equal(await office.logIn(FIXTURE_USER.email, FIXTURE_USER.password), '', 'a colleague logs in');
  // The administrator password is compared with nothing now, the right one neither.
  const stranger = new RawLoginScreen(own, '203.0.113.200');
  await stranger.open();
  assert.match(await stranger.logIn(ADMIN.email, adminPassword), /Senha inv/);
  // The administrator, in a new browser at the office, with his own password.
  const admin = await openLoopbackPage(browsers, t, own.url + '/',
    { extraHTTPHeaders: { 'X-Forwarded-For': '198.51.100.80' } });
  await enterByEnter(admin, ADMIN, own);

  // The control panel: a stranger guesses from a new address each time;
  // then strangers wait, whatever their address, and the machine gets in.
  const panel = (password, headers) => fetch(own.url + '/server', {
    headers: { ...headers, Authorization: 'Basic ' + Buffer.from(`orventaadmin:${password}`).toString('base64') },
    signal: AbortSignal.timeout(WAIT_MS),
  });
  const refused = [];
  for (let i = 0; i < 12; ++i)
    refused.push((await panel(`Palpite#${i}`, { 'X-Forwarded-For': `203.0.113.${i + 210}` })).status);
  // Ten are checked; the tenth is already told to wait.
  assert.deepEqual(refused, [...Array(9).fill(401), ...Array(3).fill(429)]);
  const roads = [
    { what: 'a stranger', headers: { 'X-Forwarded-For': '203.0.113.201' }, status: 429 },
    { what: 'another stranger', headers: { 'X-Forwarded-For': '192.0.2.44' }, status: 429 },
    { what: 'this machine', headers: {}, status: 200 },
    { what: 'this machine, named by the proxy', headers: { 'X-Forwarded-For': '127.0.0.1' }, status: 200 },
  ];
  for (const road of roads) assert.equal((await panel(adminPassword, road.headers)).status, road.status, road.what);

  // A process on the machine guesses from a new address of its own each
  // time: the machine's addresses share one count, as strangers' do.
  const fromMachine = [];
  for (let i = 0; i < 12; ++i)
    fromMachine.push((await panel(`Palpite#m${i}`, { 'X-Forwarded-For': `127.30.${i}.${i + 1}` })).status);
  assert.deepEqual(fromMachine, [...Array(9).fill(401), ...Array(3).fill(429)]);
  const held = [
    { what: 'this machine', headers: {} },
    { what: 'this machine over IPv6, named by the proxy', headers: { 'X-Forwarded-For': '::1' } },
  ];
  for (const road of held) assert.equal((await panel(adminPassword, road.headers)).status, 429, road.what);
});

test('wrong administrator passwords in the settings box hold neither her account nor her browser; '
  + 'a superior releases her action after strangers\' guesses at him, and the spent administrator password says it waits',
ROUNDS, async (t) => {
  const adminPassword = `Chefe#${randomBytes(3).toString('hex')}`;
  const own = await startServerWithFixtures('firebird', {
    sections: `[Server]\r\ntrusted_proxies=127.0.0.1\r\nadmin_password_md5=${md5(adminPassword)}\r\n`,
    sql: "insert into funcionarios (codigo, codiemp, nome, ativo, vendedor, tipo) values (60, 1, 'EVA AVULSA', 'S', 'N', 'E');",
  });
  t.after(async () => {
    await own.stop();
    own.cleanup();
  });
  configureLayout(own, 'menu_type=3\r\n');
  const office = { extraHTTPHeaders: { 'X-Forwarded-For': '198.51.100.90' }, viewport: { width: 1360, height: 800 } };
  const page = await enterMainScreen(browsers, t, own, { user: FIXTURE_USER, contextOptions: office });
  assert.ok(await markOf(page), 'her browser holds her mark');

  // Five wrong administrator passwords in the settings box.
  for (let k = 1; k <= 5; ++k) {
    await click(page, 'btnCfg');
    await page.waitForFunction(() => window.frmInputBox?.ed1 && window.frmInputBox.el.offsetParent !== null, null,
      { timeout: WAIT_MS });
    await page.fill((await selector(page, 'ed1', 'frmInputBox')) + '-inputEl', `Errada#${k}`);
    await click(page, 'btnOk', 'frmInputBox');
    await messageShown(page);
    assert.match(await messageText(page), /Senha inválida\s*$/);
    await closeMessage(page);
  }
  // Her own password logs her in at once, in her browser and from elsewhere.
  const again = await page.context().newPage();
  await again.goto(own.url + '/');
  await enterByEnter(again, FIXTURE_USER, own);
  const elsewhere = new RawLoginScreen(own, '203.0.113.150');
  await elsewhere.open();
  assert.equal(await elsewhere.logIn(FIXTURE_USER.email, FIXTURE_USER.password), '');

  // Strangers type twelve wrong passwords for the master's e-mail: his
  // log-in waits, and the administrator password's budget is spent.
  const strangers = Array.from({ length: 12 }, (_, i) => new RawLoginScreen(own, `203.0.113.${i + 160}`));
  await Promise.all(strangers.map((s) => s.open()));
  for (const [i, s] of strangers.entries()) await s.logIn(ADMIN.email, `Palpite#${i}`);
  const raw = new RawLoginScreen(own, '203.0.113.199');
  await raw.open();
  assert.match(await raw.logIn(ADMIN.email, ADMIN.password), /Muitas tentativas erradas/);

  // At work, she is refused the delete of an employee and asks a release.
  await again.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  await openMenuEntry(again, 'Funcionários');
  const row = again.locator('.ov-DBGrid:visible tr.ov-dbgrid-row', { hasText: 'EVA AVULSA' }).locator('td').first();
  await row.waitFor({ timeout: WAIT_MS });
  await clickAsPerson(again, row);
  const release = async (email, password) => {
    await click(again, 'btnDeleteReg');
    assert.equal(await takeAlert(again), 'Você não tem acesso A EXCLUSÃO DE FUNCIONÁRIOS !');
    await again.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
    await again.fill((await selector(again, 'ed1', 'frmInputBox')) + '-inputEl', email);
    await again.fill((await selector(again, 'ed2', 'frmInputBox')) + '-inputEl', password);
    await click(again, 'btnOk', 'frmInputBox');
  };
  // The master's own password releases it: the delete asks its question.
  await release(ADMIN.email, ADMIN.password);
  await messageShown(again);
  await click(again, 'btnNo', 'frmMessage');
  await again.waitForFunction(() => !window.frmMessage, null, { timeout: WAIT_MS });
  // The administrator password, while its budget is spent, says it waits.
  await release('', adminPassword);
  assert.match(await takeAlert(again), WAIT_TEXT);
  assert.equal(await again.locator('.ov-DBGrid:visible tr.ov-dbgrid-row', { hasText: 'EVA AVULSA' }).count(), 1);
});
