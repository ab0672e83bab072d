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

  async open() {
    const page = await fetch(this.server.url + '/', { headers: this.headers });
    assert.equal(page.status, 200);
    this.headers.Cookie = page.headers.getSetCookie().map((c) => c.split(';')[0]).join('; ');
    const boot = JSON.parse(/<script type="application\/json" id="ov-boot">(.*?)<\/script>/s.exec(await page.text())[1]);
    this.session = boot.session;
    this.apply(boot.batch);
    await this.post([], [{ id: 0, name: 'screen', params: { width: 1366, height: 768, device: { desktop: true } } }]);
  }

  id(name) {
    assert.ok(this.ids.has(name), `the log-in screen has ${name}`);
    return this.ids.get(name);
  }

  async post(changes, events) {
    const answer = await fetch(this.server.url + '/ov/event', {
      method: 'POST',
      headers: { ...this.headers, 'Content-Type': 'application/json', 'X-OV-Session': this.session },
      body: JSON.stringify({ seq: this.seq, post: ++this.post_, changes, events }),
      signal: AbortSignal.timeout(WAIT_MS),
    });
    assert.equal(answer.status, 200);
    for (const line of (await answer.text()).split('\n')) if (line.trim()) this.apply(JSON.parse(line));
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
