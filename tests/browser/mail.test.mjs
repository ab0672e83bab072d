// E-mail sending against a real SMTP server on loopback (npm smtp-server,
// with STARTTLS on a certificate made here), read back with mailparser: the
// tests check what the server received, not what the client says it sent.
// The core test application shows TfrmCoreMail, whose "Send" button calls
// ov_MailSend with the JSON arguments typed into its memo.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { freePort, launchBrowser, root, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const require = createRequire(join(root, 'tests', 'browser', 'package.json'));
const { SMTPServer } = require('smtp-server');
const { simpleParser } = require('mailparser');

const APP = 'tests/coreapp/ov_core_test_app';
const TIMEOUT = { timeout: 90000 };

let folder;
let app;
let browser;
let page;
const servers = {};
// Everything the servers saw, in order: { server, session, what, ... }.
const seen = [];
const received = [];
const refused = new Set();

// A certificate for "localhost", trusted by the application through
// SSL_CERT_FILE (OpenSSL's default store), made for this run only.
function makeCertificate(dir) {
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
    '-keyout', join(dir, 'key.pem'), '-out', join(dir, 'cert.pem'), '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost'], { stdio: 'ignore' });
  return { key: readFileSync(join(dir, 'key.pem')), cert: readFileSync(join(dir, 'cert.pem')) };
}

async function startSmtp(name, options) {
  const server = new SMTPServer({
    ...options,
    authOptional: true,
    logger: false,
    onSecure(socket, session, callback) {
      seen.push({ server: name, session: session.id, what: 'secure' });
      callback();
    },
    onAuth(auth, session, callback) {
      seen.push({ server: name, session: session.id, what: 'auth', secure: session.secure,
        username: auth.username, password: auth.password });
      if (auth.password !== 'right') {
        refused.add(session.id);
        return callback(new Error('Invalid username or password'));
      }
      callback(null, { user: auth.username });
    },
    // As a real submission server: no mail after a refused log-in.
    onMailFrom(address, session, callback) {
      if (refused.has(session.id)) return callback(new Error('Authentication required'));
      callback();
    },
    onRcptTo(address, session, callback) {
      seen.push({ server: name, session: session.id, what: 'rcpt', address: address.address });
      callback();
    },
    onData(stream, session, callback) {
      simpleParser(stream).then((mail) => {
        received.push({ server: name, secure: session.secure,
          rcpt: session.envelope.rcptTo.map((a) => a.address), mail });
        callback();
      }, callback);
    },
  });
  const port = await freePort();
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  servers[name] = { server, port };
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'ov-mail-'));
  const tls = makeCertificate(folder);
  await startSmtp('plain', { ...tls, allowInsecureAuth: false });
  await startSmtp('implicit', { ...tls, secure: true });
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmCoreMail', SSL_CERT_FILE: join(folder, 'cert.pem') } });
  browser = await launchBrowser();
}, TIMEOUT);

after(async () => {
  await browser?.close();
  await app?.stop();
  for (const { server } of Object.values(servers)) await new Promise((r) => server.close(r));
  rmSync(folder, { recursive: true, force: true });
}, TIMEOUT);

let sends = 0;
const BASE = { host: 'localhost', fromName: 'Loja São João', fromEmail: 'loja@example.test',
  subject: 'Teste', body: ['linha'] };

// Calls ov_MailSend in the session; resolves with true or false.
async function send(args) {
  const memo = await page.evaluate(() => window.frmCoreMail.mmArgs.config.jsName + '_id-inputEl');
  await page.fill('#' + memo, JSON.stringify({ ...BASE, ...args }));
  await clickAsPerson(page, '#' + await page.evaluate(() => window.frmCoreMail.btnSend.config.jsName + '_id'));
  const n = ++sends;
  await page.waitForFunction((s) => window.frmCoreMail.labResult.el.textContent.endsWith(' ' + s), n);
  return (await page.evaluate(() => window.frmCoreMail.labResult.el.textContent)).startsWith('true');
}

async function alertText() {
  await page.waitForSelector('.swal2-popup.swal2-show');
  const shown = await page.evaluate(() => ({
    title: document.querySelector('.swal2-title').textContent,
    text: document.querySelector('.swal2-html-container').textContent,
  }));
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached' });
  return shown;
}

const LOG = () => join(app.home, 'logs', 'ORVENTAPLISTO.log');
const lastReceived = () => received[received.length - 1];

// One page for the whole file: the session's next event must still be
// answered after each send. Script errors fail the test that made them.
let errors = [];
test('opens the mail form', TIMEOUT, async () => {
  page = await browser.newPage();
  page.on('pageerror', (err) => errors.push(String(err)));
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.frmCoreMail && window.frmCoreMail.btnSend);
});

test('two recipients both receive; accents decode in subject, body and sender', TIMEOUT, async () => {
  const port = String(servers.plain.port);
  assert.equal(await send({ port, to: 'ana@example.test, Bruno Araújo <bruno@example.test>',
    subject: 'Confirmação ação', body: ['Olá, ação', 'segunda linha'] }), true);
  const got = lastReceived();
  assert.deepEqual(got.rcpt, ['ana@example.test', 'bruno@example.test']);
  assert.equal(got.mail.subject, 'Confirmação ação');
  assert.equal(got.mail.text.trim(), 'Olá, ação\nsegunda linha');
  assert.equal(got.mail.from.value[0].name, 'Loja São João');
  assert.deepEqual(got.mail.to.value.map((a) => [a.name, a.address]),
    [['', 'ana@example.test'], ['Bruno Araújo', 'bruno@example.test']]);
  assert.match(got.mail.headers.get('content-type').params.charset, /^utf-8$/i);
  assert.equal(got.mail.attachments.length, 0);

  // An HTML body, and a blind copy that reaches the envelope only.
  assert.equal(await send({ port, to: 'ana@example.test', bcc: 'hidden@example.test', html: true,
    body: ['<p>ação</p>'] }), true);
  assert.deepEqual(lastReceived().rcpt, ['ana@example.test', 'hidden@example.test']);
  assert.equal(lastReceived().mail.html.trim(), '<p>ação</p>');
  assert.equal(lastReceived().mail.headers.get('bcc'), undefined);
});

