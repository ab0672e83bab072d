// Sums up a Chromium performance trace of the renderer's main thread: the
// time per kind of top-level task and the longest named events inside them
// (script, layout, style, paint, parsing), so that a benchmark's browser
// time can be split without opening the trace by hand. Given a script
// profile (.cpuprofile) instead, it lists the functions by their own time
// and by their time with what they call.
//
//   node bench/lib/trace_summary.mjs TRACE.json|PROFILE.cpuprofile [--top N]
import { readFileSync } from 'node:fs';

const file = process.argv[2];
const top = process.argv.includes('--top') ? Number(process.argv[process.argv.indexOf('--top') + 1]) : 25;
const raw = JSON.parse(readFileSync(file, 'utf8'));
if (raw.nodes && raw.samples) {
  summariseProfile(raw);
  process.exit(0);
}
const events = Array.isArray(raw) ? raw : raw.traceEvents;

// The renderer's main thread: the thread named CrRendererMain with the most events.
const names = new Map();
for (const e of events) if (e.name === 'thread_name' && e.args?.name === 'CrRendererMain') names.set(`${e.pid}:${e.tid}`, 0);
for (const e of events) { const k = `${e.pid}:${e.tid}`; if (names.has(k)) names.set(k, names.get(k) + 1); }
const main = [...names.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
const onMain = events.filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X' && e.dur !== undefined);

const self = new Map();
const total = new Map();
const add = (m, k, v) => m.set(k, (m.get(k) || 0) + v);
// Self time: an event's duration less its direct children's.
const sorted = [...onMain].sort((a, b) => a.ts - b.ts || b.dur - a.dur);
const stack = [];
for (const e of sorted) {
  while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
  const parent = stack[stack.length - 1];
  if (parent) add(self, parent.name, -e.dur);
  add(self, e.name, e.dur);
  add(total, e.name, e.dur);
  stack.push(e);
}
const ms = (us) => (us / 1000).toFixed(1).padStart(8);
const tasks = onMain.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
console.log(`main thread ${main}: ${tasks.length} tasks, ${ms(tasks.reduce((s, e) => s + e.dur, 0))} ms busy`);
console.log('\nname                                          total ms  self ms');
for (const [name, us] of [...total.entries()].sort((a, b) => b[1] - a[1]).slice(0, top))
  console.log(`${name.slice(0, 44).padEnd(44)} ${ms(us)} ${ms(self.get(name) || 0)}`);
// Script time by function, from the FunctionCall events' frames.
const byFunction = new Map();
for (const e of onMain) {
  if (e.name !== 'FunctionCall' && e.name !== 'EvaluateScript' && e.name !== 'v8.callFunction') continue;
  const d = e.args?.data || {};
  add(byFunction, `${d.functionName || '(anonymous)'} ${(d.url || '').split('/').pop()}:${d.lineNumber ?? ''}`, e.dur);
}
console.log('\nscript entry points                                total ms');
for (const [name, us] of [...byFunction.entries()].sort((a, b) => b[1] - a[1]).slice(0, 15))
  console.log(`${name.slice(0, 50).padEnd(50)} ${ms(us)}`);

function summariseProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const label = (n) => {
    const f = n.callFrame;
    return `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
  };
  const selfUs = new Map();
  const totalUs = new Map();
  const add = (m, k, v) => m.set(k, (m.get(k) || 0) + v);
  const deltas = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; ++i) {
    const us = deltas[i + 1] ?? 0;
    let node = byId.get(profile.samples[i]);
    add(selfUs, label(node), us);
    const seen = new Set();
    for (; node; node = byId.get(parent.get(node.id))) {
      const l = label(node);
      if (!seen.has(l)) add(totalUs, l, us);
      seen.add(l);
    }
  }
  const ms = (us) => (us / 1000).toFixed(1).padStart(8);
  console.log('own time                                               ms');
  for (const [name, us] of [...selfUs.entries()].sort((a, b) => b[1] - a[1]).slice(0, top))
    console.log(`${name.slice(0, 52).padEnd(52)} ${ms(us)}`);
  console.log('\nwith what it calls                                     ms');
  for (const [name, us] of [...totalUs.entries()].sort((a, b) => b[1] - a[1]).slice(0, top))
    console.log(`${name.slice(0, 52).padEnd(52)} ${ms(us)}`);
}
