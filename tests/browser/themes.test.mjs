// Themes and session texts seen from browsers: the core test application
// (tests/coreapp) shows TfrmCoreThemes first. Each session takes the language
// of the configuration file as it stood when the session began, so two
// sessions opened one after the other can speak two languages side by side;
// the style sheet is the server's and comes from the active theme.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, startApp } from './lib/harness.mjs';

const APP = 'tests/coreapp/ov_core_test_app';

let app;
let browsers;
let first;
let second;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmCoreThemes' } });
  browsers = await launchBrowserContexts();
  first = await browsers.newContext();
  second = await browsers.newContext();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

const text = (page, name) => page.evaluate((n) => window.frmCoreThemes[n].el.textContent, name);

// A new session in the context; resolves once its form is drawn.
async function openSession(context) {
  const page = await context.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.frmCoreThemes && window.frmCoreThemes.labTexts &&
    window.frmCoreThemes.labTexts.el.textContent !== '');
  return page;
}

const picker = (page) => page.evaluate(() => {
  const input = window.frmCoreThemes.dtpDate.inputEl;
  return { text: input.value, format: input.placeholder };
});

test('sessions in en_US and pt_BR show dates and texts in their own language', async () => {
  writeFileSync(app.configFile, '[App]\r\nlanguage=en_US\r\n');
  const english = await openSession(first);
  writeFileSync(app.configFile, '[App]\r\nlanguage=pt_BR\r\n');
  const brazilian = await openSession(second);
  const cases = [
    [english, 'en_US|3|MM/dd/yyyy|MM/dd/yyyy|,0.00##|mm.dd.yyyy', 'Y|Yes|Users|March|Welcome ',
      { text: '03/05/2024', format: 'MM/dd/yyyy' }],
    [brazilian, 'pt_BR|1|dd/MM/yyyy|dd/MM/yyyy|.0,0##|dd.mm.yyyy', 'S|Sim|Usuários|Março|Bem Vindo ',
      { text: '05/03/2024', format: 'dd/MM/yyyy' }],
  ];
  // The English session keeps its formats after the Brazilian one began.
  for (const [page, language, texts, date] of cases) {
    assert.equal(await text(page, 'labLanguage'), language);
    assert.equal(await text(page, 'labTexts'), texts);
    assert.deepEqual(await picker(page), date);
  }
  await english.close();
  await brazilian.close();
});

test('the page carries the style sheet built from the active theme', async () => {
  writeFileSync(join(app.filesFolder, 'themes', 'theme_active.ini'),
    '[Colors]\r\nbutton_color_crud=$000000CC\r\nedit_color=$00E0F0FF\r\nmenufont_color=clBogus\r\n');
  writeFileSync(app.configFile, '[App]\r\nlanguage=pt_BR\r\n[Layout]\r\nround_btn_factor=6\r\n' +
    '[Font]\r\napp_font=Roboto Slab\r\n');
  const page = await openSession(first);
  const seen = await page.evaluate(() => {
    const form = window.frmCoreThemes;
    const button = getComputedStyle(form.btnSave.el);
    const styles = [...document.head.querySelectorAll('style')].map((s) => s.textContent).join('\n');
    const fonts = [...document.head.querySelectorAll('link[rel=stylesheet]')].map((l) => l.href)
      .filter((href) => href.includes('fonts.googleapis.com'));
    return {
      button: button.backgroundColor,
      radius: button.borderTopLeftRadius,
      edit: getComputedStyle(form.edName.inputEl).backgroundColor,
      crudRule: styles.includes('.ButtonThemeCrud') && styles.includes('#CC0000'),
      tokensLeft: /\[\[[A-Z_-]+\]\]/.test(styles.replaceAll('[[TOKEN]]', '')),
      fonts,
    };
  });
  assert.equal(seen.button, 'rgb(204, 0, 0)');
  assert.equal(seen.radius, '6px');
  assert.equal(seen.edit, 'rgb(255, 240, 224)');
  assert.ok(seen.crudRule);
  assert.ok(!seen.tokensLeft);
  assert.equal(seen.fonts.length, 1);
  assert.match(seen.fonts[0], /css2\?family=Roboto\+Slab:ital,wght@0,300;.*&display=swap$/);
  // The unknown colour fell back to the default and was logged.
  assert.match(app.log(), /menufont_color = "clBogus" is no colour/);
  await page.close();
});
