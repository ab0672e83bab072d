// Messages, questions, input boxes, alerts and toasts of the service data
// module, seen from a browser: the core test application shows its message
// test form (tests/coreapp/TestMessages.cpp), whose buttons call the
// routines with what the test typed into its edits; its result label shows
// what the session held when the call returned.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const FORM = 'frmTestMessages';

let app;
let browser;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmTestMessages' } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

async function openForm() {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(app.url + '/');
  await page.waitForFunction((f) => window[f] && window[f].labResult && window.ov.sessionId, FORM);
  return page;
}

// The element of a control of a form (the test form unless named).
const selector = async (page, name, form = FORM) =>
  '#' + (await page.evaluate(([f, n]) => window[f][n].config.jsName, [form, name])) + '_id';
const inputOf = async (page, name, form = FORM) => (await selector(page, name, form)) + '-inputEl';

async function click(page, name, form = FORM) {
  await clickAsPerson(page, await selector(page, name, form));
}

// Starts waiting for the answer to an alert: the runtime posts the alert's
// result once the pop-up has closed, and that answer may move the focus.
function alertAnswered(page) {
  return page.waitForResponse(
    (r) => r.url().endsWith('/ov/event') && /"name":"alert"/.test(r.request().postData() || ''),
  );
}

// Sets the test form's edits ({edType: 'info', ...}) and check boxes.
async function setUp(page, values) {
  for (const [name, value] of Object.entries(values)) {
    if (typeof value === 'boolean') {
      const box = await inputOf(page, name);
      if ((await page.isChecked(box)) !== value) await clickAsPerson(page, box);
    } else {
      await page.fill(await inputOf(page, name), value);
    }
  }
}

const result = (page) => page.evaluate((f) => window[f].labResult.el.textContent, FORM);
async function waitResult(page, expected) {
  await page.waitForFunction(
    ([f, e]) => {
      const text = window[f].labResult.el.textContent;
      return e.startsWith('/') ? new RegExp(e.slice(1, -1)).test(text) : text === e;
    },
    [FORM, expected instanceof RegExp ? expected.toString() : expected],
  );
}

const dialogShown = (page, form) =>
  page.waitForFunction((f) => window[f] && window[f].config.shown && !window[f].el.classList.contains('ov-unshown'), form);
const dialogGone = (page, form) => page.waitForFunction((f) => !window[f], form);

// The message as the message form shows it.
const messageText = (page) => page.evaluate(() => window.frmMessage.memoMensagem.el.querySelector('.centerTxt').textContent);

// What the message form shows: title, size, buttons (visible ones with
// their captions and design places), the icon, the text.
function messageFormState(page) {
  return page.evaluate(() => {
    const f = window.frmMessage;
    const rect = f.el.getBoundingClientRect();
    const button = (b) => (b.config.visible === false ? null : { caption: b.el.textContent.trim(), left: b.config.left });
    return {
      title: f.labTitleForm.el.textContent,
      width: Math.round(rect.width),
      height: Math.round(rect.height),
      ok: button(f.btnOk),
      no: button(f.btnNo),
      ticket: button(f.btnTicket),
      icon: f.imgTipo.config.url,
      iconLoaded: !!f.imgTipo.el.querySelector('img') && f.imgTipo.el.querySelector('img').naturalWidth > 0,
      html: f.memoMensagem.el.innerHTML,
    };
  });
}

