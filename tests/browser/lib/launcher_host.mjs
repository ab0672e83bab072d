// The core test application's stand-in main screen (TfrmLauncherHost) over a
// SQLite database holding the product's schema and seed, as the launcher and
// record-screen tests and benchmarks use it.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { root, startApp } from './harness.mjs';

export const md5 = (text) => createHash('md5').update(text, 'latin1').digest('hex').toUpperCase();

// Starts the host; `database` is the file name in the server's home, `config`
// the configuration lines after the database section, `sql` statements run
// after the seed (a benchmark's extra rows).
export async function startLauncherHost(database, { config = '', sql: more = '' } = {}) {
  const app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmLauncherHost' } });
  const sql = readFileSync(join(root, 'db', 'sqlite', 'schema.sql'), 'utf8') +
    readFileSync(join(root, 'db', 'sqlite', 'seed.sql'), 'utf8') + more;
  execFileSync('sqlite3', [join(app.home, database)], { input: sql });
  writeFileSync(app.configFile,
    `[App]\r\nlanguage=pt_BR\r\n[DataBase]\r\ndbms=SQLITE\r\ndbname=${database}\r\n${config}`);
  return app;
}
