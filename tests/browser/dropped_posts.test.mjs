// A post the browser gave up on (every try answered 503, as a server under
// load, a restart or a network blip answers) leaves the page in step with the
// server: once posts go through again the connection bar says so, in the
// session's language, and goes; the next click acts, and what a lost save
// carried is saved by the next one. On the product's main screen over the
// default embedded Firebird with the fixtures.
import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from './lib/timed-test.mjs';
import {
  WAIT_MS, alertText, answered, closeAlert, enterInLanguage, openMenuEntry, productOverFixtures, revealEntry, screenControl, tabsOf,
  watchedMainScreen,
} from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const product = productOverFixtures('firebird', 'menu_type=3\r\n');
// A drop takes the first try and three more, 7 s apart in all.
const DROP_MS = 60_000;

// Answers 503 to every event post whose body `refused` matches, from
// `action` on until the page has given one up (the bar keeps the error
// alone); then posts go through again. With `taken` the server gets the
// first try, whose answer is lost on the way.
async function dropPost(page, refused, action, { taken = false } = {}) {
  let count = 0;
  const handler = async (route) => {
    if (!refused.test(route.request().postData() || '')) return route.continue();
    count += 1;
    if (taken && count === 1) await route.fetch();
    return route.fulfill({ status: 503, headers: { 'Retry-After': '1' }, body: 'Server busy\n' });
  };
  await page.route('**/ov/event', handler);
  try {
    await action();
    await page.waitForFunction(() => {
      const bar = document.querySelector('.ov-connection-bar');
      return bar && !bar.hidden && !bar.classList.contains('ov-connection-restored') &&
        bar.querySelector('.ov-connection-retry').textContent === '' && !window.ov.posting;
    }, null, { timeout: DROP_MS });
  } finally {
    await page.unroute('**/ov/event', handler);
  }
  // The browser's own lines about the refused posts are no script errors.
  page.errors = page.errors.filter((e) => !/\b503\b/.test(e));
}

// Once a post goes through, the bar says so, takes no clicks, and goes.
async function barSaysBack(page, text = 'Conexão restabelecida') {
  await page.waitForFunction((t) => {
    const bar = document.querySelector('.ov-connection-bar');
    return bar && !bar.hidden && bar.classList.contains('ov-connection-restored') && bar.textContent === t &&
      getComputedStyle(bar).pointerEvents === 'none';
  }, text, { timeout: WAIT_MS });
  await page.waitForFunction(() => document.querySelector('.ov-connection-bar').hidden, null, { timeout: WAIT_MS });
}

// The clients screen is open in the active tab, its menu entry (`row`) marked.
async function clientsShown(page, row) {
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  assert.deepEqual((await tabsOf(page, 'MainForm')).filter((tab) => tab.active).map((tab) => tab.caption), ['Clientes']);
  assert.equal(await page.locator(row).getAttribute('aria-selected'), 'true');
}

test('a menu click given up on leaves its entry unmarked, and once posts go through a click opens it',
  { timeout: 180_000 }, async (t) => {
    const page = await watchedMainScreen(product, t);
    const leaf = await revealEntry(page, 'Clientes');
    const row = `.ov-tree-row[data-node="${leaf}"]`;
    await dropPost(page, /"name":"nodeclick"/, () => clickAsPerson(page, row));
    // The server has not chosen the entry: the menu says so.
    assert.equal(await page.locator(row).getAttribute('aria-selected'), 'false');
    await barSaysBack(page);
    await openMenuEntry(page, 'Clientes');
    await clientsShown(page, row);
  });

