// The server from the outside: start-up with its configuration file, the
// page at "/", what the files folder serves and refuses, and a clean stop.
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from './lib/timed-test.mjs';
import { configName, freePort, launchBrowser, startServer } from './lib/harness.mjs';

// A raw GET, so that paths reach the server exactly as written (and, when
// given, the Host header too).
function rawGet(port, path, hostHeader) {
  return new Promise((resolve, reject) => {
    const headers = hostHeader ? { Host: hostHeader } : {};
    const req = http.request({ host: '127.0.0.1', port, path, method: 'GET', headers }, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve({ status: res.statusCode, body, headers: res.headers }));
    });
    req.on('error', reject);
    req.end();
  });
}

// The port the configuration gives shows in the title line; the server
// listens on OV_TEST_PORT instead, so these run beside a server on 8075.
async function startOnTestPort(config) {
  const port = await freePort();
  const server = await startServer({ config, env: { OV_TEST_PORT: String(port) } });
  assert.equal(server.port, port);
  return server;
}

test('a missing configuration file is made with the default port, and the page has the product title', async () => {
  const server = await startOnTestPort(null);
  try {
    assert.match(server.configText(), /\[App\]\r?\napp_port=8075\r?\nsession_log=s/);
    // The default configuration's embedded database is made with its seed data.
    assert.ok(existsSync(join(server.home, 'files', 'database', 'ov_db.fdb')));
    assert.match(server.output().stdout, /^ORVENTAPLISTO 4\.0\.0\.6 \[8075\]$/m);
    const res = await rawGet(server.port, '/');
    assert.equal(res.status, 200);
    assert.match(res.body, /<title>ORVENTAPLISTO<\/title>/);
  } finally {
    await server.stop();
    server.cleanup();
  }
});

test('the configured port moves the server; a port that is not a number gives 8075', async () => {
  const port = await freePort();
  const moved = await startServer({ config: `[App]\napp_port=${port}\n` });
  try {
    assert.equal(moved.port, port);
    assert.match(moved.output().stdout, new RegExp(`^ORVENTAPLISTO 4\\.0\\.0\\.6 \\[${port}\\]$`, 'm'));
  } finally {
    await moved.stop();
    moved.cleanup();
  }
  for (const value of ['eighty', '65536']) {
    const fallback = await startOnTestPort(`[App]\napp_port=${value}\n`);
    try {
      assert.match(fallback.output().stdout, /^ORVENTAPLISTO 4\.0\.0\.6 \[8075\]$/m, `app_port=${value}`);
    } finally {
      await fallback.stop();
      fallback.cleanup();
    }
  }
});

test('the files folder serves allow-listed folders only', async () => {
  const server = await startServer({ port: await freePort() });
  try {
    const refused = [
      `/files/${configName}`,
      `/files/css/../${configName}`,
      `/files/css/%2e%2e/${configName}`,
      `/files/database/x.fdb`,
      `/files/..%2f${configName}`,
    ];
    for (const path of refused) {
      const res = await rawGet(server.port, path);
      assert.ok(res.status >= 400 && res.status < 500, `${path} gave ${res.status}`);
      assert.doesNotMatch(res.body, /app_port/, path);
    }
    const css = await rawGet(server.port, '/files/bootstrap-4.6.0/css/bootstrap.min.css');
    assert.equal(css.status, 200);
    assert.match(css.headers['content-type'], /^text\/css/);
    assert.ok(css.headers.etag);
    const font = await rawGet(server.port, '/files/vendor/fontawesome/webfonts/fa-solid-900.woff2');
    assert.equal(font.status, 200);
    assert.equal(font.headers['content-type'], 'application/font');
  } finally {
    await server.stop();
    server.cleanup();
  }
});

test('a malformed request gets a 4xx and the server goes on', async () => {
  const server = await startServer({ port: await freePort() });
  try {
    const net = await import('node:net');
    const answer = await new Promise((resolve) => {
      const socket = net.connect(server.port, '127.0.0.1', () => socket.write('NOT A REQUEST\r\n\r\n'));
      let data = '';
      socket.on('data', (d) => (data += d));
      socket.on('close', () => resolve(data));
    });
    assert.match(answer, /^HTTP\/1\.1 4\d\d/);
    assert.equal((await rawGet(server.port, '/')).status, 200);
  } finally {
    await server.stop();
    server.cleanup();
  }
});

