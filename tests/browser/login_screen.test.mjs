// The log-in screen of the product's server, on the embedded Firebird
// database the server makes and on SQLite, both with the shared fixtures
// (lib/fixtures.mjs): log-in, wrong password, unknown e-mail and an account
// whose one session is busy, the companies panel, a tampered e-mail edit, the
// company rule, the end page of a session another log-in ended, and the
// language combo with its cookie.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { configName, launchBrowserContexts } from './lib/harness.mjs';
import { ADMIN, BRANCH_USER, FIXTURE_USER, SECOND_COMPANY, SEEDED_COMPANY, startServerWithFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, enteredCompany, logIn, loginScreenReady, openLoginPage, pickCompany, selector } from './lib/login-page.mjs';
import { closeAlert, enterMainScreen } from './lib/main_screen.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { walkFocus } from './lib/tab_walk.mjs';

let browser;
before(async () => {
  browser = await launchBrowserContexts();
});
after(async () => {
  await browser?.close();
});

const openLogin = (t, server, cookies = [], contextOptions = {}) =>
  openLoginPage(browser, t, server, cookies, contextOptions);

const DESKTOP = { viewport: { width: 1366, height: 768 } };
const PHONE = {
  viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
  userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
    '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1',
};

// The entries of the open list `listSelector` that a person could not reach
// where they are: a box past the viewport, or another element (the card
// round the combo, say) hit at the box's centre.
const entriesOutOfReach = (page, listSelector) => page.evaluate((selector) => {
  const { clientWidth, clientHeight } = document.documentElement;
  return [...document.querySelectorAll(selector)].filter((li) => {
    const box = li.getBoundingClientRect();
    if (box.width === 0 || box.left < 0 || box.top < 0 || box.right > clientWidth || box.bottom > clientHeight) {
      return true;
    }
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return !hit || !li.contains(hit);
  }).map((li) => li.textContent.trim());
}, listSelector);

async function alertText(page) {
  const popup = page.locator('.swal2-popup .swal2-html-container');
  await popup.waitFor({ state: 'visible', timeout: WAIT_MS });
  return (await popup.textContent()).trim();
}

// The log-in form's control that holds the focus, by name.
const focusedControl = (page) => page.evaluate(() => {
  const el = document.activeElement.closest('.ov-ctl');
  return el && Object.keys(window.frmLogin).find((n) => window.frmLogin[n]?.el === el);
});

async function companiesShown(page) {
  const names = page.locator(`${await selector(page, 'dbgCompanies')} tr.ov-dbgrid-row`);
  await names.first().waitFor({ state: 'visible', timeout: WAIT_MS });
  return (await names.allTextContents()).map((s) => s.trim());
}