test('a message of each type at 360 by 360: title, buttons, icon, and only a question waits', async () => {
  const cases = [
    { type: 'warning', title: 'Warning', ok: ['OK', 137], no: null, ticket: null },
    { type: 'info', title: 'Information', ok: ['OK', 137], no: null, ticket: null },
    { type: 'success', title: 'Success', ok: ['OK', 137], no: null, ticket: null },
    { type: 'error', title: 'Ops! Error...', ok: ['Continue', 257], no: ['Cancel', 158], ticket: ['Ticket', 14] },
    { type: 'question', title: 'Confirm', ok: ['Yes', 186], no: ['No', 88], ticket: null, waits: true, close: 'btnNo' },
    { type: 'notice', title: '', ok: ['OK', 137], no: null, ticket: null, noIcon: true },
  ];
  const page = await openForm();
  for (const c of cases) {
    await setUp(page, { edType: c.type, edText: 'first line\\r\\nsecond line' });
    const before = await result(page);
    await click(page, 'btnMessage');
    await dialogShown(page, 'frmMessage');
    if (!c.waits) await waitResult(page, /^message returned/);
    else assert.equal(await result(page), before, 'a question holds its caller');
    const shown = await messageFormState(page);
    const pair = (b) => (b ? { caption: b[0], left: b[1] } : null);
    assert.deepEqual(
      { title: shown.title, width: shown.width, height: shown.height, ok: shown.ok, no: shown.no, ticket: shown.ticket },
      { title: c.title, width: 360, height: 360, ok: pair(c.ok), no: pair(c.no), ticket: pair(c.ticket) },
      c.type,
    );
    if (c.noIcon) assert.equal(shown.icon, '', c.type);
    else await page.waitForFunction(() => window.frmMessage.imgTipo.el.querySelector('img')?.naturalWidth > 0);
    // Carriage return and line feed make a line break; the text is centred.
    assert.match(shown.html, /first line<br>second line/, c.type);
    assert.match(shown.html, /text-align: center;/, c.type);
    // Closing answers: OK yes, No no.
    await click(page, c.close ?? 'btnOk', 'frmMessage');
    await dialogGone(page, 'frmMessage');
    if (c.waits) await waitResult(page, 'message returned yes=0 no=1');
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a yes/no question answered Yes, No or Esc: the handler reads the answer; an info message keeps it', async () => {
  const cases = [
    { answer: (p) => click(p, 'btnOk', 'frmMessage'), expected: 'answered yes=1 no=0' },
    { answer: (p) => click(p, 'btnNo', 'frmMessage'), expected: 'answered yes=0 no=1' },
    // Esc with the focus on the form's button reaches the form's key handler ...
    {
      answer: async (p) => {
        await p.focus(await selector(p, 'btnOk', 'frmMessage'));
        await p.keyboard.press('Escape');
      },
      expected: 'answered yes=0 no=1',
    },
    // ... and with the focus outside it, closes the window: the same answer.
    {
      answer: async (p) => {
        await p.evaluate(() => document.activeElement && document.activeElement.blur());
        await p.keyboard.press('Escape');
      },
      expected: 'answered yes=0 no=1',
    },
  ];
  const page = await openForm();
  await setUp(page, { edText: 'Delete the record?' });
  for (const c of cases) {
    await click(page, 'btnYesNo');
    await dialogShown(page, 'frmMessage');
    assert.equal(await messageText(page), 'Delete the record?');
    await c.answer(page);
    await waitResult(page, c.expected);
    await dialogGone(page, 'frmMessage');
  }
  // The last answer was No; an info message returns at once and keeps it.
  await click(page, 'btnYesNo');
  await dialogShown(page, 'frmMessage');
  await click(page, 'btnOk', 'frmMessage');
  await waitResult(page, 'answered yes=1 no=0');
  await dialogGone(page, 'frmMessage');
  await setUp(page, { edType: 'info', edText: 'Saved' });
  await click(page, 'btnMessage');
  await waitResult(page, 'message returned yes=1 no=0');
  await click(page, 'btnOk', 'frmMessage');
  await dialogGone(page, 'frmMessage');
  await page.close();
});

// The keys answer a message as they do a desktop dialog: the focus starts on
// the answer that changes nothing (No, Cancel; a lone OK), Tab and
// Shift+Tab go round its buttons only, Enter presses the focused one and
// Escape answers No. A person who opened it with the mouse sees no focus
// mark on it; one who opened it from the keyboard does.
test('the keys answer a message: focus on No or Cancel first, Tab stays among its buttons, Enter presses, Esc says no', async () => {
  const page = await openForm();
  const focused = () => page.evaluate(() => {
    const f = window.frmMessage;
    const on = ['btnOk', 'btnNo', 'btnTicket'].find((n) => f[n].el === document.activeElement);
    return on && { on, marked: document.activeElement.matches(':focus-visible') };
  });
  const focusOn = (name) => page.waitForFunction((n) => window.frmMessage?.[n]?.el === document.activeElement, name);
  // The buttons Tab reaches from the first focus, back to it; Shift+Tab the other way round.
  const rounds = [
    { type: 'question', round: ['btnNo', 'btnOk'] },
    { type: 'error', round: ['btnNo', 'btnOk', 'btnTicket'] },
    { type: 'info', round: ['btnOk'] },
  ];
  for (const { type, round } of rounds) {
    await setUp(page, { edType: type, edText: 'Keys' });
    await click(page, 'btnMessage');
    await dialogShown(page, 'frmMessage');
    await focusOn(round[0]);
    assert.deepEqual(await focused(), { on: round[0], marked: false }, `${type}: opened with the mouse`);
    for (const [step, key] of [[1, 'Tab'], [-1, 'Shift+Tab']]) {
      const seen = [];
      for (let i = 1; i <= round.length; i++) {
        await page.keyboard.press(key);
        seen.push((await focused())?.on);
      }
      const expected = round.map((_, i) => round[(((i + 1) * step) % round.length + round.length) % round.length]);
      assert.deepEqual(seen, expected, `${type}: ${key}`);
    }
    // The first focus again: Enter presses it and the message goes.
    await page.keyboard.press('Enter');
    await dialogGone(page, 'frmMessage');
    if (type === 'question') await waitResult(page, 'message returned yes=0 no=1');
  }

  // A question asked from the keyboard (Enter on the asking button): its
  // answers by keys alone.
  // (Yes and no alternate: each answer shows as a change.)
  const answers = [
    { keys: ['Enter'], expected: 'answered yes=0 no=1' },
    { keys: ['Tab', 'Enter'], expected: 'answered yes=1 no=0' },
    { keys: ['Escape'], expected: 'answered yes=0 no=1' },
    { keys: ['Shift+Tab', 'Enter'], expected: 'answered yes=1 no=0' },
    { keys: ['Tab', 'Escape'], expected: 'answered yes=0 no=1' },
    { keys: ['Tab', 'Tab', 'Tab', 'Enter'], expected: 'answered yes=1 no=0' },
  ];
  await setUp(page, { edText: 'Delete the record?' });
  for (const { keys, expected } of answers) {
    await page.focus(await selector(page, 'btnYesNo'));
    await page.keyboard.press('Enter');
    await dialogShown(page, 'frmMessage');
    await focusOn('btnNo');
    assert.deepEqual(await focused(), { on: 'btnNo', marked: true }, 'asked from the keyboard');
    for (const key of keys) await page.keyboard.press(key);
    await waitResult(page, expected);
    await dialogGone(page, 'frmMessage');
  }

  // An alert holds the focus on its one button: Enter confirms it.
  await setUp(page, { edType: 'info', edTitle: 'Saved', edText: 'Done' });
  await click(page, 'btnAlert');
  await page.waitForSelector('.swal2-popup.swal2-show');
  await page.waitForFunction(() => document.activeElement?.classList.contains('swal2-confirm'));
  await page.keyboard.press('Enter');
  await page.waitForSelector('.swal2-container', { state: 'detached' });
  await page.waitForFunction((id) => '#' + document.activeElement?.id === id, await inputOf(page, 'edConfirm'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an input box returns two values; one edit is masked; cancel and Esc leave both empty', async () => {
  const page = await openForm();
  const box = async (name) => inputOf(page, name, 'frmInputBox');
  const open = async (button) => {
    await click(page, button);
    await dialogShown(page, 'frmInputBox');
  };

  await setUp(page, { edTitle: 'Superior permission' });
  await open('btnInput');
  const shown = await page.evaluate(() => {
    const f = window.frmInputBox;
    const input = (e) => ({ visible: e.config.visible !== false, type: e.inputEl.dom.type, placeholder: e.inputEl.dom.placeholder });
    return {
      title: f.labTitleForm.el.textContent,
      lab1: f.lab1.el.textContent,
      lab2: f.lab2.el.textContent,
      ed1: input(f.ed1),
      ed2: input(f.ed2),
      no: f.btnNo.el.textContent.trim(),
      ok: f.btnOk.el.textContent.trim(),
    };
  });
  assert.deepEqual(shown, {
    title: 'Superior permission',
    lab1: 'E-mail',
    lab2: 'Password',
    ed1: { visible: true, type: 'text', placeholder: 'user@example.com' },
    ed2: { visible: true, type: 'password', placeholder: 'password' },
    no: 'No',
    ok: 'OK',
  });
  await page.waitForFunction(() => window.frmInputBox.imgTipo.el.querySelector('img')?.naturalWidth > 0);
  await page.fill(await box('ed1'), 'ann@example.com');
  await page.fill(await box('ed2'), 's3cret');
  await click(page, 'btnOk', 'frmInputBox');
  await waitResult(page, 'r1=[ann@example.com] r2=[s3cret] yes=0 no=0');
  await dialogGone(page, 'frmInputBox');

  // Typed and then cancelled, or left with Esc: nothing comes back.
  const leave = [
    (p) => click(p, 'btnNo', 'frmInputBox'),
    async (p) => {
      await p.focus(await box('ed1'));
      await p.keyboard.press('Escape');
    },
  ];
  for (const how of leave) {
    await open('btnInput');
    await page.fill(await box('ed1'), 'typed');
    await how(page);
    await waitResult(page, /^r1=\[\] r2=\[\]/);
    await dialogGone(page, 'frmInputBox');
  }

  // Without a second label: one edit, and that one is masked.
  await open('btnInputOne');
  assert.deepEqual(
    await page.evaluate(() => [window.frmInputBox.ed1.inputEl.dom.type, window.frmInputBox.ed2.config.visible]),
    ['password', false],
  );
  await page.fill(await box('ed1'), 'admin-pw');
  await click(page, 'btnOk', 'frmInputBox');
  await waitResult(page, /^r1=\[admin-pw\] r2=\[\]/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an alert of each type on the form: its settings, and confirm and dismiss reach the server', async () => {
  const cases = [
    { type: 'success', icon: 'success' },
    { type: 'info', icon: 'info' },
    { type: 'warning', icon: 'warning' },
    { type: 'error', icon: 'error' },
    { type: 'question', icon: 'question' },
    { type: 'anything', icon: 'success' },
  ];
  const page = await openForm();
  const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
  const confirmTarget = await inputOf(page, 'edConfirm');
  const dismissTarget = await inputOf(page, 'edDismiss');
  for (const c of cases) {
    for (const answer of ['confirm', 'dismiss']) {
      await setUp(page, { edType: c.type, edTitle: `Title ${c.type}`, edText: "It's <b>done</b>" });
      await click(page, 'btnAlert');
      await page.waitForSelector('.swal2-popup.swal2-show');
      const shown = await page.evaluate(() => ({
        title: document.querySelector('.swal2-title').textContent,
        html: document.querySelector('.swal2-html-container').innerHTML,
        width: document.querySelector('.swal2-popup').style.width,
        confirm: document.querySelector('.swal2-confirm').textContent,
        cancelShown: !!document.querySelector('.swal2-cancel') && document.querySelector('.swal2-cancel').offsetParent !== null,
        closeShown: !!document.querySelector('.swal2-close') && document.querySelector('.swal2-close').offsetParent !== null,
      }));
      assert.deepEqual(
        shown,
        { title: `Title ${c.type}`, html: 'Its <b>done</b>', width: '360px', confirm: 'OK', cancelShown: false, closeShown: true },
        c.type,
      );
      assert.ok(await page.isVisible(`.swal2-icon.swal2-${c.icon}`), c.type);
      await clickAsPerson(page, answer === 'confirm' ? '.swal2-confirm' : '.swal2-close');
      const target = answer === 'confirm' ? confirmTarget : dismissTarget;
      await page.waitForFunction((id) => document.activeElement && '#' + document.activeElement.id === id, target);
      await page.waitForSelector('.swal2-container', { state: 'detached' });
      assert.equal('#' + (await focused()), target, `${c.type} ${answer}`);
    }
  }
  await page.close();
});

test("an alert without a form uses the module's component; a form without ovSweetAlert stops the action", async () => {
  const page = await openForm();
  // A form alert confirmed first, then one of the module.
  await setUp(page, { edType: 'question', edTitle: 'Asked', edText: 'Only OK' });
  await click(page, 'btnAlert');
  await page.waitForSelector('.swal2-popup.swal2-show');
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached' });
  await click(page, 'btnAlertModule');
  await page.waitForSelector('.swal2-popup.swal2-show');
  assert.ok(await page.isVisible('.swal2-icon.swal2-question'));
  assert.equal(await page.isVisible('.swal2-cancel'), false);
  const answered = alertAnswered(page);
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached' });
  // Where the browser's focus lands after an alert depends on when
  // SweetAlert2 hands it back, so it is not asserted here; the server side of
  // the focus targets is covered by the alert test above.
  await answered;

  await click(page, 'btnAlertNoComponent');
  await dialogShown(page, 'frmMessage');
  assert.equal(
    await messageText(page),
    'ov_ShowSweetAlert Param Error: Put one uniSweetAlert component( named ovSweetAlert ) on paNoAlert',
  );
  assert.equal(await page.evaluate(() => window.frmMessage.labTitleForm.el.textContent), 'Ops! Error...');
  assert.match(await result(page), /^before/);
  await click(page, 'btnOk', 'frmMessage');
  await dialogGone(page, 'frmMessage');
  assert.match(await result(page), /^before/);
  await page.close();
});

test('an error before log-in is an alert and opens no message form', async () => {
  const page = await openForm();
  await setUp(page, { cbLogged: false, edType: 'error', edText: 'Connection failed' });
  await click(page, 'btnMessage');
  await page.waitForSelector('.swal2-popup.swal2-show');
  assert.equal(await page.textContent('.swal2-title'), 'Ops! Error...');
  assert.equal(await page.textContent('.swal2-html-container'), 'Connection failed');
  assert.ok(await page.isVisible('.swal2-icon.swal2-error'));
  await waitResult(page, /^message returned/);
  assert.equal(await page.evaluate(() => !!window.frmMessage), false);
  await clickAsPerson(page, '.swal2-confirm');
  await page.close();
});

test('a message or alert text with a script shows it as text and runs nothing', async () => {
  const hostile = '<script>window.__ran = 1</script><b>bold</b><img src=x onerror="window.__ran = 2">';
  const page = await openForm();
  await setUp(page, { edType: 'info', edText: hostile });
  await click(page, 'btnMessage');
  await dialogShown(page, 'frmMessage');
  const shown = await page.evaluate(() => {
    const memo = window.frmMessage.memoMensagem.el;
    return {
      text: memo.textContent.includes('<script>window.__ran = 1</script>'),
      bold: memo.querySelector('.centerTxt b')?.textContent,
      scripts: memo.querySelectorAll('.centerTxt script').length,
      handler: memo.querySelector('img')?.getAttribute('onerror') ?? null,
    };
  });
  assert.deepEqual(shown, { text: true, bold: 'bold', scripts: 0, handler: null });
  await click(page, 'btnOk', 'frmMessage');
  await dialogGone(page, 'frmMessage');

  await click(page, 'btnAlert');
  await page.waitForSelector('.swal2-popup.swal2-show');
  assert.match(await page.textContent('.swal2-html-container'), /<script>window.__ran = 1<\/script>bold/);
  assert.equal(await page.$$eval('.swal2-html-container [onerror]', (e) => e.length), 0);
  await clickAsPerson(page, '.swal2-confirm');
  await page.waitForSelector('.swal2-container', { state: 'detached' });
  assert.equal(await page.evaluate(() => window.__ran), undefined);
  await page.close();
});

test('a toast of each type shows its text; a sound comes from the sounds folder of its type', async () => {
  const cases = [
    { type: 'success', transition: 'slideLeftRightFade', sound: true },
    { type: 'info', transition: 'pinItUp', sound: false },
    { type: 'warning', transition: 'pinItUp', sound: false },
    { type: 'error', transition: 'slideLeftRightFade', sound: true },
  ];
  const page = await openForm();
  const sounds = [];
  page.on('request', (r) => {
    if (r.url().includes('/sounds/')) sounds.push(new URL(r.url()).pathname);
  });
  for (const c of cases) {
    const text = `Record "${c.type}" saved`;
    await setUp(page, { edType: c.type, edText: text, edTransition: c.transition, cbSound: c.sound, edDuration: '60000' });
    const played = c.sound && page.waitForRequest((r) => r.url().includes(`/sounds/${c.type}/`));
    await click(page, 'btnToast');
    await waitResult(page, /^toast sent/);
    const toast = `.ov-toast.ov-toast-${c.type}`;
    await page.waitForSelector(`${toast}.ov-toast-in`);
    if (played) await played;
    assert.equal(await page.textContent(`${toast} .ov-toast-text`), text);
    assert.equal(await page.$$eval(`${toast} .ov-toast-progress`, (e) => e.length), 1);
    await clickAsPerson(page, toast); // a click closes it
    await page.waitForSelector(toast, { state: 'detached' });
  }
  assert.deepEqual(sounds, ['/files/js/toasty/dist/sounds/success/1.mp3', '/files/js/toasty/dist/sounds/error/1.mp3']);
  // Every type's sound is served as audio, and the browser can play it.
  for (const { type } of cases) {
    const url = `/files/js/toasty/dist/sounds/${type}/1.mp3`;
    const answer = await page.request.get(app.url + url);
    assert.equal(answer.status(), 200, url);
    assert.equal(answer.headers()['content-type'], 'audio/mpeg', url);
    const seconds = await page.evaluate((u) => new Promise((resolve, reject) => {
      const audio = new Audio(u);
      audio.addEventListener('loadedmetadata', () => resolve(audio.duration));
      audio.addEventListener('error', () => reject(new Error(`${u}: media error ${audio.error?.code}`)));
    }), url);
    assert.ok(seconds > 0.1 && seconds < 2, `${url}: ${seconds} s`);
  }

  // A toast goes by itself after its time; a type the library lacks sends nothing.
  await setUp(page, { edType: 'info', edText: 'brief', cbSound: false, edDuration: '300' });
  await click(page, 'btnToast');
  await page.waitForSelector('.ov-toast-info');
  await page.waitForSelector('.ov-toast-info', { state: 'detached' });
  await setUp(page, { edType: 'danger', edText: 'nothing' });
  await click(page, 'btnToast');
  await waitResult(page, /^toast sent/);
  assert.equal(await page.$$eval('.ov-toast', (e) => e.length), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the No and ticket buttons end the session only when the No caption holds the restart word', async () => {
  const cases = [
    { restart: 'RESTART', button: 'btnNo', ends: true },
    { restart: 'restart', button: 'btnTicket', ends: true },
    { restart: '', button: 'btnNo', ends: false },
    { restart: 'reboot', button: 'btnTicket', ends: false },
  ];
  for (const c of cases) {
    const page = await openForm();
    await setUp(page, { edType: 'error', edText: 'Failed', edCancel: 'Cancel and restart', edRestart: c.restart });
    await click(page, 'btnMessage');
    await dialogShown(page, 'frmMessage');
    await click(page, c.button, 'frmMessage');
    if (c.ends) {
      await page.waitForURL(/\/ov\/end/);
    } else {
      await dialogGone(page, 'frmMessage');
      await setUp(page, { edType: 'info', edText: 'still here' });
      await click(page, 'btnMessage');
      await waitResult(page, 'message returned yes=0 no=1');
      assert.match(page.url(), /\/$/);
    }
    await page.close();
  }
});
