// Crowds of log-in pages, of pages that post nothing, of log-ins of one
// account and of one page's posts, from a few addresses, must not keep
// people out nor end anyone's work: on the default embedded database with the fixtures and a stranger
// who registered (a user of no company), the loopback client a trusted proxy
// that names the addresses. The caps are scaled down (400 sessions, 100 per
// address, 10 per account, 200 pages at once per client) so that the crowds
// stay small; the rules are the same at any size.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import net from 'node:net';
import { after, before, test } from './lib/timed-test.mjs';
import { ADMIN, FIXTURE_USER, startServerWithFixtures } from './lib/fixtures.mjs';
import { RawLoginScreen } from './lib/raw_login_screen.mjs';

const STRANGER = { email: 'estranho@example.com', password: 'Estranho#1', name: 'ESTRANHO' };
const digest = (text) => createHash('md5').update(text, 'latin1').digest('hex').toUpperCase();

let server;
let atWork;

before(async () => {
  server = await startServerWithFixtures('firebird', {
    sections: '[Server]\r\ntrusted_proxies=127.0.0.1\r\nmax_sessions=400\r\nmax_sessions_per_address=100\r\npage_burst_per_address=200\r\n',
    sql: `INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master)
            VALUES (95, 1, '${STRANGER.name}', '${STRANGER.email}', '${digest(STRANGER.name + STRANGER.password)}', 'N');
          INSERT INTO usuarios_restricoes (codiuser, codiemp) VALUES (95, 1);`,
  });
  // A user at work through every crowd below.
  atWork = await enteredScreen(FIXTURE_USER, '198.51.100.200');
});

after(async () => {
  await server?.stop();
  server?.cleanup();
});

// A screen of `client` whose user logged in and entered a company.
async function enteredScreen(user, client) {
  const screen = new RawLoginScreen(server, client);
  await screen.open();
  const before = screen.session;
  assert.equal(await screen.logIn(user.email, user.password), '', `no alert at ${user.email}'s log-in`);
  assert.notEqual(screen.session, before, 'the log-in renewed the post id');
  assert.ok(await screen.enter(), `${user.email} entered a company`);
  return screen;
}

// Runs `job(i)` for i below `count`, `parallel` at a time.
async function crowd(count, job, parallel = 16) {
  let next = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    for (let i = next++; i < count; i = next++) await job(i);
  }));
}

// Page loads that are never used, spread over `addresses`; their statuses.
async function unusedPages(count, addresses) {
  const statuses = {};
  await crowd(count, async (i) => {
    const answer = await fetch(server.url + '/', {
      headers: { 'X-Forwarded-For': addresses[i % addresses.length] },
      signal: AbortSignal.timeout(20_000),
    });
    await answer.arrayBuffer();
    statuses[answer.status] = (statuses[answer.status] ?? 0) + 1;
  });
  return statuses;
}

const addressesOf = (prefix, n) => Array.from({ length: n }, (_, i) => `${prefix}.${i + 1}`);

// After each crowd: a newcomer of another address and one of the crowd's own
// get in and to work, and the user at work still works.
async function newcomersGetIn(crowdAddress, what) {
  for (const client of ['198.51.100.77', crowdAddress]) await enteredScreen(ADMIN, client);
  assert.equal(await atWork.answers(), 200, `the user at work was ended by ${what}`);
}

test('1,000 unused log-in pages leave room for newcomers, a user at work and one at the log-in screen',
  { timeout: 240_000 }, async () => {
    // Opened, its screen drawn (its page posted), not logged in yet.
    const typing = new RawLoginScreen(server, '198.51.100.2');
    await typing.open();
    const addresses = addressesOf('203.0.113', 10);
    assert.deepEqual(await unusedPages(1000, addresses), { 200: 1000 });

    await newcomersGetIn(addresses[0], 'unused pages');
    assert.equal(await typing.logIn(ADMIN.email, ADMIN.password), '', 'the one at the log-in screen logged in');
    assert.ok(await typing.enter());
  });

test('pages that post nothing but empty posts give way like unused ones', { timeout: 240_000 }, async () => {
  const addresses = addressesOf('203.0.114', 8);
  await crowd(480, async (i) => {
    const screen = new RawLoginScreen(server, addresses[i % addresses.length]);
    await screen.open({ draw: false });
    await screen.answers();
  });
  await newcomersGetIn(addresses[0], 'pages posting nothing');
});

test('a busy crowd at one address ends its own pages, a wrong password\'s page among them, not newcomers\'',
  { timeout: 240_000 }, async () => {
    const address = '203.0.115.1';
    const wrong = new RawLoginScreen(server, address);
    await wrong.open();
    assert.match(await wrong.logIn(FIXTURE_USER.email, 'Errada#1'), /Senha inv/);
    // Pages that draw their screen and post it, one after another. At the
    // share a crowd page whose first post is slow (a busy machine) is the one
    // used longest ago, and the crowd's later pages may end it first.
    await crowd(150, async () => {
      try {
        await new RawLoginScreen(server, address).open();
      } catch (error) {
        if (error.actual !== 410) throw error;
      }
    }, 4);
    assert.equal(await wrong.answers(), 410, 'the page of a wrong password held its place');
    await newcomersGetIn(address, 'a busy crowd');
  });

