// Runs browser test files through node's test runner, the longest first.
//
// Node's own command line starts its files in the order of their names, so a
// long file whose name sorts late started near the end and ran on alone
// while the other jobs had nothing left to do. Here the files start in the
// order of their times in a file-times list (one line a file: seconds, a
// tab, the file's name below tests/browser), longest first; files the list
// does not name start before all others, since a new file may be a long one.
//
//   node run-files.mjs --concurrency N --timeout MS --failures FILE
//        --times FILE [--order FILE-TIMES-LIST] TEST-FILE...
//
// The runner's readable report goes to the output, the failed tests to
// --failures (failure-list.mjs) and each file's time to --times
// (file-times.mjs). Exits 1 when a test failed, as `node --test` does.
import { createWriteStream, existsSync, readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { PassThrough } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { parseArgs } from 'node:util';
import failureList from './failure-list.mjs';
import fileTimes from './file-times.mjs';

const { values: options, positionals: files } = parseArgs({
  allowPositionals: true,
  options: {
    concurrency: { type: 'string' },
    timeout: { type: 'string' },
    failures: { type: 'string' },
    times: { type: 'string' },
    order: { type: 'string' },
  },
});

// Seconds a file took, by its name, from a file-times list.
function secondsByName(listFile) {
  const seconds = new Map();
  if (!listFile || !existsSync(listFile)) return seconds;
  for (const line of readFileSync(listFile, 'utf8').split('\n')) {
    const [time, name] = line.split('\t');
    if (name && Number.isFinite(Number(time))) seconds.set(basename(name.trim()), Number(time));
  }
  return seconds;
}

const seconds = secondsByName(options.order);
const expected = (file) => seconds.get(basename(file)) ?? Infinity;
const ordered = [...files].sort((a, b) => expected(b) - expected(a) || a.localeCompare(b));

const stream = run({
  files: ordered,
  concurrency: Number(options.concurrency ?? 1),
  timeout: options.timeout ? Number(options.timeout) : undefined,
  forceExit: true,
});
stream.on('test:fail', () => {
  process.exitCode = 1;
});

// One stream of events, three reporters: each reads every event from a
// pass-through of its own, fed from the runner's stream.
const reporters = [[spec(), process.stdout]];
if (options.failures) reporters.push([failureList, createWriteStream(options.failures)]);
if (options.times) reporters.push([fileTimes, createWriteStream(options.times)]);
const inputs = reporters.map(() => new PassThrough({ objectMode: true }));
const reported = reporters.map(([reporter, destination], i) =>
  pipeline(inputs[i], reporter, destination, { end: destination !== process.stdout }));
stream.on('data', (event) => inputs.forEach((input) => input.write(event)));
stream.on('end', () => inputs.forEach((input) => input.end()));
await Promise.all(reported);
