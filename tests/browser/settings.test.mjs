// The settings screen on the product's server (the build with the test record
// screens), reached from the main screen after a real log-in and the
// administrator password: presets and the live preview, Close that keeps
// nothing, colours that are not six hexadecimal digits, the layout settings
// and the tab limit of the next session, the database and mail settings with
// their tests against a loopback SMTP server, and the language change.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { configName, freePort, launchBrowserContexts, root } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  answered, closeMessage, enterMainScreen as enterMain, messageShown, messageText, openMenuEntry, screenControl, tabsOf,
} from './lib/main_screen.mjs';

const require = createRequire(join(root, 'tests', 'browser', 'package.json'));
const { SMTPServer } = require('smtp-server');
const { simpleParser } = require('mailparser');

const WAIT = { timeout: 20_000 };
// The administrator password of the test's configuration: the shipped one
// opens nothing.
const ADMIN_PASSWORD = 'Settings#Test1';
const SHIPPED_PASSWORD = 'Orventa#Admin26';
const md5 = (text) => createHash('md5').update(text).digest('hex').toUpperCase();
const RED = 'rgb(214, 69, 69)';

let browsers;
let server;
before(async () => {
  browsers = await launchBrowserContexts();
  // The docked menu, whose entries the tests open. Mail confirmation is on:
  // every Apply keeps it so (its switch is hidden).
  server = await startServerWithFixtures('sqlite', {
    sections: `[Server]\r\nadmin_password_md5=${md5(ADMIN_PASSWORD)}\r\ntrusted_proxies=127.0.0.1\r\n` +
      '[Layout]\r\nmenu_type=3\r\n[Email]\r\nconfirm=1\r\n',
  });
});
after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

const filesFolder = () => join(server.home, 'files');
const themeText = (name) => {
  const file = join(filesFolder(), 'themes', `theme_${name}.ini`);
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
};
const configText = () => server.configText();
// The value of a key of an INI text ('' when missing).
const iniValue = (text, section, key) => {
  let current = '';
  for (const line of text.split(/\r?\n/)) {
    const head = /^\s*\[(.*)\]\s*$/.exec(line);
    if (head) current = head[1].toLowerCase();
    else if (current === section.toLowerCase()) {
      const eq = line.indexOf('=');
      if (eq > 0 && line.slice(0, eq).trim().toLowerCase() === key.toLowerCase()) return line.slice(eq + 1).trim();
    }
  }
  return '';
};

const selector = (page, form, name) =>
  page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [form, name]);
const click = async (page, form, name) => clickAsPerson(page, await selector(page, form, name));
const fill = async (page, form, name, value) => page.fill((await selector(page, form, name)) + '-inputEl', value);

// A new browser context's session that logged in as the seeded master and
// entered the seeded company: the main screen, wide enough for the docked
// menu.
const enterMainScreen = (t) =>
  enterMain(browsers, t, server, { contextOptions: { viewport: { width: 1360, height: 800 } } });

// The settings button, the administrator password, and the screen shown.
async function openSettings(page) {
  await click(page, 'MainForm', 'btnCfg');
  await page.waitForFunction(() => window.frmInputBox?.ed1 && window.frmInputBox.el.offsetParent !== null, null, WAIT);
  await fill(page, 'frmInputBox', 'ed1', ADMIN_PASSWORD);
  await click(page, 'frmInputBox', 'btnOk');
  await page.waitForFunction(() => window.frmThemes?.btnOk && window.frmThemes.btnOk.el.offsetParent !== null, null, WAIT);
}

async function closedSettings(page) {
  await page.waitForFunction(() => !window.frmThemes || !document.body.contains(window.frmThemes.el), null, WAIT);
}

async function showTab(page, tab) {
  const index = await page.evaluate((name) =>
    window.frmThemes.pgConfig.config.tabs.findIndex((x) => x.id === window.frmThemes[name].id), tab);
  await clickAsPerson(page, page.locator(`${await selector(page, 'frmThemes', 'pgConfig')} .ov-tab`).nth(index));
  await page.waitForFunction((name) => window.frmThemes[name].el.offsetParent !== null, tab, WAIT);
}

