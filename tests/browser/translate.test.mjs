// Form translation seen from browsers: the core test application shows
// TfrmCoreTranslate first, which translates itself into the session language
// from translate/<code>/frmcoretranslate.ini when it is made.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowserContexts, startApp } from './lib/harness.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const TIMEOUT = { timeout: 90000 };

let app;
let browsers;

const FILE = [
  '[caption]',
  'TfrmCoreTranslate.labTitle=Screen title',
  'TfrmCoreTranslate.labPlain=Not marked',
  'TfrmCoreTranslate.btnOk=Confirm',
  '[emptytext]',
  'TfrmCoreTranslate.edEmail=Your e-mail',
  'TfrmCoreTranslate.edName=Type the name',
  '[text]',
  'TfrmCoreTranslate.edEmail=replaced@example',
  'TfrmCoreTranslate.edName=Name',
  '[items]',
  'TfrmCoreTranslate.cbKind.[0]=One',
  'TfrmCoreTranslate.cbKind.[1]=Two',
  '[grid-header]',
  'TfrmCoreTranslate.grdList=Clients',
  '',
].join('\r\n');

const DESIGN = {
  labTitle: 'Título da tela', labPlain: 'Sem marca', btnOk: 'Confirmar',
  edEmail: ['usuario@exemplo', 'Seu e-mail'], edName: ['Nome', 'Digite o nome'], cbKind: ['Um', 'Dois'],
  grdList: 'Clientes',
};
const ENGLISH = {
  labTitle: 'Screen title', labPlain: 'Sem marca', btnOk: 'Confirmar',
  edEmail: ['usuario@exemplo', 'Your e-mail'], edName: ['Name', 'Type the name'], cbKind: ['One', 'Two'],
  grdList: 'Clients',
};

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmCoreTranslate' } });
  browsers = await launchBrowserContexts();
  mkdirSync(join(app.filesFolder, 'translate', 'en_US'), { recursive: true });
  writeFileSync(join(app.filesFolder, 'translate', 'en_US', 'frmcoretranslate.ini'), FILE);
}, TIMEOUT);

after(async () => {
  await browsers?.close();
  await app?.stop();
}, TIMEOUT);

// What a new session in a context with these options shows.
async function shown(contextOptions = {}) {
  const context = await browsers.newContext(contextOptions);
  try {
    const page = await context.newPage();
    await page.goto(app.url + '/');
    await page.waitForFunction(() => window.frmCoreTranslate && window.frmCoreTranslate.cbKind);
    return await page.evaluate(() => {
      const f = window.frmCoreTranslate;
      const input = (n) => [f[n].inputEl.value, f[n].inputEl.placeholder];
      return {
        labTitle: f.labTitle.el.textContent, labPlain: f.labPlain.el.textContent,
        btnOk: f.btnOk.el.textContent.trim(),
        edEmail: input('edEmail'), edName: input('edName'),
        cbKind: [...f.cbKind.inputEl.options].filter((o) => o.value !== '' || o.textContent !== '')
          .map((o) => o.textContent).filter((t) => t !== ''),
        grdList: f.grdList.el.querySelector('.ov-dbgrid-title').textContent,
      };
    });
  } finally {
    await context.close();
  }
}

test('en_US shows the file\'s texts on marked components, pt_BR the design ones', TIMEOUT, async () => {
  writeFileSync(app.configFile, '[App]\r\nlanguage=en_US\r\n');
  assert.deepEqual(await shown(), ENGLISH);
  writeFileSync(app.configFile, '[App]\r\nlanguage=pt_BR\r\n');
  assert.deepEqual(await shown(), DESIGN);
});

test('a browser language that is no language code reads no file, not even one outside translate/', TIMEOUT, async () => {
  // "[Auto]" takes the browser's language; "../../x" would lead from
  // translate/ to the home folder.
  const trap = join(app.home, 'x');
  mkdirSync(trap, { recursive: true });
  writeFileSync(join(trap, 'frmcoretranslate.ini'), FILE);
  writeFileSync(join(app.filesFolder, 'frmcoretranslate.ini'), FILE);
  writeFileSync(app.configFile, '[App]\r\nlanguage=[Auto]\r\n');
  assert.deepEqual(await shown({ extraHTTPHeaders: { 'Accept-Language': '../../x' } }), DESIGN);
  assert.deepEqual(await shown({ extraHTTPHeaders: { 'Accept-Language': 'en-US' } }), ENGLISH);
});
