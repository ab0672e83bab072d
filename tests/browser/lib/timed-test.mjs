// node:test with a time limit on every test and hook. Node's --test-timeout
// limits a whole file, so one hung server or page would otherwise hold the
// run until that outer limit; here it fails its own test in seconds.
import * as nodeTest from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { killLeftoverProcesses } from './harness.mjs';

export const TEST_TIMEOUT_MS = 90_000;
export const HOOK_TIMEOUT_MS = 90_000;
// How long the file may take to wind down after its last test before the
// processes the harness started are killed so that it can end.
const WIND_DOWN_MS = 15_000;

// Node's test runner names the file and line a test was made at by the
// code that called it: a test is made from a small function compiled as if
// it stood at the test file's line that asked for it (the innermost
// *.test.mjs on the stack), so reports and the list of failed tests name
// that file, not this one.
const makers = new Map();
function makerAtCaller() {
  const prepare = Error.prepareStackTrace;
  Error.prepareStackTrace = (_, sites) => sites;
  const sites = new Error().stack.slice(2);
  Error.prepareStackTrace = prepare;
  const site = sites.find((s) => s.getFileName()?.endsWith('.test.mjs')) ?? sites[0];
  const name = site.getFileName();
  const file = name.startsWith('file:') ? fileURLToPath(name) : name;
  const line = site.getLineNumber();
  const key = `${file}:${line}`;
  if (!makers.has(key)) {
    makers.set(key, vm.runInThisContext(`${'\n'.repeat(Math.max(line - 2, 0))}(run, args) =>\n  run(...args)`,
      { filename: file }));
  }
  return makers.get(key);
}

// test(name?, options?, fn?) with the options' timeout defaulting to ours.
function withTimeout(run, timeout) {
  return (...args) => {
    const fnIndex = args.findIndex((a) => typeof a === 'function');
    const optIndex = args.findIndex((a) => a !== null && typeof a === 'object');
    if (optIndex >= 0) args[optIndex] = { timeout, ...args[optIndex] };
    else args.splice(fnIndex >= 0 ? fnIndex : args.length, 0, { timeout });
    return makerAtCaller()(run, args);
  };
}

// Hooks take (fn, options).
function hookWithTimeout(register, timeout) {
  return (fn, options = {}) => register(fn, { timeout, ...options });
}

export const test = withTimeout(nodeTest.test, TEST_TIMEOUT_MS);
export const it = test;
export const describe = nodeTest.describe;
export const before = hookWithTimeout(nodeTest.before, HOOK_TIMEOUT_MS);
export const after = hookWithTimeout(nodeTest.after, HOOK_TIMEOUT_MS);
export const beforeEach = hookWithTimeout(nodeTest.beforeEach, HOOK_TIMEOUT_MS);
export const afterEach = hookWithTimeout(nodeTest.afterEach, HOOK_TIMEOUT_MS);

// A test that timed out may still wait on a server that hangs; its pipes
// keep the file running. The timer does not keep the file alive itself.
nodeTest.after(() => {
  setTimeout(killLeftoverProcesses, WIND_DOWN_MS).unref();
});