const background = (page, form, name) =>
  page.evaluate(([f, n]) => getComputedStyle(window[f][n].el).backgroundColor, [form, name]);

async function alertText(page) {
  const popup = page.locator('.swal2-popup.swal2-show');
  await popup.waitFor({ state: 'visible', ...WAIT });
  const text = (await page.locator('.swal2-popup .swal2-title').textContent()) + ' | ' +
    (await page.locator('.swal2-popup .swal2-html-container').textContent());
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached', ...WAIT });
  return text;
}

describe('settings screen', () => {
  test('preset "red" repaints the main screen and writes the active theme; Close after a pick writes nothing', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    await click(page, 'frmThemes', 'btnRed');
    // The logo and every themed button take the preset's colours at once.
    await page.waitForFunction((red) => getComputedStyle(window.MainForm.paLayoutLogo.el).backgroundColor === red,
      RED, WAIT);
    await page.waitForFunction((red) => {
      const buttons = [...document.querySelectorAll('.ButtonThemeCrud')];
      return buttons.length > 0 && buttons.every((b) => getComputedStyle(b).backgroundColor === red);
    }, RED, WAIT);
    const active = themeText('active');
    for (const key of ['button_color', 'button_color_crud', 'menu_logo_color_bg', 'link_color'])
      assert.equal(iniValue(active, 'Colors', key), '$004545D6', key);
    assert.equal(iniValue(themeText('red'), 'Colors', 'button_color'), '$004545D6');

    // A picked colour previews, and Close keeps it out of every file.
    const files = { active: themeText('active'), red: themeText('red'), config: configText() };
    await page.evaluate(() => window.ajaxRequest(window.frmThemes.htmlFrame, 'colorpixel', ['color_hex=00ff00']));
    await page.waitForFunction(() => getComputedStyle(window.frmThemes.btnSelColor_Login.el).backgroundColor ===
      'rgb(0, 255, 0)', null, WAIT);
    // The main screen's router closes only a screen that asked for it.
    await answered(page, () => page.evaluate(() =>
      window.ajaxRequest(window.MainForm.htmlFrame, '_CloseForm', ['form=frmThemes'])));
    assert.equal(await page.evaluate(() => document.body.contains(window.frmThemes.el)), true);
    // Close slides the screen out, and the main screen's frame closes it.
    await page.evaluate(() => {
      window.__closes = [];
      const post = window.ajaxRequest;
      window.ajaxRequest = (target, event, params) => {
        if (event === '_CloseForm') window.__closes.push([target.id, params]);
        return post(target, event, params);
      };
    });
    await click(page, 'frmThemes', 'btnExit');
    await closedSettings(page);
    assert.deepEqual(await page.evaluate(() => window.__closes),
      [[await page.evaluate(() => window.MainForm.htmlFrame.id), ['form=frmThemes']]]);
    assert.deepEqual({ active: themeText('active'), red: themeText('red'), config: configText() }, files);
    // (The seeded user has no picture: its 404 is not the screen's.)
    assert.deepEqual(page.errors.filter((e) => !e.startsWith('Failed to load resource')), []);
  });

  test('copy, paste and undo through the right button of the selected target', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    const colourOf = (name) => background(page, 'frmThemes', name);
    const menuItem = async (name) => {
      await page.waitForFunction((n) => window.frmThemes[n]?.el.offsetParent !== null, name, WAIT);
      await click(page, 'frmThemes', name);
    };
    const buttons = await colourOf('btnSelColor_Button_Color');
    const login = await colourOf('btnSelColor_Login');
    assert.notEqual(buttons, login);
    await click(page, 'frmThemes', 'btnSelColor_Button_Color');
    await clickAsPerson(page, await selector(page, 'frmThemes', 'btnSelColor_Button_Color'), { button: 'right' });
    await menuItem('optCopy');
    await click(page, 'frmThemes', 'btnSelColor_Login');
    await clickAsPerson(page, await selector(page, 'frmThemes', 'btnSelColor_Login'), { button: 'right' });
    await menuItem('optPaste');
    await page.waitForFunction((c) => getComputedStyle(window.frmThemes.btnSelColor_Login.el).backgroundColor === c,
      buttons, WAIT);
    await clickAsPerson(page, await selector(page, 'frmThemes', 'btnSelColor_Login'), { button: 'right' });
    await menuItem('optUndo');
    await page.waitForFunction((c) => getComputedStyle(window.frmThemes.btnSelColor_Login.el).backgroundColor === c,
      login, WAIT);
    assert.equal(await colourOf('btnSelColor_Button_Color'), buttons);
    // By keys: Shift+F10 on the selected target opens the menu on its first
    // item, Escape closes it back to the target.
    const target = await selector(page, 'frmThemes', 'btnSelColor_Login');
    await page.focus(target);
    await page.keyboard.press('Shift+F10');
    await page.waitForFunction(() => document.activeElement === window.frmThemes.optCopy.el, null, WAIT);
    await page.keyboard.press('Escape');
    await page.waitForFunction((s) => document.activeElement === document.querySelector(s), target, WAIT);
    await click(page, 'frmThemes', 'btnExit');
    await closedSettings(page);
  });

  test('a colour that is not six hexadecimal digits is refused and the files keep theirs', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    const login = await background(page, 'frmThemes', 'btnSelColor_Login');
    const active = themeText('active');
    for (const bad of ['#12345g', '12345g', '12\n3456', '123456\r\nx=1']) {
      await page.evaluate((hex) => window.ajaxRequest(window.frmThemes.htmlFrame, 'colorpixel', ['color_hex=' + hex]), bad);
      assert.match(await alertText(page), /Invalid colour/, bad);
      assert.equal(await background(page, 'frmThemes', 'btnSelColor_Login'), login, bad);
    }
    await click(page, 'frmThemes', 'btnOk');
    await closedSettings(page);
    const after = themeText('active');
    for (const key of ['login_color', 'button_color', 'menu_color'])
      assert.equal(iniValue(after, 'Colors', key), iniValue(active, 'Colors', key), key);
    assert.doesNotMatch(after, /x=1|12345g/);
  });

  test('Apply writes the layout settings and the style sheet; a new session starts from them', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    await click(page, 'frmThemes', 'btnRed');
    await showTab(page, 'tabLayout');
    const spin = (await selector(page, 'frmThemes', 'edMaxOpenTabs')) + ' input';
    await page.fill(spin, '6');
    await page.press(spin, 'Tab');
    // With only the dashboard open, Tabs Off hides the pill bar and back.
    const pills = () => page.evaluate(() => window.MainForm.paBS_Tabs.el.offsetParent !== null);
    await click(page, 'frmThemes', 'chkTabsOff');
    await page.waitForFunction(() => window.MainForm.paBS_Tabs.el.offsetParent === null, null, WAIT);
    await click(page, 'frmThemes', 'chkTabsOff');
    await page.waitForFunction(() => window.MainForm.paBS_Tabs.el.offsetParent !== null, null, WAIT);
    assert.equal(await pills(), true);
    await click(page, 'frmThemes', 'btnOk');
    await closedSettings(page);
    const config = configText();
    assert.equal(iniValue(config, 'Layout', 'tabs_max_open'), '6');
    assert.equal(iniValue(config, 'Layout', 'tabs_off'), 'OFF');
    assert.equal(iniValue(config, 'Layout', 'active'), 'red');

    // A new session: the rebuilt style sheet and the tab limit of six.
    const next = await enterMainScreen(t);
    assert.match(await next.content(), /#D64545/i);
    const screens = ['Feriados', 'Cidades', 'Estados', 'Grupos', 'Marcas', 'Fornecedores'];
    for (const caption of screens) await openMenuEntry(next, caption);
    assert.deepEqual((await tabsOf(next, 'MainForm')).map((x) => x.caption).slice(1), screens);
    assert.equal(await next.locator('.swal2-popup').count(), 0, 'no limit message for six');
    await openMenuEntry(next, 'Produtos', false);
    await next.waitForSelector('.swal2-popup.swal2-show', WAIT);
    assert.match(await next.locator('.swal2-html-container').textContent(), /^Max\. de Abas\( 6 \) abertas/);
    await clickAsPerson(next, '.swal2-confirm');
    await next.waitForSelector('.swal2-container', { state: 'detached', ...WAIT });
    assert.equal((await tabsOf(next, 'MainForm')).length, 7);

    await openSettings(next);
    await showTab(next, 'tabLayout');
    assert.equal(await next.inputValue((await selector(next, 'frmThemes', 'edMaxOpenTabs')) + ' input'), '6');
    // With screens open, tabs cannot be switched off.
    await click(next, 'frmThemes', 'chkTabsOff');
    await messageShown(next);
    assert.match(await messageText(next), /Close All Tabs Before Disable Tabs\./);
    await closeMessage(next);
    assert.equal(await next.evaluate(() => window.frmThemes.chkTabsOff.inputEl.checked), false);
    assert.equal(await next.evaluate(() => window.MainForm.paBS_Tabs.el.offsetParent !== null), true);
  });
});

