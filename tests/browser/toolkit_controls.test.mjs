// The control pass and the edit pass seen from a browser: the core test
// application shows its demonstration form (tests/coreapp, one control per
// directive) as the session's main screen, runs both passes and the edit
// masks when the form is made, and again on "Run the passes again".
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowserContexts, root, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const T = { timeout: 90_000 };

let app;
let browsers;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmToolkitControls' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

// A new session whose form is drawn; window.open only records its calls.
async function openForm(t) {
  const context = await browsers.newContext();
  t.after(() => context.close());
  await context.addInitScript(() => {
    window.__opened = [];
    window.open = (url, target) => { window.__opened.push([url, target]); return null; };
  });
  // The theme's web fonts live outside: their failed loads are no fault here.
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(String(err)));
  page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') &&
    errors.push(m.text()));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(app.url + '/');
  await page.waitForFunction(() => window.MainForm && window.MainForm.labTheme &&
    window.MainForm.labTheme.el.textContent !== '');
  return page;
}

const idOf = (page, name) => page.evaluate((n) => window.MainForm[n].config.jsName + '_id', name);
const inputOf = async (page, name) => '#' + await idOf(page, name) + '-inputEl';
const text = (page, name) => page.evaluate((n) => window.MainForm[n].el.textContent, name);

// Echoes the masked edits and waits for the answer: "Echo" also counts.
async function roundTrip(page) {
  const before = await text(page, 'labPing');
  await clickAsPerson(page, '#' + await idOf(page, 'btnEcho'));
  await page.waitForFunction((b) => window.MainForm.labPing.el.textContent !== b, before);
}

async function runPassesAgain(page) {
  await clickAsPerson(page, '#' + await idOf(page, 'btnAgain'));
  await roundTrip(page);
}

// What the passes made, as the browser holds it: control names and their
// captions, classes, geometry and client events.
const snapshot = (page) => page.evaluate(() => [...window.ov.controls.values()]
  .filter((c) => c.name !== 'labPing')
  .map((c) => JSON.stringify([c.name, c.config.caption, c.config.cls, c.config.left, c.config.width,
    c.config.hint, c.config.clientEvents, c.config.fieldLabel]))
  .sort());

test('a second and third run of the passes changes nothing', T, async (t) => {
  const page = await openForm(t);
  await runPassesAgain(page);
  const twice = await snapshot(page);
  await runPassesAgain(page);
  assert.deepEqual(await snapshot(page), twice);

  // The label icon: one icon with its classes and one caption after three runs.
  const label = await page.evaluate(() => {
    const el = window.MainForm.labMail.el;
    return { icons: [...el.querySelectorAll('i')].map((i) => i.className), text: el.textContent,
      spans: el.querySelectorAll('span').length };
  });
  assert.deepEqual(label, { icons: ['text-primary fas fa-envelope fa-2x'], text: 'Mail', spans: 1 });

  // One link button beside the link edit, the edit narrowed once.
  const buttons = await page.evaluate(() => [...window.ov.controls.values()]
    .filter((c) => c.name.startsWith('ovBtn')).map((c) => c.name).sort());
  assert.deepEqual(buttons, ['ovBtnEmail_edMail', 'ovBtnLink_edLink', 'ovBtnPhone_edDial']);
  const geometry = await page.evaluate(() => {
    const { edLink, ovBtnLink_edLink: button } = window.MainForm;
    return [edLink.config.width, button.config.left, button.config.width, button.el.querySelector('span i').className];
  });
  assert.deepEqual(geometry, [173, 8 + 173 + 2, 25, 'fas fa-link fa-1x']);

  // One required mark.
  assert.equal(await page.evaluate(() => [...window.ov.controls.values()]
    .filter((c) => c.name === 'ov__RequirededRequired').length), 1);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.bringtofront').length), 1);
});

