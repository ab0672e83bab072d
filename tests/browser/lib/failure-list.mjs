// A reporter for node's test runner that lists the tests that failed, one a
// line: the file, a tab, and the test's name after the names of the suites
// it is in ("suite > test"). A suite or a file that failed only because a
// test in it did is not listed; a file that failed outside its tests is, by
// its own name. scripts/test.sh runs such files again to tell a flaky test
// from a broken one.
export default async function* failureList(source) {
  // Per file, the names of the tests started at each depth.
  const started = new Map();
  for await (const { type, data } of source) {
    const file = data.file ?? '';
    if (type === 'test:start') {
      const names = started.get(file) ?? [];
      names.length = data.nesting;
      names.push(data.name);
      started.set(file, names);
    } else if (type === 'test:fail' && data.details?.error?.failureType !== 'subtestsFailed') {
      const suites = (started.get(file) ?? []).slice(0, data.nesting);
      yield `${file}\t${[...suites, data.name].join(' > ')}\n`;
    }
  }
}