describe('application settings', () => {
  let smtp;
  let smtpPort;
  const auths = [];
  const received = [];
  before(async () => {
    smtp = new SMTPServer({
      logger: false,
      disabledCommands: ['STARTTLS'],
      allowInsecureAuth: true,
      onAuth(auth, session, callback) {
        auths.push({ username: auth.username, password: auth.password });
        callback(null, { user: auth.username });
      },
      onData(stream, session, callback) {
        simpleParser(stream).then((mail) => {
          received.push({ from: session.envelope.mailFrom.address, rcpt: session.envelope.rcptTo.map((a) => a.address), mail });
          callback();
        }, callback);
      },
    });
    smtpPort = await freePort();
    await new Promise((resolve) => smtp.listen(smtpPort, '127.0.0.1', resolve));
  });
  after(async () => {
    await new Promise((resolve) => smtp?.close(resolve));
  });

  test('the mail test logs in with the user field; Apply writes [DataBase] and [Email]; passwords never come back', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    await showTab(page, 'tabConfig');
    // The stored passwords are not in the page.
    assert.equal(await page.inputValue(await selector(page, 'frmThemes', 'edPass') + '-inputEl'), '');
    assert.equal(await page.inputValue(await selector(page, 'frmThemes', 'edEmailPass') + '-inputEl'), '');
    for (const [name, value] of [['edEmail', 'sender@example.test'], ['edEmailHost', '127.0.0.1'],
      ['edEmailSmtpPort', String(smtpPort)], ['edEmailUSer', 'mail-account'], ['edEmailPass', 'Mail#Secret7'],
      ['edPass', 'Db#Secret9']])
      await fill(page, 'frmThemes', name, value);
    await click(page, 'frmThemes', 'btnMailTest');
    await page.getByText('Email to:').waitFor({ state: 'visible', ...WAIT });
    await fill(page, 'frmInputBox', 'ed1', 'someone@example.test');
    await click(page, 'frmInputBox', 'btnOk');
    assert.match(await alertText(page), /Email \| Sent !/);
    assert.deepEqual(auths.at(-1), { username: 'mail-account', password: 'Mail#Secret7' });
    const mail = received.at(-1);
    assert.equal(mail.from, 'sender@example.test');
    assert.deepEqual(mail.rcpt, ['someone@example.test']);
    assert.equal(mail.mail.subject, '[ORVENTAPLISTO] Email Test');

    await click(page, 'frmThemes', 'btnOk');
    await closedSettings(page);
    const config = configText();
    const expected = [['DataBase', 'dbms', 'SQLITE'], ['DataBase', 'password', 'Db#Secret9'],
      ['Email', 'email', 'sender@example.test'], ['Email', 'host', '127.0.0.1'], ['Email', 'smtpport', String(smtpPort)],
      ['Email', 'user', 'mail-account'], ['Email', 'password', 'Mail#Secret7'], ['Email', 'confirm', '1'],
      ['Email', 'thread', '0'], ['Email', 'tls', '0'], ['Email', 'ssl', '0'], ['App', 'session_log', '1']];
    for (const [section, key, value] of expected) assert.equal(iniValue(config, section, key), value, `${section} ${key}`);
    assert.match(iniValue(config, 'DataBase', 'dbname'), /fixtures\.sqlite$/);

    // Shown again: the passwords stay on the server, and the log never had them.
    await openSettings(page);
    await showTab(page, 'tabConfig');
    assert.equal(await page.inputValue(await selector(page, 'frmThemes', 'edEmailPass') + '-inputEl'), '');
    const html = await page.content();
    assert.ok(!html.includes('Mail#Secret7') && !html.includes('Db#Secret9'), 'no password in the page');
    assert.ok(!server.logText().includes('Mail#Secret7') && !server.logText().includes('Db#Secret9'), 'no password in the log');
  });

  test('the database test: the configured database connects, a failing one says why and changes nothing', async (t) => {
    const page = await enterMainScreen(t);
    // The suppliers screen lists the configured database's rows, before the
    // tests and after them.
    const sql = (query) => execFileSync('sqlite3', [server.databaseFile, query], { encoding: 'utf8' })
      .split('\n').filter(Boolean);
    let suppliers = sql('select nome from fornecedores order by codigo desc');
    assert.ok(suppliers.length > 3);
    const listed = () => page.evaluate(() =>
      [...window.MainForm.dbgSearchCRUD.el.querySelectorAll('tbody tr')].map((tr) => tr.textContent));
    const listsSuppliers = async () => {
      const rows = await listed();
      assert.equal(rows.length, suppliers.length);
      rows.forEach((row, i) => assert.ok(row.includes(suppliers[i]), `row ${i + 1}: ${row} holds ${suppliers[i]}`));
    };
    await openMenuEntry(page, 'Fornecedores');
    await page.waitForFunction((n) => window.MainForm.dbgSearchCRUD?.el.querySelectorAll('tbody tr').length === n,
      suppliers.length, WAIT);
    await listsSuppliers();

    await openSettings(page);
    await showTab(page, 'tabConfig');
    const before = configText();
    await click(page, 'frmThemes', 'btnTestConnect');
    assert.match(await alertText(page), /Config \| Connected !/);

    const closed = await freePort();
    await page.selectOption((await selector(page, 'frmThemes', 'cbDatabase')) + '-inputEl', 'PGSQL');
    await fill(page, 'frmThemes', 'edPort', String(closed));
    await fill(page, 'frmThemes', 'edPass', 'Probe#Secret3');
    await click(page, 'frmThemes', 'btnTestConnect');
    await page.waitForFunction(() => window.frmMessage?.memoMensagem &&
      window.frmMessage.memoMensagem.el.textContent.includes('PGSQL'), null, WAIT);
    const message = await page.evaluate(() => window.frmMessage.memoMensagem.el.textContent);
    assert.match(message, new RegExp(`Port: ${closed}`));
    assert.ok(!message.includes('Probe#Secret3'));
    await click(page, 'frmMessage', 'btnOk');
    // Nothing was stored: the screen tests what it shows, without saving it.
    await click(page, 'frmThemes', 'btnExit');
    await closedSettings(page);
    assert.equal(configText(), before);
    assert.ok(!server.logText().includes('Probe#Secret3'), 'no password in the log');

    // The session still holds the configured database: searched again, the
    // suppliers screen lists it with a row added there meanwhile; the
    // settings shown again are its own.
    sql("insert into fornecedores (codigo, nome) values (99, 'FORNECEDOR DA BASE CONFIGURADA')");
    suppliers = sql('select nome from fornecedores order by codigo desc');
    assert.equal(suppliers[0], 'FORNECEDOR DA BASE CONFIGURADA');
    await clickAsPerson(page, await screenControl(page, 'btnSearch'));
    await page.waitForSelector((await screenControl(page, 'btnSearchCRUD')) + ':visible', WAIT);
    await answered(page, async () => clickAsPerson(page, await screenControl(page, 'btnSearchCRUD')));
    assert.match(await page.evaluate(() => window.MainForm.labState.el.textContent), new RegExp(`\\[ ${suppliers.length} `));
    await listsSuppliers();
    await openSettings(page);
    await showTab(page, 'tabConfig');
    assert.equal(await page.evaluate(() => window.frmThemes.cbDatabase.config.text), 'SQLITE');
    assert.equal(await page.inputValue((await selector(page, 'frmThemes', 'edDatabaseName')) + '-inputEl'),
      server.databaseFile);
    await click(page, 'frmThemes', 'btnTestConnect');
    assert.match(await alertText(page), /Config \| Connected !/);
  });

  test('Edit opens the translation editor over the settings', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    await showTab(page, 'tabConfig');
    await click(page, 'frmThemes', 'UniBitBtn1');
    await page.waitForFunction(() => window.frmTranslate?.cbForm && window.frmTranslate.el.offsetParent !== null,
      null, WAIT);
    assert.equal(await page.evaluate(() => window.frmTranslate.el.classList.contains('form-noborder')), true);
  });

  // The guesses come from an address of their own (the test's loopback
  // client is a trusted proxy naming it), which then waits as after wrong
  // log-ins.
  test('wrong guesses at the settings box spend the administrator password\'s budget: after ten even the right one '
    + 'waits; each is logged without the guess', async (t) => {
    // An administrator password of this test's own, whose budget it spends;
    // the configuration is put back afterwards.
    const own = 'Budget#Test1';
    const before = configText();
    assert.ok(before.includes(md5(ADMIN_PASSWORD)));
    writeFileSync(join(filesFolder(), configName), before.replace(md5(ADMIN_PASSWORD), md5(own)));
    t.after(() => writeFileSync(join(filesFolder(), configName), before));
    const page = await enterMain(browsers, t, server, { contextOptions: {
      viewport: { width: 1360, height: 800 }, extraHTTPHeaders: { 'X-Forwarded-For': '203.0.113.7' } } });
    const mark = server.logText().length;
    const guess = async (password) => {
      await click(page, 'MainForm', 'btnCfg');
      await page.waitForFunction(() => window.frmInputBox?.ed1 && window.frmInputBox.el.offsetParent !== null, null, WAIT);
      await fill(page, 'frmInputBox', 'ed1', password);
      await click(page, 'frmInputBox', 'btnOk');
      await messageShown(page);
      const text = await messageText(page);
      await closeMessage(page);
      return text;
    };
    for (let i = 1; i <= 10; ++i) assert.doesNotMatch(await guess(`Wrong#Guess${i}`), /Too many|Muitas/);
    // The right password waits too now: the settings stay closed.
    assert.match(await guess(own), /Too many wrong tries|Muitas tentativas erradas/);
    assert.equal(await page.evaluate(() => !!window.frmThemes && document.body.contains(window.frmThemes.el)), false);
    const log = server.logText().slice(mark);
    assert.equal((log.match(/administrator password refused at the settings box/g) ?? []).length, 10);
    assert.match(log, /refused while it waits/);
    assert.doesNotMatch(log, /Wrong#Guess|Budget#Test1/);
    assert.match(log, /address 203\.0\.113\.7/);
  });

  // Last: the installation speaks English from here on.
  test('a language change applies the whole screen and starts a new session in that language', async (t) => {
    const page = await enterMainScreen(t);
    await openSettings(page);
    await showTab(page, 'tabConfig');
    await fill(page, 'frmThemes', 'edCurrencySymbol', 'US$');
    await fill(page, 'frmThemes', 'edEmailHost', 'mail.example.test');
    const combo = await selector(page, 'frmThemes', 'cbLanguage');
    await clickAsPerson(page, combo + ' .ov-combo-html-field');
    await Promise.all([
      page.waitForNavigation(WAIT),
      clickAsPerson(page, page.locator(combo + ' li', { hasText: 'en_US' })),
    ]);
    await page.waitForFunction(() => window.frmLogin?.labWelcome?.config.caption === 'Welcome', null, WAIT);
    const config = configText();
    assert.equal(iniValue(config, 'App', 'language'), 'en_US');
    // The rest of the screen was applied with it.
    assert.equal(iniValue(config, 'Email', 'host'), 'mail.example.test');
    const cookies = await page.context().cookies();
    assert.equal(cookies.find((c) => c.name.startsWith('_languageORVENTAPLISTOadmin'))?.value, 'en_US');
    assert.match(decodeURIComponent(cookies.find((c) => c.name === '_language_loginORVENTAPLISTO')?.value ?? ''),
      /^admin@example\.com$/);
  });
});

