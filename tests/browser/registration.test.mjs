// Registration and password reset from the log-in screen, against the
// product's server with the shared fixtures and a real SMTP server on
// loopback (npm smtp-server, read back with mailparser): the code is taken
// from the mail that arrived and typed on the shuffled keypad. Requests sent
// at once, as a flooding script sends them, stay within the mail limits.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { freePort, launchBrowserContexts, root } from './lib/harness.mjs';
import { ADMIN, FIXTURE_USER, SEEDED_COMPANY, startServerWithFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, enteredCompany, logIn, openLoginPage, pickCompany, selector } from './lib/login-page.mjs';
import { configureLayout, enterMainScreen, openMenuEntry } from './lib/main_screen.mjs';
import { RawLoginScreen } from './lib/raw_login_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const require = createRequire(join(root, 'tests', 'browser', 'package.json'));
const { SMTPServer } = require('smtp-server');
const { simpleParser } = require('mailparser');

// The loopback mail server: every message it accepted, a switch that makes
// it refuse the next ones (a mail that does not go out), and how long it
// takes to accept a mail.
const mailbox = { received: [], refuse: false, delayMs: 0 };
let smtp;
let smtpPort;
let browser;

before(async () => {
  smtp = new SMTPServer({
    authOptional: true,
    allowInsecureAuth: true,
    disabledCommands: ['STARTTLS'],
    logger: false,
    onAuth(auth, session, callback) {
      callback(null, { user: auth.username });
    },
    onRcptTo(address, session, callback) {
      if (mailbox.refuse) return callback(new Error('Mailbox unavailable'));
      callback();
    },
    onData(stream, session, callback) {
      simpleParser(stream).then((mail) => {
        mailbox.received.push({ rcpt: session.envelope.rcptTo.map((a) => a.address), mail });
        setTimeout(callback, mailbox.delayMs);
      }, callback);
    },
  });
  smtpPort = await freePort();
  await new Promise((resolve) => smtp.listen(smtpPort, '127.0.0.1', resolve));
  browser = await launchBrowserContexts();
});

after(async () => {
  await browser?.close();
  if (smtp) await new Promise((resolve) => smtp.close(resolve));
});

const mailSection = () =>
  `[Email]\r\nemail=sistema@example.com\r\nhost=127.0.0.1\r\nsmtpport=${smtpPort}\r\n` +
  'user=conta\r\npassword=senha-smtp\r\ntls=0\r\nssl=0\r\n';

