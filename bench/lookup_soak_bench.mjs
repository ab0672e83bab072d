// Soak of the product's server with many sessions using lookups at once, over
// the raw protocol (no browser): each session logs in, enters the company,
// opens Compras from the menu and then, round after round: New, the
// supplier lookup (a modal form whose handler waits for the user), a search,
// a page, closing the lookup, Cancel; every fourth round also saves a new
// purchase with the first supplier the lookup lists. Rounds run back to back, one post in flight
// per session, as a browser sends them, each after a pause of 0.5-1.5 s as a
// person takes to read an answer (the grids' confirmations go at once).
//
//   node bench/lookup_soak_bench.mjs [--sessions N] [--seconds S] [--ramp S] [--binary PATH]
//
// Starts the product's server (build/orventaplisto, or --binary) on a
// loopback port over the embedded Firebird database with the test fixtures.
// Prints, per minute and at the end: rounds, posts, errors, the post round
// trip's p50 / p99 / max and the server's RSS. Exits 1 when the server died
// or any post failed (a status other than 200, no answer within 60 s, a
// control the flow expects missing, a message box shown). SOAK_DEBUG=1
// prints each post and the controls its answer made.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { configureLayout } from '../tests/browser/lib/main_screen.mjs';
import { ADMIN, SEEDED_COMPANY, startServerWithFixtures } from '../tests/browser/lib/fixtures.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const SESSIONS = Number(option('--sessions', 300));
const SECONDS = Number(option('--seconds', 600));
const BINARY = option('--binary', undefined);
const RAMP_SECONDS = Number(option('--ramp', Math.min(180, SECONDS / 3)));
const POST_LIMIT_MS = 60_000;

const percentile = (sorted, p) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : 0);
const rssMb = (pid) => {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return line ? Number(line.split(/\s+/)[1]) / 1024 : 0;
};

class FlowError extends Error {}

// One browser: its cookie, its session, and the controls it holds by name
// (the last one made of each name) as the answers create and destroy them.
class Session {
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
    if (thinking && !stop) await this.think();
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

const stats = { times: [], posts: 0, rounds: 0, saves: 0, errors: 0, errorTexts: new Map() };
const server = await startServerWithFixtures('firebird', {
  binary: BINARY,
  // Every session is the master's: no cap per account.
  sections: '[Server]\r\nmax_sessions=2000\r\nmax_sessions_per_address=2000\r\nmax_connections_per_address=4000\r\nmax_sessions_per_account=0\r\n',
});
configureLayout(server, 'menu_type=3\r\n');
const pid = server.child.pid;
let died = null;
server.exited.then((code) => { died = code; });

const deadline = setTimeout(() => { console.error('lookup_soak_bench: over time'); process.exit(1); },
  (SECONDS + 300) * 1000);
const agent = new http.Agent({ keepAlive: true, maxSockets: SESSIONS * 2 });
const rssBefore = rssMb(pid);
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`lookup soak: ${SESSIONS} sessions, ${SECONDS} s (ramp ${RAMP_SECONDS} s), server pid ${pid}, rss ${rssBefore.toFixed(1)} MB, ` +
  `load ${load()}, ${new Date().toISOString()}`);

let stop = false;
const noteError = (e) => {
  stats.errors++;
  const text = String(e.message ?? e).slice(0, 160);
  if (!stats.errorTexts.has(text)) console.log(`first error: ${text}`);
  stats.errorTexts.set(text, (stats.errorTexts.get(text) ?? 0) + 1);
};

// A session that meets an error is counted and replaced by a new one, so
// that the load stays at N sessions.
async function runSession(n) {
  while (!stop && died === null) {
    const session = new Session(server, agent, stats);
    try {
      await session.open();
      await session.login();
      await session.openMenu('Compras');
      for (let round = 0; !stop && died === null; round++) {
        await session.lookupRound();
        stats.rounds++;
        if (round % 4 === n % 4) {
          await session.saveRound();
          stats.saves++;
        }
      }
    } catch (e) {
      if (died === null && !stop) noteError(e);
    }
  }
}

// Sessions come in over the first three minutes: faster, on a busy machine,
// their log-ins and dashboards alone hold every database connection past
// its wait.
const started = performance.now();
const runs = [];
for (let n = 0; n < SESSIONS; n++) {
  runs.push(new Promise((resolve) => setTimeout(resolve, (RAMP_SECONDS * 1000 * n) / SESSIONS)).then(() => runSession(n)));
}
let window_ = [];
const report = (label, times) => {
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`${label}: rounds ${stats.rounds}, saves ${stats.saves}, posts ${stats.posts}, errors ${stats.errors}, ` +
    `post p50 ${percentile(sorted, 0.5).toFixed(1)} ms, p99 ${percentile(sorted, 0.99).toFixed(1)} ms, ` +
    `max ${(sorted.at(-1) ?? 0).toFixed(1)} ms, rss ${died === null ? rssMb(pid).toFixed(1) : '-'} MB, load ${load()}`);
};
const ticker = setInterval(() => {
  const fresh = stats.times.slice(window_.length);
  window_ = stats.times.slice();
  report(`${Math.round((performance.now() - started) / 1000)} s`, fresh);
}, 60_000);
await Promise.race([
  new Promise((resolve) => setTimeout(resolve, SECONDS * 1000)),
  server.exited,
]);
stop = true;
clearInterval(ticker);
await Promise.race([Promise.all(runs), new Promise((resolve) => setTimeout(resolve, POST_LIMIT_MS + 5000))]);
report('all', stats.times);
const rssAfter = died === null ? rssMb(pid) : 0;
console.log(`rss before ${rssBefore.toFixed(1)} MB, after ${died === null ? rssAfter.toFixed(1) + ' MB' : '-'}`);
// Exceptions no handler took are errors too, even when the flow went on.
const unhandled = server.logText().split('\n').filter((line) => line.includes('>>> unhandled'));
for (const line of unhandled) noteError(new Error(line.replace(/^.*>>> /, 'server log: ')));
for (const [text, count] of stats.errorTexts) console.log(`error x${count}: ${text}`);
// The server logs the report of each exception a handler raised: show the last few.
if (stats.errors > 0) {
  const reports = server.logText().split('\n').filter((line) => line.includes('Class:'));
  for (const line of reports.slice(-5)) console.log(`server log: ${line.replace(/<[^>]*>/g, ' ').slice(0, 600)}`);
}
console.log(`errors in all: ${stats.errors}`);
// Read before the server is stopped: stopping it settles `died` too.
const failed = died !== null || stats.errors > 0;
if (died !== null) {
  console.log(`THE SERVER DIED (${died}) after ${((performance.now() - started) / 1000).toFixed(1)} s`);
  console.log(server.output().stderr.split('\n').slice(-30).join('\n'));
} else {
  await server.stop();
}
server.cleanup();
clearTimeout(deadline);
agent.destroy();
process.exit(failed ? 1 : 0);