for (const kind of ['firebird', 'sqlite']) {
  describe(`log-in screen on ${kind}`, () => {
    let server;
    // The one session an account may hold here, once a case has made it:
    // the branch user's, waiting in the settings' password box.
    let heldAccount;
    const holderClosers = [];
    before(async () => {
      // The loopback client names its address, so that a case may have one
      // of its own.
      server = await startServerWithFixtures(kind,
        { sections: '[Server]\r\ntrusted_proxies=127.0.0.1\r\nmax_sessions_per_account=1\r\n' });
    });
    after(async () => {
      for (const close of holderClosers) await close();
      await server?.stop();
      server?.cleanup();
    });
    const holdAccount = async () => {
      const page = await enterMainScreen(browser, { after: (close) => holderClosers.push(close) }, server,
        { user: BRANCH_USER, company: SECOND_COMPANY, contextOptions: DESKTOP });
      await clickAsPerson(page, await page.evaluate(() => '#' + window.MainForm.btnCfg.config.jsName + '_id'));
      await page.waitForFunction(() => window.frmInputBox?.ed1 && window.frmInputBox.el.offsetParent !== null,
        null, { timeout: WAIT_MS });
    };

    test('the seeded master reaches the main form in the seeded company', async (t) => {
      const page = await openLogin(t, server);
      await logIn(page, ADMIN.email, ADMIN.password);
      // A master may enter every company.
      assert.deepEqual(await companiesShown(page), [SEEDED_COMPANY.name, SECOND_COMPANY.name]);
      const mark = server.logText().length;
      await pickCompany(page, SEEDED_COMPANY.name);
      assert.deepEqual(await enteredCompany(server, mark), { user: ADMIN.code, company: SEEDED_COMPANY.code });
      // The main screen opens; Exit gives a new session's log-in screen.
      await page.waitForFunction(() => window.MainForm?.labbtnExit, null, { timeout: WAIT_MS });
      await clickAsPerson(page, await page.evaluate(() => '#' + window.MainForm.labbtnExit.config.jsName + '_id'));
      await loginScreenReady(page);
      assert.equal(await page.evaluate(() => window.MainForm === undefined || !document.body.contains(window.MainForm.el)), true);
      // The e-mail it keeps is selected as its field takes the focus: what
      // the next person types replaces it.
      await page.waitForFunction((email) => {
        const at = document.activeElement;
        return at === window.frmLogin.edUserName.inputEl && at.value === email && at.selectionStart === 0 &&
          at.selectionEnd === email.length;
      }, ADMIN.email, { timeout: WAIT_MS });
    });

    // A refused log-in says why in an alert; once the person has closed it
    // as he sent the log-in, what he types goes into the edit to put right.
    // Each case comes from an address of its own: the wrong log-ins of the
    // others would hold it.
    let address = 0;
    for (const [road, contextOptions, by, hit] of [
      ['by mouse on 1366x768', DESKTOP, 'button', (button) => clickAsPerson(button.page(), button)],
      ['by Enter on 1366x768', DESKTOP, 'Enter', (button) => button.page().keyboard.press('Enter')],
      ['by touch on a phone (390x844)', PHONE, 'tap', (button) => clickAsPerson(button.page(), button, { how: 'tap' })],
    ]) {
      for (const [refusal, email, password, warning, field] of [
        ['a wrong password', FIXTURE_USER.email, 'wrong', 'Senha inválida', 'edPassword'],
        ['an unknown e-mail', 'nobody@example.com', 'wrong', 'Usuário inválido / Não Cadastrado', 'edUserName'],
        ['the log-in of an account whose sessions are all busy', BRANCH_USER.email, BRANCH_USER.password,
          'Esta conta já tem todas as sessões abertas que pode ter, todas em uso. Saia de uma delas ou feche-a e tente de novo.',
          'edPassword'],
      ]) {
        const own = { ...contextOptions, extraHTTPHeaders: { 'X-Forwarded-For': `198.51.100.${++address}` } };
        test(`${refusal} sent and its alert closed ${road}: typing goes into ${field}`, async (t) => {
          if (email === BRANCH_USER.email) await (heldAccount ??= holdAccount());
          const page = await openLogin(t, server, [], own);
          await logIn(page, email, password, { by });
          assert.equal(await alertText(page), warning);
          await closeAlert(page, hit);
          await page.keyboard.type('typed');
          const sent = { edUserName: email, edPassword: password };
          assert.deepEqual(await page.evaluate(() => ({
            edUserName: window.frmLogin.edUserName.inputEl.value,
            edPassword: window.frmLogin.edPassword.inputEl.value,
          })), { ...sent, [field]: sent[field] + 'typed' });
        });
      }
    }

    // One session an account may hold here: a second log-in ends the first,
    // whose page learns why at its next click.
    test('a session ended by another log-in of its account says why on its end page, in its language, with its picture', async (t) => {
      const first = await openLogin(t, server);
      await logIn(first, FIXTURE_USER.email, FIXTURE_USER.password);
      await companiesShown(first);
      const second = await openLogin(t, server);
      await logIn(second, FIXTURE_USER.email, FIXTURE_USER.password);
      await companiesShown(second);
      await clickAsPerson(first, first.locator(`${await selector(first, 'dbgCompanies')} tr.ov-dbgrid-row`).first());
      await first.waitForURL(/\/ov\/end\?s=/, { timeout: WAIT_MS });
      assert.equal((await first.textContent('h1')).trim(),
        'Esta sessão terminou porque a mesma conta entrou de novo em outro lugar.');
      assert.equal(await first.evaluate(async () => {
        const picture = document.querySelector('img');
        await picture.decode();
        return `${picture.naturalWidth}x${picture.naturalHeight}`;
      }), '320x240');
    });

    test('a user of two companies logs in by Enter and chooses one; editing the e-mail after log-in changes nobody', async (t) => {
      const page = await openLogin(t, server);
      await logIn(page, FIXTURE_USER.email, FIXTURE_USER.password, { by: 'Enter' });
      assert.deepEqual(await companiesShown(page), [SEEDED_COMPANY.name, SECOND_COMPANY.name]);
      // A page script puts the master's e-mail into the edit, as typed.
      await page.evaluate(async (email) => {
        const input = document.getElementById(window.frmLogin.edUserName.config.jsName + '_id-inputEl');
        input.value = email;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }, ADMIN.email);
      const mark = server.logText().length;
      await pickCompany(page, SECOND_COMPANY.name);
      // His own row of that company, not the master.
      assert.deepEqual(await enteredCompany(server, mark), { user: FIXTURE_USER.branchCode, company: SECOND_COMPANY.code });
    });

    test('at 1366x768, e-mail, Tab, password and Enter log in; Tab walks the log-in panel round and Shift+Tab back', async (t) => {
      const page = await openLogin(t, server, [], DESKTOP);
      const focused = () => focusedControl(page);
      const walk = (key, count) => walkFocus(page, key, count, focused);
      await clickAsPerson(page, (await selector(page, 'edUserName')) + '-inputEl');
      // (The logo, a link to the product's site, is the panel's first stop.)
      assert.deepEqual(await walk('Tab', 7), ['edPassword', 'btnLog_In', 'labReset', 'labRegister', 'cbLanguage', 'imgLogo', 'edUserName']);
      assert.deepEqual(await walk('Shift+Tab', 7), ['imgLogo', 'cbLanguage', 'labRegister', 'labReset', 'btnLog_In', 'edPassword', 'edUserName']);

      await page.keyboard.type(FIXTURE_USER.email, { delay: 10 });
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'edPassword');
      await page.keyboard.type(FIXTURE_USER.password, { delay: 10 });
      await page.keyboard.press('Enter');
      assert.deepEqual(await companiesShown(page), [SEEDED_COMPANY.name, SECOND_COMPANY.name]);
    });

    if (kind === 'sqlite') {
      // The log-in panel slid away is still shown, clipped by its parent.
      // The logo above, a link to the product's site, stays a stop of the road.
      test('the companies panel: Tab and Shift+Tab from Entrar stay among the logo, its grid and buttons', async (t) => {
        const page = await openLogin(t, server, [], DESKTOP);
        await logIn(page, FIXTURE_USER.email, FIXTURE_USER.password);
        await companiesShown(page);
        await page.waitForFunction(() => {
          const { paCompanies, paBackgroundLogin } = window.frmLogin;
          return paBackgroundLogin.el.offsetLeft < 0 && !window.jQuery([paCompanies.el, paBackgroundLogin.el]).is(':animated') &&
            window.frmLogin.btnEnter.el.contains(document.activeElement);
        }, null, { timeout: WAIT_MS });
        const walk = (key, count) => walkFocus(page, key, count, () => focusedControl(page));
        assert.deepEqual(await walk('Tab', 4), ['imgLogo', 'dbgCompanies', 'btnLogin', 'btnEnter']);
        assert.deepEqual(await walk('Shift+Tab', 4), ['btnLogin', 'dbgCompanies', 'imgLogo', 'btnEnter']);
      });

      test('a company taken away after log-in is refused', async (t) => {
        const page = await openLogin(t, server);
        await logIn(page, FIXTURE_USER.email, FIXTURE_USER.password);
        await companiesShown(page);
        execFileSync('sqlite3', [server.databaseFile, 'delete from usuarios_empresa where codiuser = 90 and codiemp = 2']);
        try {
          await pickCompany(page, SECOND_COMPANY.name);
          assert.equal(await alertText(page), 'Usuário não tem acesso a empresa selecionada!');
        } finally {
          execFileSync('sqlite3', [server.databaseFile, 'insert into usuarios_empresa (codiuser, codiemp) values (90, 2)']);
        }
      });
    }

    if (kind === 'sqlite') {
      test('the slid panels stay where they slid to when the form is laid out again', async (t) => {
        const page = await openLogin(t, server);
        // Left edges of the companies and log-in panels in their parents.
        const places = () => page.evaluate(() =>
          ({ companies: window.frmLogin.paCompanies.el.offsetLeft, login: window.frmLogin.paBackgroundLogin.el.offsetLeft }));
        // Waits until neither panel moves and the log-in one is in (or out).
        const settled = (loginShown) => page.waitForFunction((shown) => {
          const { paCompanies, paBackgroundLogin } = window.frmLogin;
          return (paBackgroundLogin.el.offsetLeft >= 0) === shown &&
            [paCompanies, paBackgroundLogin].every((c) => !window.jQuery(c.el).is(':animated'));
        }, loginShown, { timeout: WAIT_MS });
        const laidOutAgain = async (viewport) => {
          await page.setViewportSize(viewport);
          await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(window.ov.layout()))));
        };

        const { login: atHome } = await places();
        await logIn(page, FIXTURE_USER.email, FIXTURE_USER.password);
        await settled(false);
        const slid = await places();
        assert.ok(slid.companies < 10 && slid.login < -300, JSON.stringify(slid));
        await laidOutAgain({ width: 1100, height: 760 });
        assert.deepEqual(await places(), slid);

        // Back to the log-in: it slides home and stays there too; a second
        // log-in slides the companies in again.
        await clickAsPerson(page, await selector(page, 'btnLogin'));
        await settled(true);
        await laidOutAgain({ width: 1200, height: 800 });
        const home = await places();
        assert.ok(home.login === atHome && home.companies >= 330, JSON.stringify(home));
        await logIn(page, FIXTURE_USER.email, FIXTURE_USER.password);
        await settled(false);
        await laidOutAgain({ width: 1100, height: 760 });
        assert.deepEqual(await places(), slid);
      });
    }

    for (const [size, contextOptions] of [['1366x768', DESKTOP], ['a phone (390x844, by touch)', PHONE]]) {
      test(`English from the combo on ${size}: the whole list in reach, then a new session in English and its cookie`, async (t) => {
        const page = await openLogin(t, server, [], contextOptions);
        const press = (target) => clickAsPerson(page, target, { how: contextOptions.hasTouch ? 'tap' : 'click' });
        const combo = await selector(page, 'cbLanguage');
        const list = page.locator(combo + ' ul');
        await press(combo + ' .ov-combo-html-field');
        await list.waitFor({ state: 'visible', timeout: WAIT_MS });
        assert.equal(await page.locator(combo + ' li').count(), 15);
        assert.deepEqual(await entriesOutOfReach(page, combo + ' li'), []);
        // The field closes it again, and so does a press elsewhere.
        await press(combo + ' .ov-combo-html-field');
        await list.waitFor({ state: 'hidden', timeout: WAIT_MS });
        await press(combo + ' .ov-combo-html-field');
        // Raw: a press on a spot of the page that is no element of its own.
        await (contextOptions.hasTouch ? page.touchscreen.tap(2, 2) : page.mouse.click(2, 2));
        await list.waitFor({ state: 'hidden', timeout: WAIT_MS });
        await press(combo + ' .ov-combo-html-field');
        await Promise.all([
          page.waitForNavigation({ timeout: WAIT_MS }),
          press(combo + ' li:has-text("en_US")'),
        ]);
        await loginScreenReady(page);
        const cookies = await page.context().cookies();
        assert.equal(cookies.find((c) => c.name === '_languageORVENTAPLISTO')?.value, 'en_US');
        assert.equal(await page.evaluate(() => window.frmLogin.cbLanguage.config.text), 'en_US');
        assert.equal(await page.evaluate(() => window.frmLogin.labWelcome.config.caption), 'Welcome');
        // The registration panel's edits say what they take in English too.
        assert.deepEqual(await page.evaluate(() => ['edUserName', 'edPassword', 'edNameReg', 'edUserNameReg', 'edPasswordReg']
          .map((name) => window.frmLogin[name].inputEl.placeholder)), ['User e-mail', 'Password', 'User name', 'User e-mail', 'Password']);
        await logIn(page, FIXTURE_USER.email, 'wrong');
        assert.equal(await alertText(page), 'Invalid password');
      });
    }

    test('the language combo by keys: Enter and the arrows open its list at the chosen language, the arrows, Home and End go over it, Escape and Tab close it', async (t) => {
      const page = await openLogin(t, server, [], DESKTOP);
      const combo = await selector(page, 'cbLanguage');
      const list = page.locator(combo + ' ul');
      const active = () => page.evaluate((s) => document.querySelector(`${s} .ov-combo-html-active`)?.textContent.trim(), combo);
      const expanded = () => page.getAttribute(combo + ' .ov-combo-html-field', 'aria-expanded');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedControl(page), 'imgLogo');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedControl(page), 'cbLanguage');
      await page.keyboard.press('Enter');
      await list.waitFor({ state: 'visible', timeout: WAIT_MS });
      assert.deepEqual([await active(), await expanded()], ['pt_BR', 'true']);
      const steps = [['End', 'ar'], ['ArrowUp', 'hi_IN'], ['Home', 'pt_BR'], ['ArrowUp', 'pt_BR'], ['ArrowDown', 'pt_PT']];
      for (const [key, language] of steps) {
        await page.keyboard.press(key);
        assert.equal(await active(), language, key);
      }
      // Escape closes the list only; the choice stays.
      await page.keyboard.press('Escape');
      await list.waitFor({ state: 'hidden', timeout: WAIT_MS });
      assert.deepEqual([await expanded(), await focusedControl(page)], ['false', 'cbLanguage']);
      await page.keyboard.press('ArrowDown');
      await list.waitFor({ state: 'visible', timeout: WAIT_MS });
      assert.equal(await active(), 'pt_BR');
      await page.keyboard.press('Tab');
      await list.waitFor({ state: 'hidden', timeout: WAIT_MS });
      assert.equal(await focusedControl(page), 'imgLogo');
      assert.equal(await page.evaluate(() => window.frmLogin.cbLanguage.config.text), 'pt_BR');
    });

    if (kind === 'firebird') {
      test('Arabic from the combo and Arabic from the configuration give one right-to-left style sheet', async (t) => {
        const styleSheet = (page) => page.evaluate(() =>
          [...document.head.querySelectorAll('style')].map((s) => s.textContent).join('\n'));
        const page = await openLogin(t, server);
        const ltr = await styleSheet(page);
        const combo = await selector(page, 'cbLanguage');
        await clickAsPerson(page, combo + ' .ov-combo-html-field');
        await Promise.all([
          page.waitForNavigation({ timeout: WAIT_MS }),
          clickAsPerson(page, page.locator(combo + ' li', { hasText: /^\s*ar\s*$/ })),
        ]);
        await loginScreenReady(page);
        assert.equal(await page.evaluate(() => document.dir), 'rtl');
        const fromCombo = await styleSheet(page);

        writeFileSync(join(server.home, 'files', configName), server.baseConfig.replace('language=pt_BR', 'language=ar'));
        try {
          const configured = await openLogin(t, server);
          assert.equal(await configured.evaluate(() => document.dir), 'rtl');
          assert.equal(fromCombo, await styleSheet(configured));
        } finally {
          writeFileSync(join(server.home, 'files', configName), server.baseConfig);
        }
        for (const rule of ['text-align: right;', 'right: 210px;', 'margin-right: 5px !important;']) {
          assert.ok(fromCombo.includes(rule), rule);
          assert.ok(!ltr.includes(rule), rule);
        }
      });
    }

    test('a language cookie that is no language code is ignored', async (t) => {
      const page = await openLogin(t, server, [{ name: '_languageORVENTAPLISTO', value: '../x' }]);
      assert.equal(await page.evaluate(() => window.frmLogin.cbLanguage.config.text), 'pt_BR');
      await logIn(page, FIXTURE_USER.email, 'wrong');
      assert.equal(await alertText(page), 'Senha inválida');
    });
  });
}