// In English, as the log-in screen's combo chose.
test('a menu click the server took, its answer lost, shows what it opened once posts go through',
  { timeout: 180_000 }, async (t) => {
    const page = await enterInLanguage(product.browsers, t, product.server, 'en_US', 'en-US');
    const leaf = await revealEntry(page, 'Clientes');
    const row = `.ov-tree-row[data-node="${leaf}"]`;
    await dropPost(page, /"name":"nodeclick"/, () => clickAsPerson(page, row), { taken: true });
    await barSaysBack(page, 'Connection restored');
    await clientsShown(page, row);
  });

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the screen has ${name}`);
  return found;
};
// The shown control that does `role` (Edit, Save): the title's icon or the
// button bar's button.
async function roleControl(page, role) {
  for (const name of [`lab${role}`, `btn${role}Reg`]) {
    const found = await screenControl(page, name);
    if (found && await page.locator(found).isVisible()) return found;
  }
  assert.fail(`nothing shown does ${role}`);
}
const stateText = async (page) => page.locator(await control(page, 'labState')).textContent();

test('a save given up on keeps what was typed and says the record is still being edited; the next save stores it',
  { timeout: 180_000 }, async (t) => {
    const page = await watchedMainScreen(product, t);
    await openMenuEntry(page, 'Clientes');
    await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
    await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', 'OFICINA MODELO BETA');
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    const grid = await control(page, 'dbgSearchCRUD');
    const found = page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'OFICINA MODELO BETA' }).first();
    await answered(page, () => clickAsPerson(page, found.locator('td:visible').first(), { how: 'dblclick' }));
    await answered(page, async () => clickAsPerson(page, await roleControl(page, 'Edit')));
    assert.match(await stateText(page), /edi/i);
    const name = (await control(page, 'edNOME')) + '-inputEl';
    await answered(page, () => clickAsPerson(page, name, { clickCount: 3 }));
    // The typing's posts and the save's are given up on.
    const save = await roleControl(page, 'Save');
    await dropPost(page, /"events"/, async () => {
      await page.keyboard.type('OFICINA SALVA DEPOIS DA QUEDA');
      await clickAsPerson(page, save);
    });
    await barSaysBack(page);
    assert.equal(await page.inputValue(name), 'OFICINA SALVA DEPOIS DA QUEDA');
    assert.match(await stateText(page), /edi/i);

    await answered(page, () => clickAsPerson(page, save));
    await page.waitForFunction((s) => !/edi/i.test(document.querySelector(s)?.textContent ?? ''),
      await control(page, 'labState'), { timeout: WAIT_MS });
    await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', 'SALVA DEPOIS DA QUEDA');
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    await page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: 'OFICINA SALVA DEPOIS DA QUEDA' })
      .waitFor({ timeout: WAIT_MS });
  });

// Every control the page shows as the server holds it: its whole tree,
// asked for beside the page, against what the page has. Gives the
// differences. With `inStep` the page then takes that tree, so that its
// next answer follows on.
const differencesFromServer = (page, inStep = false) => page.evaluate(async (takeTree) => {
  const res = await fetch('/ov/tree', {
    method: 'POST', headers: { 'Content-Type': 'application/json', 'X-OV-Session': window.ov.sessionId }, body: '{}',
  });
  const tree = JSON.parse((await res.text()).trim());
  const differences = [];
  for (const { id, props } of tree.create) {
    const ctl = window.ov.controls.get(id);
    if (!ctl) {
      differences.push(`${props.path ?? id}: not on the page`);
      continue;
    }
    for (const key of ['visible', 'enabled', 'caption', 'text', 'readOnly', 'checked', 'itemIndex', 'activePage']) {
      if (key in props && JSON.stringify(props[key]) !== JSON.stringify(ctl.config[key])) {
        differences.push(`${props.path ?? id}.${key}: ${JSON.stringify(ctl.config[key])}, server ${JSON.stringify(props[key])}`);
      }
    }
  }
  if (takeTree) window.ov.apply(tree, true);
  return differences;
}, inStep);

// The client `name` open on the clients screen, in edit; gives the Save.
async function editClient(page, name) {
  await openMenuEntry(page, 'Clientes');
  await page.waitForFunction(() => window.MainForm.dbgSearchCRUD?.el.isConnected, null, { timeout: WAIT_MS });
  await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', name);
  await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
  const grid = await control(page, 'dbgSearchCRUD');
  const found = page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: name }).first();
  await answered(page, () => clickAsPerson(page, found.locator('td:visible').first(), { how: 'dblclick' }));
  await answered(page, async () => clickAsPerson(page, await roleControl(page, 'Edit')));
  assert.match(await stateText(page), /edi/i);
  return roleControl(page, 'Save');
}
// The post that carries a click on `selector`.
async function clickOn(page, selector) {
  const id = await page.locator(selector).evaluate((el) => [...window.ov.controls.values()].find((c) => c.el === el).id);
  return new RegExp(`"id":${id},"name":"click"`);
}

test('a save the server stored, its answer lost and the post given up on, shows the stored record once posts go through',
  { timeout: 180_000 }, async (t) => {
    const page = await watchedMainScreen(product, t);
    const save = await editClient(page, 'COMÉRCIO EXEMPLO ALFA');
    const name = (await control(page, 'edNOME')) + '-inputEl';
    await answered(page, () => clickAsPerson(page, name, { clickCount: 3 }));
    await answered(page, () => page.keyboard.type('COMÉRCIO GUARDADO SEM RESPOSTA'));
    await dropPost(page, await clickOn(page, save), () => clickAsPerson(page, save), { taken: true });
    await barSaysBack(page);
    await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
    assert.doesNotMatch(await stateText(page), /edi/i);
    assert.equal(await page.inputValue(name), 'COMÉRCIO GUARDADO SEM RESPOSTA');
    assert.deepEqual(await differencesFromServer(page, true), []);

    await page.fill((await control(page, 'edQuickSearch')) + '-inputEl', 'GUARDADO SEM RESPOSTA');
    await answered(page, async () => clickAsPerson(page, await control(page, 'btnQuickSearch')));
    const rows = page.locator(`${await control(page, 'dbgSearchCRUD')} tr.ov-dbgrid-row`);
    await rows.first().waitFor({ timeout: WAIT_MS });
    assert.equal((await rows.allTextContents()).filter((row) => row.includes('GUARDADO')).length, 1);
  });

// The first try reaches the server and its answer is lost; the page sends
// the post again, and that goes through.
async function loseAnswerOnce(page, refused, action) {
  let lost = false;
  const handler = async (route) => {
    if (lost || !refused.test(route.request().postData() || '')) return route.continue();
    lost = true;
    await route.fetch();
    return route.fulfill({ status: 503, headers: { 'Retry-After': '1' }, body: 'Server busy\n' });
  };
  await page.route('**/ov/event', handler);
  try {
    await action();
    await barSaysBack(page);
  } finally {
    await page.unroute('**/ov/event', handler);
  }
  page.errors = page.errors.filter((e) => !/\b503\b/.test(e));
}

test('a save refused for a blank CPF, its answer lost and the post sent again, shows the refusal once',
  { timeout: 120_000 }, async (t) => {
    const page = await watchedMainScreen(product, t);
    const save = await editClient(page, 'FULANO DE TAL');
    await page.fill((await control(page, 'edSITE')) + '-inputEl', 'www.example.com');
    await page.fill((await control(page, 'edCnpjCpf')) + '-inputEl', '');
    await loseAnswerOnce(page, await clickOn(page, save), () => clickAsPerson(page, save));
    assert.match(await alertText(page), /Cpf inválido ou em branco/);
    assert.equal(await page.locator('.swal2-popup').count(), 1);
    await closeAlert(page);
    assert.match(await stateText(page), /edi/i);
    assert.deepEqual(await differencesFromServer(page), []);
  });

// A proxy between the page and `server` that passes everything through but,
// once `proxy.arm(cut)` is called, breaks off the first event answer whose
// post matches `cut` half-way: its head and half its body go, then the
// connection is dropped, as a network that fails mid-answer drops it.
// `proxy.cut` says whether it has.
async function cuttingProxy(server) {
  const upstream = new URL(server.url);
  let cut = null;
  const proxy = { cut: false, arm: (pattern) => { cut = pattern; } };
  const agent = new http.Agent({ keepAlive: true });
  const front = http.createServer((req, res) => {
    const body = [];
    req.on('data', (piece) => body.push(piece));
    req.on('end', () => {
      const sent = Buffer.concat(body);
      const back = http.request({
        host: upstream.hostname, port: upstream.port, method: req.method, path: req.url, headers: req.headers, agent,
      }, (answer) => {
        const breakOff = cut && !proxy.cut && req.url === '/ov/event' && cut.test(sent.toString());
        if (!breakOff) {
          res.writeHead(answer.statusCode, answer.headers);
          answer.pipe(res);
          return;
        }
        proxy.cut = true;
        const got = [];
        answer.on('data', (piece) => got.push(piece));
        answer.on('end', () => {
          const whole = Buffer.concat(got);
          const headers = { ...answer.headers };
          delete headers['content-length'];
          delete headers['transfer-encoding'];
          res.writeHead(answer.statusCode, headers);
          res.write(whole.subarray(0, Math.max(1, whole.length >> 1)), () => res.socket.destroy());
        });
      });
      back.on('error', () => res.socket?.destroy());
      back.end(sent);
    });
  });
  await new Promise((resolve) => front.listen(0, '127.0.0.1', resolve));
  proxy.url = `http://127.0.0.1:${front.address().port}`;
  proxy.close = () => new Promise((resolve) => {
    front.closeAllConnections();
    agent.destroy();
    front.close(resolve);
  });
  return proxy;
}