test('one registered stranger of no company logging in many times holds two places and keeps nobody out',
  { timeout: 240_000 }, async () => {
    const addresses = addressesOf('203.0.116', 8);
    const screens = [];
    await crowd(300, async (i) => {
      const screen = new RawLoginScreen(server, addresses[i % addresses.length]);
      await screen.open();
      // No company to enter: told so, logged in all the same.
      assert.notEqual(await screen.logIn(STRANGER.email, STRANGER.password), '');
      screens.push(screen);
    }, 8);
    let live = 0;
    for (const screen of screens) if (await screen.answers() === 200) ++live;
    assert.equal(live, 2, 'the stranger\'s live sessions: no more than a visitor\'s pages');
    await newcomersGetIn(addresses[0], 'the stranger');
  });

test('a client the proxy names is refused pages past its burst while another it names is served',
  { timeout: 120_000 }, async () => {
    const statuses = await unusedPages(240, ['203.0.118.1']);
    // The burst, and the few the rate (12 a minute) gives meanwhile; a page
    // the caps answer "Server busy" was asked all the same.
    const asked = statuses[200] + (statuses[503] ?? 0);
    assert.ok(asked >= 200 && asked < 220 && statuses[200] > 150, JSON.stringify(statuses));
    assert.equal(asked + statuses[429], 240, JSON.stringify(statuses));
    const refused = await fetch(server.url + '/', { headers: { 'X-Forwarded-For': '203.0.118.1' } });
    await refused.arrayBuffer();
    assert.equal(refused.status, 429);
    assert.ok(Number(refused.headers.get('retry-after')) >= 1);
    assert.deepEqual(await unusedPages(1, ['203.0.118.2']), { 200: 1 });
    await newcomersGetIn('198.51.100.78', 'a client past its pages');
  });

// A post to the page of `screen` whose head asks for leave to send its body
// of `length` bytes, which never comes: its socket, and the status the
// server answered the head with (100 when it waits for the body).
function postHead(screen, length) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(server.port, '127.0.0.1', () => socket.write(
      `POST /ov/event HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n` +
      `X-Forwarded-For: ${screen.headers['X-Forwarded-For']}\r\nCookie: ${screen.headers.Cookie}\r\n` +
      `X-OV-Session: ${screen.session}\r\nContent-Type: application/json\r\n` +
      `Content-Length: ${length}\r\nExpect: 100-continue\r\n\r\n`));
    socket.once('data', (data) => resolve({ socket, status: Number(/^HTTP\/1\.1 (\d+)/.exec(data.toString())?.[1]) }));
    socket.once('error', reject);
    socket.setTimeout(20_000, () => reject(new Error('the head got no answer')));
  });
}

test('a page has a few posts under way at most, an event post is bounded, and work goes on',
  { timeout: 120_000 }, async () => {
    const screen = new RawLoginScreen(server, '203.0.117.1');
    await screen.open();
    const held = [];
    try {
      for (let i = 0; i < 4; ++i) {
        held.push(await postHead(screen, 1000));
        assert.equal(held.at(-1).status, 100, `post ${i + 1} may send its body`);
      }
      const refused = await screen.send([], []);
      await refused.arrayBuffer();
    assert.equal(refused.status, 429);
      assert.equal(refused.headers.get('retry-after'), '1');
      // A post that goes frees its place.
      held.pop().socket.destroy();
      let answered;
      for (let tries = 0; tries < 100 && answered !== 200; ++tries) {
        answered = await screen.answers();
        if (answered === 429) await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.equal(answered, 200);

      const big = await postHead(screen, 300 * 1024);
      big.socket.destroy();
      assert.equal(big.status, 413, 'an event post over its limit is refused before its body');
    } finally {
      for (const { socket } of held) socket.destroy();
    }
    assert.equal(await atWork.answers(), 200);
  });

test('the control panel names the user of each logged-in session', async () => {
  const screen = await enteredScreen(ADMIN, '198.51.100.9');
  const panel = await fetch(server.url + '/server', {
    headers: { Authorization: 'Basic ' + Buffer.from('orventaadmin:Orventa#Admin26').toString('base64') },
  });
  assert.equal(panel.status, 200);
  const row = new RegExp(`<tr data-session="${screen.pageId}">.*?</tr>`).exec(await panel.text());
  assert.ok(row, 'the session is listed');
  assert.match(row[0], new RegExp(`<td>${ADMIN.email}</td>`));
});