test('the link button opens http and https addresses only', T, async (t) => {
  const page = await openForm(t);
  const input = await inputOf(page, 'edLink');
  const button = '#' + await idOf(page, 'ovBtnLink_edLink');
  const cases = [
    ['example.com', 'http://example.com'],
    ['  https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['javascript:window.pwned=1//http', null],
    [' JavaScript:window.pwned=1', null],
    ['data:text/html,<script>window.pwned=1</script>', null],
  ];
  for (const [typed, expected] of cases) {
    await page.evaluate(() => { window.__opened = []; });
    await page.fill(input, typed);
    await clickAsPerson(page, button);
    await roundTrip(page);
    const opened = await page.evaluate(() => window.__opened);
    assert.deepEqual(opened, expected ? [[expected, '_blank']] : [], typed);
  }
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});

test('the dial button calls only the digits, + * and #', T, async (t) => {
  const page = await openForm(t);
  // Navigation to tel: is recorded, not followed.
  await page.evaluate(() => {
    window.__dialled = [];
    const original = window.Function;
    window.Function = function (...args) {
      const body = String(args[args.length - 1]).replace('window.location.href=', 'window.__dialled.push(') ;
      if (body !== String(args[args.length - 1])) args[args.length - 1] = body + ')';
      return original(...args);
    };
  });
  await page.fill(await inputOf(page, 'edDial'), '+55 (11) 9876-5432#*"x;alert(1)');
  await clickAsPerson(page, '#' + await idOf(page, 'ovBtnPhone_edDial'));
  await roundTrip(page);
  assert.deepEqual(await page.evaluate(() => window.__dialled), ['tel://+551198765432%23*1']);
});

test('a hint tip shows its title and colour classes', T, async (t) => {
  const page = await openForm(t);
  await page.hover('#' + await idOf(page, 'btnTip'));
  await page.waitForSelector('.ov-tip');
  const tip = await page.evaluate(() => {
    const el = document.querySelector('.ov-tip');
    return { cls: [...el.classList].sort(), title: el.querySelector('.ov-tip-title').textContent,
      body: el.querySelector('.ov-tip-body').textContent.trim() };
  });
  assert.deepEqual(tip, {
    cls: ['ov-tip', 'ov-tip-info-light', 'ov-tip-text-info-light', 'ov-tip-title-info-light'],
    title: 'search',
    body: 'x',
  });
});

test('focus takes the theme focus colour and tells the router; blur restores', T, async (t) => {
  const page = await openForm(t);
  const [focusColour, editColour] = (await text(page, 'labTheme')).split('|');
  const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
  const input = await inputOf(page, 'edRequired');
  const background = () => page.$eval(input, (el) => el.style.backgroundColor);

  await clickAsPerson(page, input);
  await page.waitForFunction(() => window.MainForm.labRouter.el.textContent.startsWith('_onFocus'));
  assert.equal(await text(page, 'labRouter'), '_onFocus pform=MainForm pobj=edRequired');
  assert.equal(await background(), rgb(focusColour));

  await clickAsPerson(page, await inputOf(page, 'edCnpj'));
  await page.waitForFunction(() => window.MainForm.labRouter.el.textContent.includes('edCnpj'));
  assert.equal(await background(), rgb(editColour));

  // A read-only edit has no focus handlers.
  assert.deepEqual(await page.evaluate(() => window.MainForm.edReadOnly.config.clientEvents ?? {}), {});
});

test('masks shape typing, the server keeps what the mask accepts, keyboard:off', T, async (t) => {
  const page = await openForm(t);
  const cnpj = await inputOf(page, 'edCnpj');
  await clickAsPerson(page, cnpj);
  await page.keyboard.type('11222333000181');
  assert.equal(await page.$eval(cnpj, (el) => el.value), '11.222.333/0001-81');

  // mask:date on a plain edit is the edit's own mask, kept by the server too.
  const date = await inputOf(page, 'edDate');
  await clickAsPerson(page, date);
  await page.keyboard.type('31122026');
  assert.equal(await page.$eval(date, (el) => el.value), '31/12/2026');
  await page.keyboard.press('Tab');
  await roundTrip(page);
  assert.equal(await text(page, 'labEcho'), '11.222.333/0001-81|31/12/2026');

  assert.equal(await page.$eval(await inputOf(page, 'edKeyboard'), (el) => el.getAttribute('inputmode')), 'none');
});

test('the other directives: floating label, stacked icon, button icon, panels and media', T, async (t) => {
  const page = await openForm(t);
  const seen = await page.evaluate(() => {
    const f = window.MainForm;
    const kids = (name) => f[name]._kids.map((k) => k.name);
    return {
      formLabel: [f.ov__FormLabeledFormLabel.el.textContent, f.ov__FormLabeledFormLabel.config.left],
      stack: [...f.labStack.el.querySelectorAll('i')].map((i) => i.className),
      save: f.btnSave.el.innerHTML.replace(/\s+/g, ' '),
      iconOnly: f.btnIconOnly.el.textContent.trim(),
      round: f.paRound.config.cls,
      border: f.paBorder.config.cls,
      inputIcon: [f.edInputIcon.config.cls, f.edInputIcon.config.fieldLabel],
      memo: f.memNotes.config.clientEvents.afterrender,
      media: [kids('paPdf'), kids('paVideo'), kids('paImg'), kids('paCarousel'), kids('paQr')],
      carousel: f.ovCarouselViewer_paCarousel.config.hint,
      pdf: f.ovPdfViewer_paPdf.config.url,
    };
  });
  assert.deepEqual(seen.formLabel, ['Name', 11]);
  assert.deepEqual(seen.stack, ['fas fa-square fa-stack-2x text-danger', 'fas fa-flag fa-stack-1x fa-inverse']);
  assert.match(seen.save, /<span class="align-btn-caption">Save<\/span><br><i class="fas fa-save fa-1x"><\/i>/);
  assert.equal(seen.iconOnly, '');
  assert.deepEqual(seen.round, ['clsRoundPaneltopleft', 'card-light']);
  assert.deepEqual(seen.border, ['ov-border-bottom', 'color-silver-light', 'clsRoundPanel']);
  assert.deepEqual(seen.inputIcon, [['inputWithIcon', 'inputIconBg'],
    '<i class="fas fa-envelope fa-lg fa-fw" aria-hidden="true"></i>']);
  assert.match(seen.memo, /e\.key=='Enter'/);
  assert.deepEqual(seen.media, [['ovPdfViewer_paPdf'], ['ovVideoViewer_paVideo'], ['ovImgViewer_paImg'],
    ['ovCarouselViewer_paCarousel'], ['ovQrCode_paQr']]);
  assert.equal(seen.carousel, '[[bscarousel:a.png|bscarousel:b.jpg|center:parent xy]]');
  assert.equal(seen.pdf, 'about:blank');

  // Enter in the memo stays in the memo.
  await clickAsPerson(page, await inputOf(page, 'memNotes'));
  await page.keyboard.type('a');
  await page.keyboard.press('Enter');
  await page.keyboard.type('b');
  assert.equal(await page.$eval(await inputOf(page, 'memNotes'), (el) => el.value), 'a\nb');
});

// The picture as jsQR reads it in the page: [text, width, height].
async function readQr(page, name) {
  await page.addScriptTag({ path: join(root, 'files', 'vendor', 'jsqr', 'jsQR.js') });
  return page.evaluate(async (n) => {
    const img = window.MainForm[n].el.querySelector('img');
    const picture = new Image();
    picture.src = img.src;
    await picture.decode();
    const canvas = document.createElement('canvas');
    canvas.width = picture.naturalWidth;
    canvas.height = picture.naturalHeight;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(picture, 0, 0);
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height);
    const code = window.jsQR(data.data, canvas.width, canvas.height);
    return [code && code.data, canvas.width, canvas.height];
  }, name);
}

