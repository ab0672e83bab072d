// The interface helpers of the service data module, seen from browsers: the
// core test application shows its interface-helpers form (tests/coreapp) as
// the session's main screen. Each session takes its language from the
// configuration file, the server's setting and the browser; buttons run the
// helpers, and the page shows what they did: CSS classes, focus, a new
// window, an enabled button, and the postal-code look-up answering the main
// screen's HTML frame (the public service is played by a route of the
// browser, named in the configuration file).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const CEP_SERVICE = 'http://cep.test';

let app;
let browsers;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmInterfaceHelpers' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

const writeConfig = (text) => writeFileSync(app.configFile, text.replaceAll('\n', '\r\n'));
const text = (page, name) => page.evaluate((n) => window.MainForm[n].el.textContent, name);
const elementId = (page, name) => page.evaluate((n) => window.MainForm[n].config.jsName + '_id', name);

// A new session in the context; resolves once its form is drawn.
async function openSession(context) {
  const page = await context.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.MainForm && window.MainForm.labLanguage &&
    window.MainForm.labLanguage.el.textContent !== '');
  return page;
}

async function click(page, name) {
  await clickAsPerson(page, '#' + await elementId(page, name));
}

async function classesOf(page, name) {
  const id = await elementId(page, name);
  return page.evaluate((i) => [...document.getElementById(i).classList], id);
}

// A round trip to the server: afterwards every answer before it has been applied.
async function ping(page) {
  const before = await text(page, 'labPing');
  await click(page, 'btnPing');
  await page.waitForFunction((b) => window.MainForm.labPing.el.textContent !== b, before);
}

test('each session speaks the language of the configuration, the server setting or its browser', async () => {
  const cases = [
    // [configuration file, browser language, label, page direction]
    ['[App]\n', 'en', 'en|3|ltr', 'ltr'],
    ['[App]\n', 'ar', 'ar|15|rtl', 'rtl'],
    ['[App]\nlanguage=ar\n', 'fr-FR', 'ar|15|rtl', 'rtl'],
    ['[App]\nlanguage=es_ES\n', 'ar', 'es_ES|5|ltr', 'ltr'],
    ['[App]\nlanguage=xx\n', 'it', 'it|8|ltr', 'ltr'],
    // The platform reports a browser's "pt-BR" as the code "pt_BR".
    ['[App]\nlanguage=[Auto]\n', 'pt-BR', 'pt_BR|1|ltr', 'ltr'],
  ];
  for (const [config, locale, label, direction] of cases) {
    writeConfig(config);
    const context = await browsers.newContext({ locale });
    try {
      const page = await openSession(context);
      assert.equal(await text(page, 'labLanguage'), label, `${config} / ${locale}`);
      // A page starts left to right; only a right-to-left session turns it.
      assert.equal(await page.evaluate(() => document.dir || 'ltr'), direction, `${config} / ${locale}`);
    } finally {
      await context.close();
    }
  }
});

test('CSS classes, focus, a new window and an enabled button act in the page', async () => {
  writeConfig('[App]\n');
  const context = await browsers.newContext();
  try {
    const page = await openSession(context);

    await click(page, 'btnAddCss');
    await page.waitForFunction(
      (n) => window.MainForm[n].el.classList.contains('ov-test-b'), 'labCss');
    assert.ok((await classesOf(page, 'labCss')).includes('ov-test-a'));
    await click(page, 'btnRemoveCss');
    await page.waitForFunction(
      (n) => !window.MainForm[n].el.classList.contains('ov-test-a'), 'labCss');
    assert.ok((await classesOf(page, 'labCss')).includes('ov-test-b'));

    // The focus comes a moment after the answer.
    const edit = await elementId(page, 'edFocus');
    await click(page, 'btnFocus');
    await page.waitForFunction((i) => document.getElementById(i).contains(document.activeElement), edit);

    // A quote in the link stays in the link.
    const link = `${app.url}/files/js/ov-runtime.js?q=it's`;
    await page.fill('#' + await elementId(page, 'edLink') + '-inputEl', link);
    const [popup] = await Promise.all([context.waitForEvent('page'), click(page, 'btnOpenLink')]);
    await popup.waitForURL((url) => url.href !== 'about:blank');
    assert.equal(decodeURIComponent(popup.url()), link);
    await popup.close();

    const target = await elementId(page, 'btnTarget');
    const state = () => page.evaluate((i) => {
      const el = document.getElementById(i);
      return { disabled: el.classList.contains('disabled'), off: el.classList.contains('ov-disabled') };
    }, target);
    assert.deepEqual(await state(), { disabled: true, off: true });
    await click(page, 'btnEnable');
    await page.waitForFunction((i) => !document.getElementById(i).classList.contains('ov-disabled'), target);
    assert.deepEqual(await state(), { disabled: false, off: false });
  } finally {
    await context.close();
  }
});

test('the postal-code look-up asks the service for the digits and answers the main screen', async () => {
  writeConfig(`[App]\n[Services]\npostal_code_service=${CEP_SERVICE}/\n`);
  const context = await browsers.newContext();
  const asked = [];
  await context.route(`${CEP_SERVICE}/**`, async (route) => {
    const url = new URL(route.request().url());
    asked.push(url.pathname);
    // A service that cannot be reached.
    if (url.pathname === '/ws/22222222/json/') return route.abort('connectionrefused');
    const answer = url.pathname === '/ws/01001000/json/'
      ? { cep: '01001-000', logradouro: 'Praça da Sé', bairro: 'Sé', localidade: 'São Paulo', uf: 'SP',
        ibge: '3550308', gia: '1004' }
      : { erro: true };
    // JSONP: the answer calls the callback the page named.
    const callback = url.searchParams.get('callback');
    await route.fulfill({ contentType: 'application/javascript', body: `${callback}(${JSON.stringify(answer)});` });
  });
  try {
    const page = await openSession(context);
    const cep = '#' + await elementId(page, 'edCep') + '-inputEl';
    const cases = [
      ['01.001-000', '/ws/01001000/json/',
        '_DadosCep rua=Praça da Sé bairro=Sé cidade=São Paulo uf=SP ibge=3550308 gia=1004 ' +
        'form=MainForm qry=qryAddress tipocep=_cob'],
      ['99999-999', '/ws/99999999/json/', '_DadosCepErro'],
      ['22222-222', '/ws/22222222/json/', '_DadosCepErro unreachable=1'],
    ];
    for (const [typed, path, answer] of cases) {
      await page.fill(cep, typed);
      await click(page, 'btnCep');
      await page.waitForFunction((a) => window.MainForm.labCep.el.textContent === a, answer);
      assert.equal(asked.at(-1), path);
    }

    // Without digits nothing is asked and no answer comes.
    const count = asked.length;
    await page.fill(cep, 'sem número');
    await click(page, 'btnCep');
    await ping(page);
    await ping(page);
    assert.equal(asked.length, count);
    assert.equal(await text(page, 'labCep'), '_DadosCepErro unreachable=1');
  } finally {
    await context.close();
  }
});
