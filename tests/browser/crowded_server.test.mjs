// Log-in pages that nobody uses, fetched by the thousand from a few
// addresses, must not keep people out: on the default embedded database,
// with the default caps (2,000 sessions, 250 per address), the loopback
// client a trusted proxy that names the addresses.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { freePort, startServer } from './lib/harness.mjs';
import { ADMIN } from './lib/fixtures.mjs';
import { RawLoginScreen } from './lib/raw_login_screen.mjs';

let server;

before(async () => {
  const port = await freePort();
  server = await startServer({
    config: `[App]\r\napp_port=${port}\r\nlanguage=pt_BR\r\n[Server]\r\ntrusted_proxies=127.0.0.1\r\n`,
  });
});

after(async () => {
  await server?.stop();
  server?.cleanup();
});

// The master logs in on the screen; whether he got in (the page's posts
// then go under a new session id).
async function loggedIn(screen) {
  const before = screen.session;
  const told = await screen.logIn(ADMIN.email, ADMIN.password);
  assert.equal(told, '', 'no alert at log-in');
  return screen.session !== before;
}

// `count` page loads spread over `addresses`, a few at a time; the answers'
// statuses counted.
async function flood(count, addresses, parallel = 16) {
  const statuses = new Map();
  let next = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    for (let i = next++; i < count; i = next++) {
      const answer = await fetch(server.url + '/', {
        headers: { 'X-Forwarded-For': addresses[i % addresses.length] },
        signal: AbortSignal.timeout(20_000),
      });
      await answer.arrayBuffer();
      statuses.set(answer.status, (statuses.get(answer.status) ?? 0) + 1);
    }
  }));
  return Object.fromEntries(statuses);
}

test('2,500 unused log-in pages leave room for a new visitor, a logged-in user and one at the log-in screen',
  { timeout: 240_000 }, async () => {
    const user = new RawLoginScreen(server, '198.51.100.1');
    await user.open();
    assert.ok(await loggedIn(user), 'the user logged in before the flood');
    // Opened, its screen drawn (its page posted), not logged in yet.
    const typing = new RawLoginScreen(server, '198.51.100.2');
    await typing.open();

    const addresses = Array.from({ length: 10 }, (_, i) => `203.0.113.${i + 1}`);
    assert.deepEqual(await flood(2500, addresses), { 200: 2500 });

    const visitor = new RawLoginScreen(server, '198.51.100.3');
    await visitor.open();
    assert.ok(await loggedIn(visitor), 'the new visitor logged in');
    await user.post([], []);
    assert.ok(await loggedIn(typing), 'the one at the log-in screen logged in');
  });
