// A log-in screen of a session of its own, driven over the raw protocol as
// a script would drive it, from the client address `client` (the server must
// take the loopback client for a trusted proxy): its controls by name from
// the batches the server answers, and the alerts it was shown.
import assert from 'node:assert/strict';
import { WAIT_MS } from './login-page.mjs';

export class RawLoginScreen {
  constructor(server, client) {
    this.server = server;
    this.headers = { 'X-Forwarded-For': client };
    this.post_ = 0;
    this.seq = 0;
    this.ids = new Map();
    this.alerts = [];
  }

  apply(batch) {
    if (batch.seq) this.seq = batch.seq;
    if (typeof batch.session === 'string' && batch.session) this.session = batch.session;
    for (const item of batch.create ?? []) if (item.props?.name) this.ids.set(item.props.name, item.id);
    for (const text of batch.scripts ?? []) if (text.startsWith('ov.services.alert(')) this.alerts.push(text);
  }

  // Loads the page; with `draw`, its screen is drawn and posted as a
  // browser does.
  async open({ draw = true } = {}) {
    // Many pages asked for at once may find the server's starts all taken:
    // it says when to come back, as a browser's person would.
    let page = await fetch(this.server.url + '/', { headers: this.headers });
    for (let tries = 1; page.status === 503 && page.headers.get('retry-after') && tries < 10; ++tries) {
      await page.arrayBuffer();
      await new Promise((resolve) => setTimeout(resolve, 1000 * Number(page.headers.get('retry-after'))));
      page = await fetch(this.server.url + '/', { headers: this.headers });
    }
    assert.equal(page.status, 200);
    this.headers.Cookie = page.headers.getSetCookie().map((c) => c.split(';')[0]).join('; ');
    const boot = JSON.parse(/<script type="application\/json" id="ov-boot">(.*?)<\/script>/s.exec(await page.text())[1]);
    // The session's own id (the control panel lists it); posts go under
    // `session`, renewed at log-in.
    this.pageId = this.session = boot.session;
    this.apply(boot.batch);
    if (draw) await this.post([], [{ id: 0, name: 'screen', params: { width: 1366, height: 768, device: { desktop: true } } }]);
  }

  id(name) {
    assert.ok(this.ids.has(name), `the log-in screen has ${name}`);
    return this.ids.get(name);
  }

  // As the page does, a post answered 5xx or 429 is sent again, the same
  // post, after 1, 2 and 4 s: the server may have run it and lost only its
  // answer, which comes with the one sent again.
  async post(changes, events) {
    const number = ++this.post_;
    let answer = await this.send(changes, events, number);
    for (const pause of [1000, 2000, 4000]) {
      if (answer.status < 500 && answer.status !== 429) break;
      await answer.arrayBuffer();
      await new Promise((resolve) => setTimeout(resolve, pause));
      answer = await this.send(changes, events, number);
    }
    assert.equal(answer.status, 200);
    for (const line of (await answer.text()).split('\n')) if (line.trim()) this.apply(JSON.parse(line));
  }

  send(changes, events, number = ++this.post_) {
    return fetch(this.server.url + '/ov/event', {
      method: 'POST',
      headers: { ...this.headers, 'Content-Type': 'application/json', 'X-OV-Session': this.session },
      body: JSON.stringify({ seq: this.seq, post: number, changes, events }),
      signal: AbortSignal.timeout(WAIT_MS),
    });
  }

  // Whether the session still answers: the status of a post that carries
  // nothing (200, or 410 once it ended).
  async answers() {
    const answer = await this.send([], []);
    await answer.arrayBuffer();
    return answer.status;
  }

  // Enters the company the list shows first (a user of one company entered
  // it at log-in); whether the main screen came.
  async enter() {
    if (!this.ids.has('labUser')) await this.post([], [{ id: this.id('btnEnter'), name: 'click', params: {} }]);
    return this.ids.has('labUser');
  }

  // The e-mail and password typed and the log-in button clicked, in one
  // post; the alert it brought.
  async logIn(email, password) {
    const before = this.alerts.length;
    await this.post([{ id: this.id('edUserName'), props: { text: email } },
      { id: this.id('edPassword'), props: { text: password } }],
    [{ id: this.id('btnLog_In'), name: 'click', params: {} }]);
    return this.alerts.slice(before).join('\n');
  }
}