// The next mail to `address` after `count` mails had arrived.
async function mailTo(address, count) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const got = mailbox.received.slice(count).find((m) => m.rcpt.includes(address));
    if (got) return got.mail;
    if (Date.now() > deadline) throw new Error(`no mail to ${address}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const codeOf = (mail) => /Code: (\d) (\d) (\d) (\d) (\d)/.exec(mail.text).slice(1).join('');
const wrongFor = (code) => String((Number(code[0]) + 1) % 10) + code.slice(1);

const openLogin = (t, server) => openLoginPage(browser, t, server);

const id = selector;
const click = async (page, name) => clickAsPerson(page, await id(page, name));
const fill = async (page, name, text) => page.fill((await id(page, name)) + '-inputEl', text);

// The alert on screen, closed; its title and text.
async function takeAlert(page) {
  const popup = page.locator('.swal2-popup.swal2-show');
  await popup.waitFor({ state: 'visible', timeout: WAIT_MS });
  const shown = {
    title: (await popup.locator('.swal2-title').textContent()).trim(),
    text: (await popup.locator('.swal2-html-container').textContent()).trim(),
  };
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
  return shown;
}

async function openPanel(page, link) {
  await click(page, link);
  await page.locator(await id(page, 'edUserNameReg')).waitFor({ state: 'visible', timeout: WAIT_MS });
}

async function requestRegistration(page, { name, email, password }) {
  await openPanel(page, 'labRegister');
  await fill(page, 'edNameReg', name);
  await fill(page, 'edUserNameReg', email);
  await fill(page, 'edPasswordReg', password);
  const count = mailbox.received.length;
  await click(page, 'btnRegisterUser');
  const code = codeOf(await mailTo(email, count));
  assert.deepEqual(await takeAlert(page), { title: 'Email', text: 'Um código foi enviado para seu email' });
  return code;
}

async function requestReset(page, email) {
  await fill(page, 'edUserNameReg', email);
  const count = mailbox.received.length;
  await click(page, 'btnConfirmEmail');
  const code = codeOf(await mailTo(email, count));
  await takeAlert(page);
  return code;
}

// Types five digits on the keypad, each on the key that shows it now.
async function typeCode(page, code) {
  await page.locator(await id(page, 'paKeyBoard')).waitFor({ state: 'visible', timeout: WAIT_MS });
  const shown = await page.evaluate(() => [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]
    .map((n) => window.frmLogin['btnRecPassword' + n].el.textContent.trim()).sort().join(''));
  assert.equal(shown, '0123456789', 'the keys carry the ten digits once each');
  for (const digit of code) {
    const key = await page.evaluate((d) => {
      const keys = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => window.frmLogin['btnRecPassword' + n]);
      const key = keys.find((k) => k.el.textContent.trim() === d);
      return key ? '#' + key.config.jsName + '_id' : null;
    }, digit);
    assert.ok(key, `a key shows ${digit}`);
    await clickAsPerson(page, key);
  }
}

for (const kind of ['firebird', 'sqlite']) {
  describe(`registration and reset on ${kind}`, () => {
    let server;
    before(async () => {
      server = await startServerWithFixtures(kind, { sections: mailSection() });
    });
    after(async () => {
      await server?.stop();
      server?.cleanup();
    });
    const sql = (statement) => execFileSync('sqlite3', [server.databaseFile, statement]).toString().trim();

    // A stranger who registers enters no company, so none of its records
    // (not even of the entries without a permission column, as Movimento de
    // Caixa), until a master links him to one; a user who was there before
    // keeps his company and its records.
    test('a new user registers with the mailed code, logs in and enters no company', async (t) => {
      const page = await openLogin(t, server);
      const user = { name: 'Novo Usuário', email: 'novo@example.com', password: 'Minha Senha1' };
      const code = await requestRegistration(page, user);
      await typeCode(page, code);
      assert.deepEqual(await takeAlert(page), { title: 'Email', text: 'Novo Usuário Cadastrado !' });
      if (kind === 'sqlite') {
        const [code, company, name] = sql("select codigo, codiemp, nome from usuarios where email = 'novo@example.com'").split('|');
        assert.equal(company, '1');
        assert.equal(name, 'NOVO USUÁRIO');
        assert.equal(sql(`select count(*) from usuarios_restricoes where codiuser = ${code} and clientes is not null`), '1');
        assert.equal(sql(`select count(*) from usuarios_empresa where codiuser = ${code}`), '0');
      }
      const mark = server.logText().length;
      await logIn(page, user.email, user.password, { by: 'Enter' });
      assert.deepEqual(await takeAlert(page), { title: 'Atenção', text: 'Usuário não tem acesso a empresa selecionada!' });
      await page.screenshot({ path: `/tmp/registered-no-company-${kind}.png` });
      assert.equal(await page.evaluate(() => !!window.MainForm), false, 'no main screen, no menu');
      assert.doesNotMatch(server.logText().slice(mark), /entered company/);
      assert.equal((await page.context().cookies()).some((c) => c.name === 'ov_mark'), false,
        'a log-in that enters no company marks no browser');

      configureLayout(server, 'menu_type=3\r\n');
      const seeded = await enterMainScreen(browser, t, server, { user: FIXTURE_USER });
      await openMenuEntry(seeded, 'Movimento de Caixa');
      await seeded.locator('.ov-DBGrid:visible tr.ov-dbgrid-row').first().waitFor({ timeout: WAIT_MS });
    });

    if (kind !== 'sqlite') return;

    test('an address already registered, or one without a user, gets no code', async (t) => {
      const page = await openLogin(t, server);
      const count = mailbox.received.length;
      await openPanel(page, 'labRegister');
      await fill(page, 'edNameReg', 'Outro');
      await fill(page, 'edUserNameReg', ADMIN.email);
      await fill(page, 'edPasswordReg', 'x1');
      await click(page, 'btnRegisterUser');
      assert.equal((await takeAlert(page)).text, 'Email já cadastrado!');
      await click(page, 'btnBack');
      await openPanel(page, 'labReset');
      await fill(page, 'edUserNameReg', 'ninguem@example.com');
      await click(page, 'btnConfirmEmail');
      assert.equal((await takeAlert(page)).text, 'Email inválido / Não Cadastrado');
      assert.equal(mailbox.received.length, count);
      assert.equal(await page.locator(await id(page, 'paKeyBoard')).isVisible(), false);
    });

    test('a code mailed for one address completes nothing once the edit names another', async (t) => {
      const page = await openLogin(t, server);
      const code = await requestRegistration(page, { name: 'Alvo A', email: 'alvo.a@example.com', password: 'x1' });
      await fill(page, 'edUserNameReg', 'alvo.b@example.com');
      await typeCode(page, code);
      assert.equal((await takeAlert(page)).title, 'Atenção');
      assert.equal(sql("select count(*) from usuarios where email in ('alvo.a@example.com', 'alvo.b@example.com')"), '0');
      assert.equal(await page.locator(await id(page, 'paKeyBoard')).isVisible(), false);
      // The code is spent: the panel opened again, with the first address
      // and every field as asked, offers no keypad to type it on (a code
      // still waiting brings its keypad back), and nothing was made.
      await click(page, 'btnBack');
      await openPanel(page, 'labRegister');
      await fill(page, 'edNameReg', 'Alvo A');
      await fill(page, 'edUserNameReg', 'alvo.a@example.com');
      await fill(page, 'edPasswordReg', 'x1');
      assert.equal(await page.locator(await id(page, 'paKeyBoard')).isVisible(), false);
      assert.equal(sql("select count(*) from usuarios where email = 'alvo.a@example.com'"), '0');
    });

    test('a reset whose mail fails changes nothing; a reset that is mailed does', async (t) => {
      const page = await openLogin(t, server);
      const before = sql(`select senha from usuarios where codigo = ${FIXTURE_USER.code}`);
      await openPanel(page, 'labReset');
      let code = await requestReset(page, FIXTURE_USER.email);
      mailbox.refuse = true;
      try {
        await typeCode(page, code);
        const shown = await takeAlert(page);
        assert.equal(shown.title, 'Email Send');
        assert.match(shown.text, /^Failed to send email: /);
      } finally {
        mailbox.refuse = false;
      }
      assert.equal(await page.locator('.swal2-popup').count(), 0, 'no success after the failure');
      assert.equal(sql(`select senha from usuarios where codigo = ${FIXTURE_USER.code}`), before);

      // Asked again, the provisional password arrives and is the one that works.
      code = await requestReset(page, FIXTURE_USER.email);
      const count = mailbox.received.length;
      await typeCode(page, code);
      const mail = await mailTo(FIXTURE_USER.email, count);
      const provisional = /Sua senha provisória:([0-9A-Z]{8})/.exec(mail.text)[1];
      assert.deepEqual(await takeAlert(page), { title: 'Email', text: 'Sua senha provisória foi enviada para o email informado.' });
      assert.notEqual(sql(`select senha from usuarios where codigo = ${FIXTURE_USER.code}`), before);
      assert.ok(!sql(`select senha from usuarios where codigo = ${FIXTURE_USER.code}`).includes(provisional));

      await logIn(page, FIXTURE_USER.email, FIXTURE_USER.password);
      assert.equal((await takeAlert(page)).text, 'Senha inválida');
      const mark = server.logText().length;
      await logIn(page, FIXTURE_USER.email, provisional);
      await pickCompany(page, SEEDED_COMPANY.name);
      assert.deepEqual(await enteredCompany(server, mark), { user: FIXTURE_USER.code, company: SEEDED_COMPANY.code });
    });

    test('a fourth code within the hour for one address is refused and mails nothing', async (t) => {
      const page = await openLogin(t, server);
      const user = { name: 'Limite', email: 'limite@example.com', password: 'x1' };
      for (let i = 0; i < 3; i++) {
        await requestRegistration(page, user);
        await click(page, 'btnBack');
      }
      await openPanel(page, 'labRegister');
      await fill(page, 'edNameReg', user.name);
      await fill(page, 'edUserNameReg', user.email);
      await fill(page, 'edPasswordReg', user.password);
      const count = mailbox.received.length;
      await click(page, 'btnRegisterUser');
      assert.deepEqual(await takeAlert(page),
        { title: 'Atenção', text: 'Muitos pedidos de código. Tente de novo em 60 minutos.' });
      assert.equal(mailbox.received.length, count, 'no fourth mail');
    });

    test('six wrong codes lock the code, also after the panel is closed and opened again', async (t) => {
      const page = await openLogin(t, server);
      const user = { name: 'Trava', email: 'trava@example.com', password: 'x1' };
      const code = await requestRegistration(page, user);
      const mails = mailbox.received.length;
      for (let i = 0; i < 6; i++) {
        await typeCode(page, wrongFor(code));
        assert.equal((await takeAlert(page)).title, 'Atenção', `entry ${i + 1}`);
      }
      await click(page, 'btnBack');
      await openPanel(page, 'labRegister');
      await typeCode(page, code);
      assert.equal((await takeAlert(page)).title, 'Atenção');
      assert.equal(sql("select count(*) from usuarios where email = 'trava@example.com'"), '0');
      assert.equal(mailbox.received.length, mails, 'wrong entries mail nothing');
    });
  });
}

// Code requests sent at once, as a script flooding the server sends them:
// over the raw protocol, many log-in screens each with the register panel
// filled, whose requests are all released together while the mail server
// takes its time with each mail. Each request is checked and counted in one
// step, so no more mails go out than the limits allow.
describe('code requests sent at once', () => {
  let server;
  before(async () => {
    server = await startServerWithFixtures('sqlite',
      { sections: mailSection() + '[Server]\r\ntrusted_proxies=127.0.0.1\r\n' });
  });
  after(async () => {
    mailbox.delayMs = 0;
    await server?.stop();
    server?.cleanup();
  });

  // A log-in screen with the register panel opened and filled, as the
  // request's post carries it.
  class RawRegisterScreen extends RawLoginScreen {
    async fill(email) {
      await this.post([], [{ id: this.id('labRegister'), name: 'click', params: {} }]);
      this.request = [[{ id: this.id('edNameReg'), props: { text: 'Pedido Simultaneo' } },
        { id: this.id('edUserNameReg'), props: { text: email } },
        { id: this.id('edPasswordReg'), props: { text: 'Senha#2026' } }],
      [{ id: this.id('btnRegisterUser'), name: 'click', params: {} }]];
    }
  }

  // 30 requests from `client` over the addresses `emails` (in turn), sent
  // together; the mails that arrived for them.
  async function requestsAtOnce(client, emails) {
    const screens = Array.from({ length: 30 }, () => new RawRegisterScreen(server, client));
    await Promise.all(screens.map(async (screen, i) => {
      await screen.open();
      await screen.fill(emails[i % emails.length]);
    }));
    const count = mailbox.received.length;
    await Promise.all(screens.map((screen) => screen.post(...screen.request)));
    // Every request was answered: the code mailed, or the warning to wait.
    const told = { mailed: 0, wait: 0 };
    for (const screen of screens) {
      assert.equal(screen.alerts.length, 1, screen.alerts.join('\n'));
      if (screen.alerts[0].includes('Um código foi enviado')) told.mailed++;
      else if (screen.alerts[0].includes('Muitos pedidos de código')) told.wait++;
    }
    const mails = mailbox.received.slice(count).filter((m) => emails.some((e) => m.rcpt.includes(e)));
    return { mails: mails.length, ...told };
  }

  test('30 requests at once for one address mail at most three codes', async () => {
    mailbox.delayMs = 200;
    assert.deepEqual(await requestsAtOnce('198.51.100.31', ['simultaneo@example.com']), { mails: 3, mailed: 3, wait: 27 });
  });

  test('30 requests at once over ten addresses from one client mail at most ten codes', async () => {
    mailbox.delayMs = 200;
    const emails = Array.from({ length: 10 }, (_, i) => `cliente${i}@example.com`);
    assert.deepEqual(await requestsAtOnce('198.51.100.32', emails), { mails: 10, mailed: 10, wait: 20 });
  });
});
