// The runner of the browser test files (lib/run-files.mjs), on tiny files of
// its own: the order files start in, and what it reports of them.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test } from './lib/timed-test.mjs';
import { root } from './lib/harness.mjs';

test('files start longest first, unknown ones before all; failures and times are written', async (t) => {
  const folder = mkdtempSync(join(tmpdir(), 'ov-run-files-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const started = join(folder, 'started.txt');
  const file = (name, body = '') => {
    const path = join(folder, `${name}.test.mjs`);
    writeFileSync(path, `import { test } from 'node:test';
      import { appendFileSync } from 'node:fs';
      appendFileSync(${JSON.stringify(started)}, '${name}\\n');
      test('${name}', () => { ${body} });\n`);
    return path;
  };
  const files = [file('short'), file('long', "throw new Error('wrong');"), file('new'), file('middle')];
  writeFileSync(join(folder, 'seconds.txt'), '# a comment\n1.5\tshort.test.mjs\n300\tlong.test.mjs\n20\tmiddle.test.mjs\n');

  const run = promisify(execFile)(process.execPath, [join(root, 'tests/browser/lib/run-files.mjs'),
    '--concurrency', '1', '--timeout', '60000', '--order', join(folder, 'seconds.txt'),
    '--failures', join(folder, 'failures.txt'), '--times', join(folder, 'times.txt'), ...files],
  // (A runner started from inside a test file runs nothing unless told it is not one.)
  { env: { ...process.env, NODE_TEST_CONTEXT: undefined } });
  await assert.rejects(run, (error) => error.code === 1 && /✖ long/.test(error.stdout));

  assert.deepEqual(readFileSync(started, 'utf8').trim().split('\n'), ['new', 'long', 'middle', 'short']);
  assert.equal(readFileSync(join(folder, 'failures.txt'), 'utf8'), `${files[1]}\tlong\n`);
  const timed = readFileSync(join(folder, 'times.txt'), 'utf8').trim().split('\n').map((line) => line.split('\t')[1]);
  assert.deepEqual(timed.sort(), [...files].sort());
});
