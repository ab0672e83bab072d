// The server stops on SIGINT and SIGTERM every time, also while the embedded
// Firebird engine (which starts threads and installs signal handlers of its
// own) is loaded and sessions have used it, and while it holds thousands of
// log-in pages; a server that hangs fails its stop in seconds, and what a
// user saved before the stop is there after it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Session } from '../../bench/lib/soak_session.mjs';
import { after, before, test } from './lib/timed-test.mjs';
import { copyFixtures } from './lib/fixtures.mjs';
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

// The log-in pages a crowded server holds: each `GET /` without cookies
// makes a session of its own, and none is used.
const CROWD_PAGES = 2_000;
// Ending that many sessions is a moment's work; the limit is for a busy
// machine.
const CROWDED_STOP_LIMIT_MS = 30_000;

// The purchases in the embedded database of server home `home`, read by
// isql-fb's engine while no server has the file open.
function purchases(home) {
  const out = execFileSync('isql-fb', ['-q', '-user', 'SYSDBA', join(home, 'files', 'database', 'ov_db.fdb')],
    { input: 'set list on;\nselect count(*) as n from compras;\n', env: { ...process.env, ...env }, timeout: 60_000 });
  return Number(/^N\s+(\d+)/m.exec(out.toString())[1]);
}

// The product's server over a copy of the database of the fixtures (or of
// home `from`), the caps on pages and sessions lifted; `counted(n)` hears
// the purchases in it before it starts.
async function productServer({ from = null, counted = () => {} } = {}) {
  return startServer({
    env,
    config: `[App]\r\napp_port=${await freePort()}\r\nlanguage=pt_BR\r\n` +
      '[Server]\r\nmax_sessions=0\r\nmax_sessions_per_address=0\r\npages_per_minute_per_address=0\r\n' +
      '[Layout]\r\nmenu_type=3\r\n',
    prepare: (home) => {
      if (from) cpSync(join(from, 'files', 'database'), join(home, 'files', 'database'), { recursive: true });
      else copyFixtures('firebird', home);
      counted(purchases(home));
    },
  });
}

// A user of `server` over the raw protocol, logged in and in the seeded
// company; `agent` carries its posts.
async function userAtWork(server, agent) {
  const user = new Session(server, agent, { times: [], posts: 0, stop: true });
  await user.open();
  await user.login();
  return user;
}

async function openPages(server, count) {
  let next = 0;
  await Promise.all(Array.from({ length: 16 }, async () => {
    for (let i = next++; i < count; i = next++) {
      const page = await fetch(server.url + '/', { signal: AbortSignal.timeout(60_000) });
      await page.arrayBuffer();
      assert.equal(page.status, 200, `page ${i}`);
    }
  }));
}

test('a server holding thousands of log-in pages stops on SIGINT, and a save answered just before is kept',
  { timeout: 300_000 }, async () => {
    let stored = 0;
    const server = await productServer({ counted: (n) => (stored = n) });
    const agent = new http.Agent({ keepAlive: true });
    try {
      await openPages(server, CROWD_PAGES);
      // A user at work saves a new purchase; once its answer came, the stop.
      const user = await userAtWork(server, agent);
      await user.openMenu('Compras');
      await user.saveRound();
      assert.equal(await server.stop('SIGINT', { timeoutMs: CROWDED_STOP_LIMIT_MS }), 0);
      assert.equal(purchases(server.home), stored + 1);

      // Started again on that database, the server works, and keeps it.
      const again = await productServer({ from: server.home });
      try {
        await userAtWork(again, agent);
        assert.equal(await again.stop('SIGTERM', { timeoutMs: STOP_LIMIT_MS }), 0);
        assert.equal(purchases(again.home), stored + 1);
      } finally {
        again.cleanup();
      }
    } finally {
      agent.destroy();
      await server.stop('SIGKILL').catch(() => {});
      server.cleanup();
    }
  });
