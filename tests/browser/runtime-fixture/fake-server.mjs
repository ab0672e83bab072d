// A stand-in for the C++ server, just enough of the protocol to drive the
// browser runtime on its own: it serves the page shell with a boot batch and
// the runtime files, records every post, and answers /ov/event with the
// NDJSON batches a test queued for it.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';

const RUNTIME_FILES = {
  'ov-runtime.js': 'text/javascript; charset=utf-8',
  'ov-runtime.css': 'text/css; charset=utf-8',
};

// Does the post carry the event `name` (on control `id`, when given)?
export function hasEvent(post, name, id) {
  return post.path === '/ov/event' &&
    (post.body?.events ?? []).some((e) => e.name === name && (id === undefined || e.id === id));
}

export class FakeServer {
  constructor(runtimeDir) {
    this.runtimeDir = runtimeDir;
    this.session = 'c0ffee42';
    this.alive = 0; // heartbeat seconds of the boot data; 0: none
    this.load({});
  }

  async start() {
    this.http = http.createServer((req, res) => {
      this.handle(req, res).catch((err) => {
        console.error(err);
        res.destroy();
      });
    });
    await new Promise((resolve) => this.http.listen(0, '127.0.0.1', resolve));
    this.url = `http://127.0.0.1:${this.http.address().port}`;
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }

  // The boot batch of the next page load; forgets everything else.
  load(batch) {
    this.seq = 0;
    this.boot = this.stamp({ ...batch });
    this.posts = [];
    this.answers = [];
    this.waiters = [];
    this.tree = null;
  }

  // Numbers a batch that has no seq of its own.
  stamp(batch) {
    if (batch.seq === undefined) return { seq: ++this.seq, ...batch };
    this.seq = Math.max(this.seq, batch.seq);
    return batch;
  }

  // The first post that `match` accepts gets `reply`: a list of batches, an
  // async function (send) => ... that streams lines itself, or {status} (with
  // `type` and `body`, else "gone" as text).
  answer(match, reply) {
    if (Array.isArray(reply)) {
      const batches = reply.map((b) => this.stamp(b));
      this.answers.push({ match, reply: (send) => batches.forEach(send) });
      return batches.at(-1)?.seq;
    }
    this.answers.push({ match, reply });
    return undefined;
  }

  // Resolves with the first post from index `from` on that `pred` accepts.
  waitFor(pred, from = 0, what = 'matching post') {
    const found = this.posts.slice(from).find(pred);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${what} arrived`)), 15000);
      this.waiters.push({ pred, from, resolve: (post) => { clearTimeout(timer); resolve(post); } });
    });
  }

  notify() {
    for (const w of [...this.waiters]) {
      const post = this.posts.slice(w.from).find(w.pred);
      if (!post) continue;
      this.waiters.splice(this.waiters.indexOf(w), 1);
      w.resolve(post);
    }
  }

  page() {
    const boot = JSON.stringify({ session: this.session, alive: this.alive, batch: this.boot }).replace(/</g, '\\u003c');
    return `<!doctype html>
<html><head><meta charset="utf-8"><title>runtime test</title>
<link rel="stylesheet" href="/files/js/ov-runtime.css">
<script src="/files/js/ov-runtime.js" defer></script>
<script type="application/json" id="ov-boot">${boot}</script>
</head><body class="ov-body"><div id="ov-root"></div></body></html>`;
  }

  async handle(req, res) {
    const url = new URL(req.url, this.url);
    const path = url.pathname;
    if (req.method === 'GET' && path === '/') return send(res, 200, 'text/html; charset=utf-8', this.page());
    if (req.method === 'GET' && path === '/ov/end') return send(res, 200, 'text/html; charset=utf-8', '<p>session ended</p>');
    const file = path.startsWith('/files/js/') && path.slice('/files/js/'.length);
    if (req.method === 'GET' && RUNTIME_FILES[file]) {
      return send(res, 200, RUNTIME_FILES[file], readFileSync(join(this.runtimeDir, file)));
    }
    if (req.method === 'POST' && path.startsWith('/ov/')) {
      const text = await readBody(req);
      const post = {
        path,
        query: url.search,
        session: req.headers['x-ov-session'],
        cookie: req.headers.cookie ?? '',
        body: text ? JSON.parse(text) : null,
      };
      this.posts.push(post);
      this.notify();
      if (path === '/ov/event') return this.answerEvent(res, post);
      if (path === '/ov/tree') return this.answerTree(res);
      if (path === '/ov/alive') return send(res, 200, 'application/json', JSON.stringify({ next: this.alive }));
      return send(res, 204, 'text/plain', '');
    }
    return send(res, 404, 'text/plain', 'not found');
  }

  async answerEvent(res, post) {
    const at = this.answers.findIndex((a) => a.match(post));
    const answer = at >= 0 ? this.answers.splice(at, 1)[0] : null;
    if (answer?.reply.status) {
      const { status, type = 'text/plain', body = 'gone' } = answer.reply;
      return send(res, status, type, body);
    }
    res.writeHead(200, { 'Content-Type': 'application/x-ndjson', 'Cache-Control': 'no-store' });
    res.flushHeaders();
    // Like the server, every batch of the answer names the post it answers.
    const answers = post.body?.post;
    if (answer) await answer.reply((batch) => res.write(`${JSON.stringify(this.stamp({ answers, ...batch }))}\n`));
    res.end();
  }

  answerTree(res) {
    const body = this.tree ? `${JSON.stringify(this.tree)}\n` : '';
    send(res, 200, 'application/x-ndjson', body);
  }
}

function send(res, status, type, body) {
  res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
  res.end(body);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    let text = '';
    req.setEncoding('utf8');
    req.on('data', (d) => (text += d));
    req.on('end', () => resolve(text));
    req.on('error', reject);
  });
}
