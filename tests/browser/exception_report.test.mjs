// A handler that fails unexpectedly: the user sees the exception report in
// the error message form, with the support text under a rule, every fact
// shown as text (the core test application's fault form,
// tests/coreapp/FaultForm.cpp).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const FORM = 'frmCoreFault';
const MESSAGE = `<b id="injected">bold</b> & "quoted" 'single'`;
const SUPPORT = `<i id="support">Help</i> & "Co"`;

let app;
let browser;

before(async () => {
  app = await startApp('tests/coreapp/ov_core_test_app', { env: { OV_TEST_MAIN: 'TfrmCoreFault' } });
  writeFileSync(app.configFile, `[App]\r\nlanguage=en_US\r\nsupport_name=${SUPPORT}\r\n`);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a failing handler shows the report, a rule and the support text, all escaped', async () => {
  const page = await browser.newPage();
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].btnFail, FORM);
  const id = (name) => page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [FORM, name]);
  await page.fill((await id('edMessage')) + '-inputEl', MESSAGE);
  await clickAsPerson(page, await id('btnFail'));
  await page.waitForFunction(() => window.frmMessage && window.frmMessage.config.shown &&
    /Msg:/.test(window.frmMessage.memoMensagem.el.textContent));

  const shown = await page.evaluate(() => {
    const memo = window.frmMessage.memoMensagem.el;
    return {
      text: memo.textContent,
      injected: !!memo.querySelector('#injected, #support'),
      strong: [...memo.querySelectorAll('strong')].map((s) => s.textContent),
      rule: !!memo.querySelector('hr'),
    };
  });
  assert.equal(shown.injected, false, 'no markup of the message or the support name is drawn');
  assert.deepEqual(shown.strong, ['Class:', 'Msg:', 'SysUser:', 'Ip:', 'Obj:', 'Form:']);
  assert.ok(shown.text.includes(`Msg: ${MESSAGE}`), shown.text);
  assert.ok(shown.text.includes(`Obj: btnFail (TUniButton)`), shown.text);
  assert.ok(shown.text.includes(`Form: ${FORM}`), shown.text);
  assert.ok(shown.rule, 'a rule parts the report from the support text');
  assert.ok(shown.text.endsWith(`Please contact ${SUPPORT}`), shown.text);
  await page.close();
});
