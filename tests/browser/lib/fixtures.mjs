// Servers over a database that holds the shipped seed plus the test data of
// tests/fixtures (ov_fixtures): a second company "SEGUNDA EMPRESA" (2), a
// non-master user who may enter both companies (row 90 in company 1, and a
// row 91 of his own in company 2) and their scrambled permission strings.
// Later screens' tests start their servers here too.
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { configName, freePort, root, startServer } from './harness.mjs';

const buildDir = process.env.BUILD_DIR ?? join(root, 'build');
const fixtureTool = join(buildDir, 'tests', 'fixtures', 'ov_fixtures');

export const SEEDED_COMPANY = { code: 1, name: 'EMPRESA EXEMPLO LTDA' };
export const SECOND_COMPANY = { code: 2, name: 'SEGUNDA EMPRESA' };
export const ADMIN = { email: 'admin@example.com', password: 'admin', code: 1 };
export const FIXTURE_USER = { email: 'teste.ana@example.com', password: 'segredo', code: 90, branchCode: 91 };
// A user of the second company alone, who may not delete clients or users.
export const BRANCH_USER = { email: 'lia.filial@example.com', password: 'segredo', code: 93 };

// The database kinds a test server can run on: the configuration's database
// section, and the schema folder to load first (none: the server's own).
export const DATABASE_KINDS = {
  // The default installation: the embedded database the server makes.
  firebird: {
    section: () => '',
    schema: null,
    // -bail: a statement that fails fails the set-up.
    run: (home, sql) => execFileSync('isql-fb', ['-q', '-bail', '-user', 'SYSDBA', join(home, 'files', 'database', 'ov_db.fdb')],
      { input: `${sql}\ncommit;\n`, stdio: ['pipe', 'ignore', 'pipe'], timeout: 60_000 }),
  },
  sqlite: {
    section: (home) => `[DataBase]\r\ndbms=SQLITE\r\ndbname=${join(home, 'fixtures.sqlite')}\r\n`,
    schema: join(root, 'db', 'sqlite'),
    run: (home, sql) => execFileSync('sqlite3', ['-bail', join(home, 'fixtures.sqlite')],
      { input: sql, stdio: ['pipe', 'ignore', 'pipe'], timeout: 60_000 }),
  },
};

// The product's server built with the record screens the product does not
// have yet (tests/screens: the clients screen).
const testScreensServer = join(buildDir, 'tests', 'screens', 'ov_test_screens_server');

// Making the fixture database takes seconds (the embedded Firebird one most),
// and every test file starts servers on it: it is made once per build of the
// fixture tool (which holds the seed) and schema, in a home folder of its own
// below the build folder, and each server's home gets a copy.
const templatesFolder = join(buildDir, 'tests', 'fixtures', 'templates');

function fixtureTemplate(kind) {
  const { section, schema } = DATABASE_KINDS[kind];
  const sources = [fixtureTool, ...(schema ? readdirSync(schema).map((f) => join(schema, f)) : [])];
  const stamp = Math.max(...sources.map((f) => statSync(f).mtimeMs)).toFixed(0);
  const template = join(templatesFolder, `${kind}-${stamp}`);
  if (existsSync(template)) return template;
  // Made aside and renamed into place, so that a test file never copies a
  // half-made one; when two files make it at once, the first rename wins.
  const making = `${template}.${process.pid}.making`;
  rmSync(making, { recursive: true, force: true });
  mkdirSync(join(making, 'files'), { recursive: true });
  writeFileSync(join(making, 'files', configName), section(making));
  execFileSync(fixtureTool, schema ? [making, schema] : [making], { stdio: ['ignore', 'ignore', 'pipe'], timeout: 60_000 });
  rmSync(join(making, 'files', configName));
  try {
    renameSync(making, template);
  } catch (e) {
    rmSync(making, { recursive: true, force: true });
    if (!existsSync(template)) throw e;
  }
  for (const old of readdirSync(templatesFolder))
    if (old.startsWith(`${kind}-`) && !old.endsWith('.making') && old !== `${kind}-${stamp}`)
      rmSync(join(templatesFolder, old), { recursive: true, force: true });
  return template;
}

// Puts the fixture database of `kind` into the server home `home`, before its
// server starts.
export function copyFixtures(kind, home) {
  cpSync(fixtureTemplate(kind), home, { recursive: true });
}

// Starts the product's server on `kind` with the fixtures in its database.
// `language` goes to the configuration; `sections` adds sections of its own
// (the mail account, say); `testScreens` starts the build with the test
// record screens; `sql` (statements ending in ";") runs on the database
// before the server starts (the embedded engine lets one process at a time
// open its file). `binary` and `env` go to startServer. The configuration's
// first text is `server.baseConfig`.
export async function startServerWithFixtures(kind,
  { language = 'pt_BR', sections = '', testScreens = false, sql = '', binary = undefined, env = {} } = {}) {
  const { section, run } = DATABASE_KINDS[kind];
  const port = await freePort();
  let baseConfig = '';
  const server = await startServer({
    binary: testScreens ? testScreensServer : binary,
    env,
    config: (home) => (baseConfig =
      `[App]\r\napp_port=${port}\r\nsession_log=1\r\nlanguage=${language}\r\n` + section(home) + sections),
    prepare: (home) => {
      copyFixtures(kind, home);
      if (sql) run(home, sql);
    },
  });
  server.databaseFile = kind === 'sqlite' ? join(server.home, 'fixtures.sqlite') : null;
  server.baseConfig = baseConfig;
  return server;
}