test('QR pictures read back exactly; an over-long text is refused with a message', T, async (t) => {
  const page = await openForm(t);
  const [hinted, width, height] = await readQr(page, 'ovQrCode_paQr');
  assert.equal(hinted, 'https://example.com/a%C3%A7%C3%A3o');
  assert.ok(width > 145 && width === height && width % 5 === 0, `${width}x${height}`);

  const imgSrc = (name) => page.evaluate((n) => window.MainForm[n].el.querySelector('img').src, name);
  await page.fill(await inputOf(page, 'edQrText'), 'ação');
  await clickAsPerson(page, '#' + await idOf(page, 'btnQrImage'));
  await page.waitForFunction(() => window.MainForm.imgQr.el.querySelector('img').src.includes('/ov/res/'));
  assert.deepEqual(await readQr(page, 'imgQr'), ['ação', 145, 145]);

  // Into the QR child of a panel.
  await clickAsPerson(page, '#' + await idOf(page, 'btnQrPanel'));
  await roundTrip(page);
  assert.deepEqual(await readQr(page, 'ovQrCode_paQr'), ['ação', 145, 145]);

  // The encoder's refusal reaches the user as the application's error report.
  const before = await imgSrc('imgQr');
  await page.fill(await inputOf(page, 'edQrText'), 'x'.repeat(5000));
  await clickAsPerson(page, '#' + await idOf(page, 'btnQrImage'));
  // (before log-in an error is an alert)
  await page.waitForFunction(() => /Msg:/.test(document.querySelector('.swal2-html-container')?.textContent));
  assert.match(await page.textContent('.swal2-html-container'), /QR code cannot hold this text \(5000 bytes\)/);
  assert.equal(await imgSrc('imgQr'), before);
});
