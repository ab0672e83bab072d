// One scripted browser of the soaks, over the raw protocol (no browser): it
// opens the log-in page, logs in as the administrator, enters the seeded
// company, opens a menu entry and runs the purchases screen's lookup and
// save rounds, each post after a person's pause. A flow that goes wrong
// throws FlowError. `stats` gathers the round trips (times, posts); its
// `stop` set to true ends the pauses, so that a stopping soak ends soon.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { ADMIN, SEEDED_COMPANY } from '../../tests/browser/lib/fixtures.mjs';

export const POST_LIMIT_MS = 60_000;

export const percentile = (sorted, p) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : 0);
export const rssMb = (pid) => {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return line ? Number(line.split(/\s+/)[1]) / 1024 : 0;
};

export class FlowError extends Error {}

// One browser: its cookie, its session, and the controls it holds by name
// (the last one made of each name) as the answers create and destroy them.
export class Session {
  constructor(server, agent, stats) {
    this.server = server;
    this.agent = agent;
    this.stats = stats;
    this.post_ = 0;
    this.seq = 0;
    this.byName = new Map();
    this.byId = new Map();
    this.loaded = [];
  }

  request(method, path, body, headers = {}) {
    return new Promise((resolve, reject) => {
      const req = http.request({
        host: '127.0.0.1', port: this.server.port, method, path, agent: this.agent,
        headers: { 'User-Agent': 'lookup_soak_bench', ...(this.cookie ? { Cookie: this.cookie } : {}), ...headers },
      }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text: Buffer.concat(chunks).toString() }));
        res.on('error', reject);
      });
      req.setTimeout(POST_LIMIT_MS, () => req.destroy(new FlowError(`${path}: no answer within ${POST_LIMIT_MS} ms`)));
      req.on('error', reject);
      req.end(body);
    });
  }

  apply(batch) {
    if (batch.seq) this.seq = batch.seq;
    // The session's posts go under a new id from log-in on, as the page's do.
    if (typeof batch.session === 'string' && batch.session) this.sessionId = batch.session;
    for (const id of batch.destroy ?? []) {
      const known = this.byId.get(id);
      if (known && this.byName.get(known.name) === id) this.byName.delete(known.name);
      this.byId.delete(id);
    }
    for (const item of batch.create ?? []) {
      const name = item.props?.name;
      this.byId.set(item.id, { name, cls: item.cls });
      if (name) this.byName.set(name, item.id);
      this.noteLoad(item);
    }
    for (const item of batch.update ?? []) this.noteLoad(item);
    if (batch.end) throw new FlowError(`the session ended: ${JSON.stringify(batch.end)}`);
  }

  // A grid's new rows are confirmed, as the browser does; the menu's nodes
  // are kept.
  noteLoad(item) {
    if (item.props?.nodes) this.menu = item.props.nodes;
    const load = item.props?.load;
    if (typeof load === 'number' && load > 0) this.loaded.push({ id: item.id, name: 'loaded', params: { load } });
  }

  id(name) {
    const id = this.byName.get(name);
    if (id === undefined) throw new FlowError(`no control ${name}`);
    return id;
  }

  async open() {
    const page = await this.request('GET', '/');
    if (page.status !== 200) throw new FlowError(`GET / answered ${page.status}`);
    const cookie = (page.headers['set-cookie'] ?? []).map((c) => c.split(';')[0]).find((c) => c.startsWith('ov_browser='));
    if (!cookie) throw new FlowError('no browser cookie');
    this.cookie = cookie;
    const boot = page.text.match(/<script type="application\/json" id="ov-boot">(.*?)<\/script>/s);
    if (!boot) throw new FlowError('no boot data in the page');
    const data = JSON.parse(boot[1]);
    this.sessionId = data.session;
    this.apply(data.batch);
  }

  // One post and its answer; then the grids' confirmations, as the browser
  // sends them. Returns the answer's batches.
  async post(changes, events, { thinking = true } = {}) {
    if (thinking && !this.stats.stop) await this.think();
    const body = JSON.stringify({ seq: this.seq, post: ++this.post_, changes, events });
    const started = performance.now();
    const answer = await this.request('POST', '/ov/event', body,
      { 'Content-Type': 'application/json', 'X-OV-Session': this.sessionId });
    this.stats.times.push(performance.now() - started);
    this.stats.posts++;
    if (answer.status !== 200) throw new FlowError(`post answered ${answer.status}: ${answer.text.slice(0, 200)}`);
    const batches = answer.text.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
    for (const batch of batches) this.apply(batch);
    if (process.env.SOAK_DEBUG) {
      const made = batches.flatMap((b) => (b.create ?? []).map((c) => `${c.cls}:${c.props?.name ?? ''}`));
      console.log(body.slice(0, 160), '=>', made.join(' ').slice(0, 600));
    }
    const shown = batches.flatMap((b) => b.create ?? []).find((c) => /SweetAlert|MessageDlg|ShowMessage/i.test(c.cls) ||
      (c.props?.name ?? '').startsWith('frmMessage'));
    if (shown) {
      // The message's words are in the captions and texts of what the answer made.
      const words = batches.flatMap((b) => b.create ?? []).flatMap((c) => [c.props?.caption, c.props?.text, c.props?.html])
        .filter((w) => typeof w === 'string' && w.trim())
        .map((w) => w.replace(/<style[\s\S]*?<\/style>/gi, ' ').replace(/<[^>]*>/g, ' ').replace(/\s+/g, ' ').trim())
        .filter(Boolean).join(' | ');
      throw new FlowError(`a message was shown: ${words.slice(0, 400) || JSON.stringify(shown).slice(0, 300)}`);
    }
    const alerted = batches.flatMap((b) => b.scripts ?? []).find((text) => /\balert\(|swal/i.test(text));
    if (alerted) throw new FlowError(`an alert was shown: ${alerted.slice(0, 300)}`);
    if (this.loaded.length) {
      const loaded = this.loaded;
      this.loaded = [];
      await this.post([], loaded, { thinking: false });
    }
    return batches;
  }

  // The page is left: the browser's beacon ends the session.
  async close() {
    await this.request('POST', `/ov/close?s=${encodeURIComponent(this.sessionId)}`, '');
  }

  // A person reads an answer before the next click: 0.5 to 1.5 s.
  think() {
    return new Promise((resolve) => setTimeout(resolve, 500 + Math.random() * 1000));
  }

  click(name) {
    return this.post([], [{ id: this.id(name), name: 'click', params: {} }]);
  }

  // The menu leaf of that caption, with the groups above it opened first.
  async openMenu(caption) {
    const tree = this.id('UniTreeMainMenu');
    const found = this.menuPath(caption);
    if (!found) throw new FlowError(`no menu entry ${caption}`);
    for (const node of found)
      await this.post([{ id: tree, props: { selected: node } }], [{ id: tree, name: 'nodeclick', params: { node } }]);
  }

  async login() {
    await this.post([], [{ id: 0, name: 'screen', params: { width: 1366, height: 768, device: { desktop: true } } }]);
    await this.post([{ id: this.id('edUserName'), props: { text: ADMIN.email } },
      { id: this.id('edPassword'), props: { text: ADMIN.password } }], []);
    await this.click('btnLog_In');
    const companies = this.id('dbgCompanies');
    await this.post([{ id: companies, props: { row: 0 } }],
      [{ id: companies, name: 'cellclick', params: { col: 0, field: 'DESCRICAO', row: 0 } }]);
    await this.click('btnEnter');
    if (!this.menu) throw new FlowError(`no menu after entering ${SEEDED_COMPANY.name}`);
  }

  // The leaf of that caption and the groups above it, top first.
  menuPath(caption) {
    const text = (node) => String(node.text).replace(/<[^>]*>/g, '').trim().toLowerCase();
    const leaf = this.menu.find((node) => text(node) === caption.toLowerCase() &&
      !this.menu.some((other) => other.parent === node.id));
    const path = [];
    for (let node = leaf; node; node = this.menu.find((other) => other.id === node.parent)) path.unshift(node.id);
    return leaf ? path : null;
  }

  // The lookup round: New, the supplier lookup, a search, a page, closing
  // it, Cancel.
  async lookupRound() {
    await this.click('btnNewReg');
    await this.click('btnLkpfornecedores');
    const grid = this.id('dbgSearchCRUDLookUp');
    await this.post([{ id: this.id('edSearchCRUD1'), props: { text: 'FORN' } }],
      [{ id: this.id('btnLkpSearch'), name: 'click', params: {} }]);
    await this.post([], [{ id: grid, name: 'page', params: { page: 2 } }]);
    await this.post([], [{ id: grid, name: 'page', params: { page: 1 } }]);
    await this.post([], [{ id: this.id('frmLookUp'), name: 'close', params: {} }]);
    if (this.byName.has('frmLookUp')) throw new FlowError('the lookup stayed open');
    await this.click('btnCancelReg');
  }

  // A whole visit: log-in, Compras, then rounds while `going()` says so;
  // with `saves`, every fourth round (the n-th of four) also saves.
  async visit(n, going, { saves = true } = {}) {
    await this.open();
    await this.login();
    await this.openMenu('Compras');
    for (let round = 0; going(); round++) {
      await this.lookupRound();
      this.stats.rounds++;
      if (saves && round % 4 === n % 4) {
        await this.saveRound();
        this.stats.saves++;
      }
    }
  }

  // A save: a new purchase of its own (sessions saving one record at once
  // would only meet the database's update conflicts), its supplier chosen
  // in the lookup.
  async saveRound() {
    await this.click('btnNewReg');
    await this.click('btnLkpfornecedores');
    const grid = this.id('dbgSearchCRUDLookUp');
    await this.post([{ id: grid, props: { row: 0 } }], [{ id: grid, name: 'dblclick', params: {} }]);
    if (this.byName.has('frmLookUp')) throw new FlowError('the lookup stayed open after the choice');
    await this.click('btnSaveReg');
  }
}

// The sessions of one slot, one after another while `going()`: each visits
// (with `visitOptions`), and a new one takes its place when its visit ends
// or fails. `failed(session, error)` hears of a failure met while still
// going; `made(session)` and `done(session)` of every session as it starts
// and as the slot is done with it.
export async function sessionsInTurn(n, { server, agent, stats, going, visitOptions = {}, failed,
  made = () => {}, done = () => {} }) {
  while (going()) {
    const session = new Session(server, agent, stats);
    made(session);
    try {
      await session.visit(n, going, visitOptions);
    } catch (e) {
      if (going()) await failed(session, e);
    }
    await done(session);
  }
}