// The main screen, its posts through a proxy that can cut an answer.
async function mainScreenBehindCuttingProxy(t) {
  const proxy = await cuttingProxy(product.server);
  t.after(() => proxy.close());
  const page = await watchedMainScreen({ ...product, server: { ...product.server, url: proxy.url } }, t);
  return { proxy, page };
}
// The browser's own lines about a broken answer are no script errors.
function brokenAnswerLinesForgiven(page) {
  page.errors = page.errors.filter((e) => !/broke off|ERR_INCOMPLETE_CHUNKED_ENCODING|network error/i.test(e));
}

test('a menu click whose answer breaks off half-way opens its screen once, as the server made it',
  { timeout: 120_000 }, async (t) => {
    const { proxy, page } = await mainScreenBehindCuttingProxy(t);
    const leaf = await revealEntry(page, 'Clientes');
    const row = `.ov-tree-row[data-node="${leaf}"]`;
    proxy.arm(/"name":"nodeclick"/);
    await clickAsPerson(page, row);
    await page.waitForFunction(() => !window.ov.posting && window.MainForm.dbgSearchCRUD?.el.isConnected, null,
      { timeout: WAIT_MS });
    assert.ok(proxy.cut, 'the answer broke off');
    await clientsShown(page, row);
    assert.equal((await tabsOf(page, 'MainForm')).filter((tab) => tab.caption === 'Clientes').length, 1);
    assert.deepEqual(await differencesFromServer(page), []);
    brokenAnswerLinesForgiven(page);
  });

