// The server stops on SIGINT and SIGTERM every time, also while the embedded
// Firebird engine (which starts threads and installs signal handlers of its
// own) is loaded and sessions have used it; a server that hangs fails its
// stop in seconds.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { freePort, launchBrowserContexts, startApp, startServer } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

// Making the database takes seconds: fewer rounds of that kind.
const MAKING_ROUNDS = 4;
const SESSION_ROUNDS = 6;
const LONG_TEST = { timeout: 240_000 };
const STOP_LIMIT_MS = 5_000;
const signalOf = (round) => (round % 2 === 0 ? 'SIGINT' : 'SIGTERM');

// The engine's lock tables in a folder of this file's own: a process killed
// while holding one would block every later embedded engine sharing it.
const scratch = mkdtempSync(join(tmpdir(), 'ov-stop-'));
const env = { FIREBIRD_LOCK: join(scratch, 'lock') };
const database = join(scratch, 'ov_db.fdb');

let browser;
before(async () => {
  browser = await launchBrowserContexts();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('a server that made its embedded database at start stops on either signal', LONG_TEST, async () => {
  for (let round = 0; round < MAKING_ROUNDS; ++round) {
    const server = await startServer({ port: await freePort(), env });
    try {
      assert.match(server.output().stderr, /embedded database ready/, 'the database was made at start');
      const signal = signalOf(round);
      const code = await server.stop(signal, { timeoutMs: STOP_LIMIT_MS });
      assert.equal(code, 0, `round ${round}, ${signal}`);
      assert.match(server.logText(), />>> sm\.UniGUIServerModuleBeforeShutdown/);
      if (round === 0) copyFileSync(join(server.home, 'files', 'database', 'ov_db.fdb'), database);
    } finally {
      server.cleanup();
    }
  }
});

// Logs in on a page of its own (a session of its own) with the seed's master
// user, which reads the users and companies from the embedded database.
async function logIn(url) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(url + '/');
    await page.waitForFunction(() => window.frmLogin && window.frmLogin.btnLog_In);
    const id = (name) => page.evaluate((n) => '#' + window.frmLogin[n].config.jsName + '_id', name);
    await page.fill((await id('edUserName')) + '-inputEl', 'admin@example.com');
    await page.fill((await id('edPassword')) + '-inputEl', 'admin');
    await clickAsPerson(page, await id('btnLog_In'));
    await page.waitForFunction(() => window.frmLogin.labResult.el.textContent !== '');
    return await page.evaluate(() => window.frmLogin.labResult.el.textContent);
  } finally {
    await context.close();
  }
}

test('a server whose sessions used the embedded database stops on either signal', LONG_TEST, async () => {
  for (let round = 0; round < SESSION_ROUNDS; ++round) {
    const app = await startApp('tests/coreapp/ov_core_test_app', {
      env: { ...env, OV_TEST_MAIN: 'TfrmCoreLogin' },
    });
    mkdirSync(join(app.filesFolder, 'database'), { recursive: true });
    copyFileSync(database, join(app.filesFolder, 'database', 'ov_db.fdb'));
    const results = await Promise.all([logIn(app.url), logIn(app.url)]);
    for (const result of results) assert.match(result, /^user ADMINISTRADOR companies: /);
    const signal = signalOf(round);
    const code = await app.stop(signal, { timeoutMs: STOP_LIMIT_MS });
    assert.equal(code, 0, `round ${round}, ${signal}`);
  }
});

test('a server that does not answer its stop signal fails the stop in seconds', async () => {
  // No embedded database to make: this one is about the harness.
  const port = await freePort();
  const server = await startServer({ config: `[App]\r\napp_port=${port}\r\n[DataBase]\r\ndbms=SQLITE\r\n` });
  try {
    server.child.kill('SIGSTOP');
    const started = Date.now();
    await assert.rejects(server.stop('SIGTERM', { timeoutMs: 1_000 }),
      /the server \(pid \d+\) did not stop within 1000 ms of SIGTERM; it was killed/);
    assert.ok(Date.now() - started < 5_000);
  } finally {
    server.cleanup();
  }
});