test('the attachment arrives only when its file exists', TIMEOUT, async () => {
  const port = String(servers.plain.port);
  const file = join(folder, 'relatório.txt');
  writeFileSync(file, 'conteúdo anexo');
  assert.equal(await send({ port, to: 'ana@example.test', attach: file }), true);
  const [attachment] = lastReceived().mail.attachments;
  assert.equal(attachment.filename, 'relatório.txt');
  assert.equal(attachment.content.toString('utf8'), 'conteúdo anexo');
  assert.equal(lastReceived().mail.text.trim(), 'linha');

  const count = received.length;
  assert.equal(await send({ port, to: 'ana@example.test', attach: join(folder, 'missing.txt') }), true);
  assert.equal(received.length, count + 1);
  assert.equal(lastReceived().mail.attachments.length, 0);
});

test('STARTTLS is used when asked, and the log-in comes only after it', TIMEOUT, async () => {
  const from = seen.length;
  assert.equal(await send({ port: String(servers.plain.port), tls: true, user: 'smtp-user',
    password: 'right', to: 'ana@example.test' }), true);
  const steps = seen.slice(from).filter((s) => s.server === 'plain');
  assert.deepEqual(steps.map((s) => s.what), ['secure', 'auth', 'rcpt']);
  assert.equal(steps[1].secure, true);
  assert.equal(steps[1].username, 'smtp-user');
  assert.equal(lastReceived().secure, true);
});

test('a certificate that does not name the host is refused before the log-in', TIMEOUT, async () => {
  const from = seen.length;
  assert.equal(await send({ host: '127.0.0.1', port: String(servers.plain.port), tls: true,
    user: 'smtp-user', password: 'right', to: 'ana@example.test' }), false);
  const shown = await alertText();
  assert.match(shown.text, /^Failed to connect: /);
  assert.deepEqual(seen.slice(from).filter((s) => s.what !== 'secure'), [], 'no log-in, no recipient');
});

test('the SSL switch alone means TLS from the first byte', TIMEOUT, async () => {
  const from = seen.length;
  assert.equal(await send({ port: String(servers.implicit.port), ssl: true, user: 'smtp-user',
    password: 'right', to: 'ana@example.test' }), true);
  const auth = seen.slice(from).find((s) => s.what === 'auth');
  assert.equal(auth.server, 'implicit');
  assert.equal(auth.secure, true);
  assert.equal(lastReceived().server, 'implicit');
});

test('a wrong password: the connection alert, then the refused send', TIMEOUT, async () => {
  const count = received.length;
  assert.equal(await send({ port: String(servers.plain.port), tls: true, user: 'smtp-user',
    password: 'wrong-Secr3t', to: 'ana@example.test' }), false);
  // The second alert replaces the first on the same alert component.
  const shown = await alertText();
  assert.equal(shown.title, 'Email Send');
  assert.match(shown.text, /^Failed to send email: /);
  assert.equal(received.length, count);
  const logs = app.log() + (existsSync(LOG()) ? readFileSync(LOG(), 'utf8') : '');
  assert.match(logs, /Failed|Invalid|refused|535/i);
  assert.ok(!logs.includes('Secr3t'), 'the password is not logged');
});

test('a closed port: "Failed to connect: ..." and false at once, and the session answers', TIMEOUT, async () => {
  const closed = await freePort();
  const started = Date.now();
  assert.equal(await send({ port: String(closed), to: 'ana@example.test' }), false);
  assert.ok(Date.now() - started < 15000, 'within the connect time-out');
  const shown = await alertText();
  assert.equal(shown.title, 'Email Send');
  assert.match(shown.text, /^Failed to connect: .+/);
  await clickAsPerson(page, '#' + await page.evaluate(() => window.frmCoreMail.btnPing.config.jsName + '_id'));
  await page.waitForFunction(() => window.frmCoreMail.labPing.el.textContent === 'pong 1');
});

test('line breaks in a recipient, the subject or the sender are refused before anything is sent', TIMEOUT, async () => {
  const port = String(servers.plain.port);
  const cases = [
    { to: 'ana@example.test\r\nBcc: evil@example.test' },
    { to: 'ana@example.test', bcc: 'x@example.test\nevil@example.test' },
    { to: 'ana@example.test', subject: 'Oi\r\nBcc: evil@example.test' },
    { to: 'ana@example.test', fromName: 'Loja\r\nBcc: evil@example.test' },
    { port: 'abc', to: 'ana@example.test' },
  ];
  for (const c of cases) {
    const from = seen.length;
    const count = received.length;
    assert.equal(await send({ port, ...c }), false, JSON.stringify(c));
    assert.deepEqual(seen.slice(from).filter((s) => s.what === 'rcpt'), [], JSON.stringify(c));
    assert.equal(received.length, count);
  }
  assert.equal(await page.locator('.swal2-popup').count(), 0, 'no alert');
});

test('no script errors', () => {
  assert.deepEqual(errors, []);
});