// Each run of the chat's Ask adds a message: a post the server ran twice
// would show two.
test('a chat message whose answer breaks off half-way is said once',
  { timeout: 120_000 }, async (t) => {
    const { proxy, page } = await mainScreenBehindCuttingProxy(t);
    await openMenuEntry(page, 'Extras');
    const greeting = page.locator('.swal2-popup', { hasText: 'Do More. Better and Fast!' });
    await greeting.waitFor({ timeout: WAIT_MS });
    await answered(page, () => clickAsPerson(page, '.swal2-confirm'));
    await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
    const said = async () => page.locator(`${await control(page, 'hfChat')} .direct-chat-text`).allTextContents();
    assert.deepEqual(await said(), []);
    await page.fill((await control(page, 'edMsg')) + '-inputEl', 'SAID ONCE');
    const ask = await control(page, 'btnAsk');
    proxy.arm(await clickOn(page, ask));
    await clickAsPerson(page, ask);
    await page.waitForFunction((chat) => !window.ov.posting && document.querySelector(`${chat} .direct-chat-text`),
      await control(page, 'hfChat'), { timeout: WAIT_MS });
    assert.ok(proxy.cut, 'the answer broke off');
    // The page takes the server's whole tree: what the server holds.
    await differencesFromServer(page, true);
    assert.deepEqual(await said(), ['SAID ONCE']);
    brokenAnswerLinesForgiven(page);
  });