// A POST's head to `path` declaring a body that never comes: the answer the
// server gives without it (null when none came within 5 s), the socket ended.
function postWithoutBody(port, path) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(
      `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Type: application/json\r\n` +
      'Content-Length: 65536\r\n\r\n'));
    let data = '';
    socket.on('data', (d) => (data += d));
    socket.on('error', () => {});
    socket.on('close', () => resolve(data));
    socket.setTimeout(5_000, () => {
      socket.destroy();
      resolve(null);
    });
  });
}

test('only the control panel and a page\'s own routes read the body of a post', async () => {
  const server = await startServer({ port: await freePort() });
  try {
    // The product's body plan: files, pictures and unknown paths take none.
    // They answer at once and close; nothing of the body is waited for.
    for (const path of ['/files/css/app.css', '/files/none.json', '/favicon.ico', '/nothing', '/ov']) {
      const answer = await postWithoutBody(server.port, path);
      assert.ok(answer, `${path}: no answer without its body`);
      assert.match(answer, /^HTTP\/1\.1 \d{3} /, path);
      assert.match(answer, /\r\nConnection: close\r\n/i, path);
    }
  } finally {
    await server.stop();
    server.cleanup();
  }
});

test('SIGINT and SIGTERM stop the server cleanly with the shutdown line', async () => {
  for (const signal of ['SIGINT', 'SIGTERM']) {
    const server = await startServer({ port: await freePort() });
    try {
      const code = await server.stop(signal);
      assert.equal(code, 0);
      assert.match(server.logText(), />>> sm\.UniGUIServerModuleBeforeShutdown/);
    } finally {
      server.cleanup();
    }
  }
});

test('a browser opening the server sees the product title', async () => {
  const server = await startServer({ port: await freePort() });
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url + '/');
    assert.equal(await page.title(), 'ORVENTAPLISTO');
  } finally {
    await browser.close();
    await server.stop();
    server.cleanup();
  }
});

test('the page names its icon, and the icon is served there and at /favicon.ico', async () => {
  const server = await startServer({ port: await freePort() });
  try {
    const page = await rawGet(server.port, '/');
    const href = page.body.match(/<link rel="icon" href="([^"]+)">/)?.[1];
    assert.equal(href, '/files/images/favicon.svg');
    for (const path of [href, '/favicon.ico']) {
      const icon = await rawGet(server.port, path);
      assert.equal(icon.status, 200, path);
      assert.match(icon.headers['content-type'], /^image\/svg\+xml/, path);
      assert.match(icon.body, /^<svg /, path);
    }
  } finally {
    await server.stop();
    server.cleanup();
  }
});

test('pages and the control panel answer only to loopback names and accepted_hosts', async () => {
  const port = await freePort();
  const server = await startServer({ config: `[App]\r\napp_port=${port}\r\n[Server]\r\naccepted_hosts=erp.example.test\r\n` });
  try {
    for (const host of [`localhost:${port}`, `127.0.0.1:${port}`, `[::1]:${port}`, `erp.example.test:${port}`])
      assert.equal((await rawGet(server.port, '/', host)).status, 200, host);
    // Another site's name pointed at this server gets nothing its page could read.
    for (const path of ['/', '/server', '/files/css/ov.css'])
      assert.equal((await rawGet(server.port, path, `attacker.example:${port}`)).status, 421, path);
    // Logged once whole; the others only counted, their count written as the
    // server stops.
    assert.equal(server.logText().match(/host "attacker\.example" is not one of accepted_hosts/g)?.length, 1);
    assert.equal(await server.stop(), 0);
    assert.match(server.logText(), />>> host not accepted for 127\.0\.0\.1: 2 more in the \d+ s after its last line/);
  } finally {
    await server.stop();
    server.cleanup();
  }
});
