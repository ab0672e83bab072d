// A reporter for node's test runner that writes how long each test file
// took, one a line: the seconds, a tab, and the file. scripts/test.sh prints
// them, longest first, so a run that grew slower shows which files grew.
// A file's time is its own process's, from start to end, written as the file
// ends (the runner's forced exit may cut what a reporter holds back); a
// runner that does not report files as a whole gets the sum of the file's
// top-level tests, written at the end.
export default async function* fileTimes(source) {
  const summed = new Map();
  const whole = new Set();
  for await (const { type, data } of source) {
    if (type !== 'test:complete' && type !== 'test:pass' && type !== 'test:fail') continue;
    const ms = data.details?.duration_ms;
    if (!data.file || data.nesting !== 0 || typeof ms !== 'number') continue;
    if (data.name === data.file) {
      whole.add(data.file);
      yield `${(ms / 1000).toFixed(1)}\t${data.file}\n`;
    } else if (type !== 'test:complete') {
      summed.set(data.file, (summed.get(data.file) ?? 0) + ms);
    }
  }
  for (const [file, ms] of summed) if (!whole.has(file)) yield `${(ms / 1000).toFixed(1)}\t${file}\n`;
}
