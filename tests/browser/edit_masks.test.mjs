// The edit decoration's masks seen from a browser: the core test
// application's form TfrmEditMasks (tests/coreapp) has one data-aware edit
// per mask kind of the "mask:" directive, bound to a memory table. A person
// clicks into each edit and types, the edit shows the masked text, Tab
// leaves it, and "Post" stores the record: the stored value is read back.
// Dates are typed in the order of the session's language (Portuguese and
// English sessions, chosen by the browser's language).
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { closeAlert } from './lib/main_screen.mjs';

const WAIT_MS = 20_000;
let app;
let browsers;

before(async () => {
  app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmEditMasks' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

// Edit, keys typed, the text the edit shows, the stored value's key and value.
const MASKS = {
  pt_BR: [
    ['edData', '14122026', '14/12/2026', 'data', '2026-12-14'],
    ['edPlainDate', '14122026', '14/12/2026', 'plaindate', '14/12/2026'],
    ['edValor', '1234,56', '1234,56', 'valor', '1234.56'],
  ],
  en_US: [
    ['edData', '12142026', '12/14/2026', 'data', '2026-12-14'],
    ['edPlainDate', '12142026', '12/14/2026', 'plaindate', '12/14/2026'],
    ['edValor', '1234.56', '1234.56', 'valor', '1234.56'],
  ],
  // Either language.
  both: [
    ['edCep', '01310100', '01.310-100', 'cep', '01.310-100'],
    ['edPhoneddd', '11987654321', '(11)98765-4321', 'phoneddd', '(11)98765-4321'],
    ['edPhone', '987654321', '98765-4321', 'phone', '98765-4321'],
    ['edCpf', '12345678909', '123.456.789-09', 'cpf', '123.456.789-09'],
    ['edCnpj', '11222333000181', '11.222.333/0001-81', 'cnpj', '11.222.333/0001-81'],
    ['edCarplate', 'ABC1D23', 'ABC-1D23', 'carplate', 'ABC-1D23'],
    ['edCustom', 'XY123', 'XY-123', 'custom', 'XY-123'],
  ],
};

const DESKTOP = { viewport: { width: 1366, height: 768 } };
const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

async function openForm(t, locale, device = DESKTOP) {
  const context = await browsers.newContext({ locale, ...device });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(String(err)));
  page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') &&
    errors.push(m.text()));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.MainForm?.btnPost?.el, null, { timeout: WAIT_MS });
  return page;
}

const inputOf = async (page, name) =>
  '#' + await page.evaluate((n) => window.MainForm[n].config.jsName, name) + '_id-inputEl';

// Posts the record; the stored values once the answer is in.
async function post(page) {
  const before = await page.evaluate(() => window.MainForm.labPosts.el.textContent);
  await clickAsPerson(page, '#' + await page.evaluate(() => window.MainForm.btnPost.config.jsName) + '_id');
  await page.waitForFunction((b) => window.MainForm.labPosts.el.textContent !== b, before, { timeout: WAIT_MS });
  return JSON.parse(await page.evaluate(() => window.MainForm.labStored.el.textContent));
}

// A person clicks (taps) each edit, types and leaves it by Tab, waiting for
// nothing. On a busy page the keys come before the timers: the mask's own
// placing of the caret for the click is held (the page's clock stands still
// from the click to the Tab), after the Tab's entering of the next edit has
// shown its empty mask; every key still lands in order.
const PACES = [
  ['at a person\'s pace', false, DESKTOP],
  ['on a busy page', true, DESKTOP],
  ['tapped on a busy phone', true, PHONE],
];
for (const [language, locale] of [['pt_BR', 'pt-BR'], ['en_US', 'en-US']]) {
  for (const [pace, busy, device] of PACES) {
    test(`${language}: each mask kind shapes what is typed ${pace} and the record stores it`, async (t) => {
      const page = await openForm(t, locale, device);
      if (busy) await page.clock.install();
      const cases = [...MASKS[language], ...MASKS.both];
      for (const [edit, keys, shown] of cases) {
        const input = await inputOf(page, edit);
        if (busy) await page.clock.pauseAt(Date.now() + 1000);
        await clickAsPerson(page, input, { how: device === PHONE ? 'tap' : 'click' });
        await page.keyboard.type(keys);
        assert.equal(await page.inputValue(input), shown, `${edit} while typed`);
        if (busy) await page.clock.resume();
        await page.keyboard.press('Tab');
      }
      const stored = await post(page);
      for (const [edit, , shown, key, value] of cases) {
        assert.equal(stored[key], value, `${edit} stored`);
        assert.equal(await page.inputValue(await inputOf(page, edit)), shown, `${edit} after the post`);
      }
    });
  }
}

test('en_US: a number in the other writing is refused and the stored value stays', async (t) => {
  const page = await openForm(t, 'en-US');
  const input = await inputOf(page, 'edValor');
  await clickAsPerson(page, input);
  await page.keyboard.type('2.5');
  await page.keyboard.press('Tab');
  assert.equal((await post(page)).valor, '2.5');
  await clickAsPerson(page, input, { clickCount: 3 });
  await page.keyboard.type('1,5');
  await page.keyboard.press('Tab');
  // Refused, with the post it went with: a message says so (its words are
  // checked on the product's screens: this form's session loads no texts),
  // the typing stays, marked, for correction, and the record is not posted
  // past it.
  const posts = Number(await page.evaluate(() => window.MainForm.labPosts.el.textContent));
  await clickAsPerson(page, '#' + await page.evaluate(() => window.MainForm.btnPost.config.jsName) + '_id');
  await page.locator('.swal2-popup').waitFor({ timeout: WAIT_MS });
  await closeAlert(page);
  // The alert's answer gives the focus back a moment after it is in: the
  // field is typed into once it has, as a person does.
  await page.waitForFunction(() => document.activeElement && document.activeElement !== document.body, null,
    { timeout: WAIT_MS });
  assert.ok(await page.evaluate(() => window.MainForm.edValor.el.classList.contains('ov-invalid')));
  assert.equal(await page.inputValue(input), '1,5');
  await clickAsPerson(page, input, { clickCount: 3 });
  await page.keyboard.type('3.5');
  await page.keyboard.press('Tab');
  assert.equal((await post(page)).valor, '3.5');
  assert.equal(Number(await page.evaluate(() => window.MainForm.labPosts.el.textContent)), posts + 1,
    'the refused post stored nothing');
  assert.ok(!(await page.evaluate(() => window.MainForm.edValor.el.classList.contains('ov-invalid'))));
});
