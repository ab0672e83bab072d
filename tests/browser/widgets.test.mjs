// The widget pass seen from browsers, on the widget demonstration screen of
// the core test application (tests/coreapp/WidgetDemoForm): label widgets,
// check boxes, switches and radio options bound to a memory table, tab and
// pill bars over ten sheets, and chart frames drawn by Chromium.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowserContexts, openLoopbackPage, startApp } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

const APP = 'tests/coreapp/ov_core_test_app';
const LIMIT = { timeout: 90_000 };
const HOSTILE = 'x"</script><script>window.pwned=1</script>';

let app;
let browsers;

before(async () => {
  app = await startApp(APP, { env: { OV_TEST_MAIN: 'TfrmWidgetDemo' } });
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await app?.stop();
});

async function openSession(t) {
  const page = await openLoopbackPage(browsers, t, app.url + '/');
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  // The ready handler lays the screen out and reports the record.
  await page.waitForFunction(() => window.MainForm?.labRecord?.el.textContent.startsWith('browse'));
  return page;
}

const elementId = (page, name) => page.evaluate((n) => window.MainForm[n].config.jsName + '_id', name);
const inside = async (page, name, selector) => `#${await elementId(page, name)} ${selector}`;
const record = (page) => page.evaluate(() => window.MainForm.labRecord.el.textContent);
const active = (page) => page.evaluate(() => window.MainForm.labActive.el.textContent);
const post = (page, event, params) => page.evaluate(([e, p]) =>
  window.ajaxRequest(window.MainForm.htmlFrame, e, p), [event, params]);

async function waitText(page, name, expected) {
  await page.waitForFunction(([n, x]) => window.MainForm[n].el.textContent === x, [name, expected]);
}

// The input of a check box, switch or radio option label.
async function input(page, name) {
  return page.evaluate((n) => {
    const el = window.MainForm[n].el.querySelector('input');
    return el && { checked: el.checked, disabled: el.disabled, type: el.type };
  }, name);
}

// A click where the box is drawn (the input itself is transparent, under
// its label's drawing: the wait takes that label for the input, and `force`
// keeps playwright from refusing it as covered).
async function clickWidget(page, name) {
  await clickAsPerson(page, await inside(page, name, 'input'), { force: true });
}

// Until the server has answered the posts before: events run in order, and
// the screen counts its reports.
async function settle(page) {
  const before = await page.evaluate(() => Number(window.MainForm.labReports.el.textContent));
  await clickAsPerson(page, '#' + await elementId(page, 'btnPost'));
  // Answers to posts sent just before may raise the count first: the Post
  // click's own answer is the one that shows the record browsing.
  await page.waitForFunction((b) => Number(window.MainForm.labReports.el.textContent) > b &&
    window.MainForm.labRecord.el.textContent.startsWith('browse'), before);
}

test('label widgets draw headings, alerts, tiles, buttons and inputs', LIMIT, async (t) => {
  const page = await openSession(t);
  // Three passes and more: the create, the ready handler's two, the Edit click's.
  await clickAsPerson(page, '#' + await elementId(page, 'btnEdit'));
  await page.waitForFunction(() => window.MainForm.labRecord.el.textContent.startsWith('edit'));
  const seen = await page.evaluate(() => {
    const el = (n) => window.MainForm[n].el;
    const q = (n, s) => el(n).querySelector(s);
    return {
      headings: el('labHeading').querySelectorAll('h5').length,
      heading: q('labHeading', 'h5')?.textContent,
      headingClass: el('labHeading').classList.contains('align-label-left-center'),
      alert: !!q('labAlert', '.alert.alert-warning .fa-exclamation-triangle'),
      alertText: el('labAlert').textContent.trim(),
      alertWord: q('labAlert', 'h5')?.textContent.trim(),
      themed: q('labThemed', '.ov-themed-alert-title')?.textContent,
      themedIcon: !!q('labThemed', 'i.fas.fa-info-circle'),
      tile: [q('labFeature', '.feature-tiles h3')?.textContent, q('labFeature', 'p')?.textContent],
      icon: !!q('labIcon', 'i.fa-camera') && el('labIcon').textContent.trim(),
      button: q('labButton', 'button.btn.btn-primary')?.textContent,
      input: q('labInput', 'input.form-control')?.placeholder.trim(),
      email: [q('labEmail', 'input')?.type, q('labEmail', 'input')?.placeholder.trim(),
        !!q('labEmail', 'i.fa-envelope')],
      date: q('labDate', 'input')?.getAttribute('data-inputmask'),
    };
  });
  assert.deepEqual(seen, {
    headings: 1,
    heading: 'Pessoas',
    headingClass: true,
    alert: true,
    alertText: seen.alertText,
    alertWord: seen.alertWord,
    themed: 'Aviso geral',
    themedIcon: true,
    tile: ['Imprimir', 'Relatorios'],
    icon: 'Foto',
    button: 'Enviar agora',
    input: 'Seu nome',
    email: ['email', 'E-mail', true],
    date: "'alias': 'dd/mm/yyyy'",
  });
  assert.ok(seen.alertWord, 'the session word heads the alert');
  assert.equal(seen.alertText, seen.alertWord + 'Confira os dados');
});

test('bound switches and radio options follow their fields and write only while editing', LIMIT, async (t) => {
  const page = await openSession(t);
  assert.equal(await record(page), 'browse N F A');
  assert.deepEqual(await input(page, 'labCheck'), { checked: true, disabled: false, type: 'checkbox' });
  assert.deepEqual(await input(page, 'labSwitch'), { checked: false, disabled: true, type: 'checkbox' });
  for (const [name, checked] of [['bsrgpTipo01_F_db', true], ['bsrgpTipo02_J_db', false],
    ['bsrgpTipoPessoa01_A_db', true], ['bsrgpTipoPessoa02_B_db', false]])
    assert.deepEqual(await input(page, name), { checked, disabled: true, type: 'radio' }, name);

  // An unbound check box flips on the server: its next post carries the new state.
  await clickWidget(page, 'labCheck');
  await page.waitForFunction(() => window.MainForm.labCheck.el.innerHTML.includes("'bschk=0'"));
  assert.equal((await input(page, 'labCheck')).checked, false);

  // Posts while browsing change nothing.
  await post(page, 'bsswt', ['bsswt=0', 'swt=labSwitch', 'field=ativo', 'query=qryPessoas', 'form=MainForm']);
  await post(page, 'bsrgp', ['bsrgp=bsrgpTipo02_J_db', 'field=tipo', 'value=J', 'radio=2',
    'query=qryPessoas', 'form=MainForm']);
  await settle(page);
  assert.equal(await record(page), 'browse N F A');

  await clickAsPerson(page, '#' + await elementId(page, 'btnEdit'));
  await waitText(page, 'labRecord', 'edit N F A');
  assert.deepEqual(await input(page, 'labSwitch'), { checked: false, disabled: false, type: 'checkbox' });
  await clickWidget(page, 'labSwitch');
  await page.waitForFunction(() => /^edit [^N] F A$/.test(window.MainForm.labRecord.el.textContent));
  const yes = (await record(page)).split(' ')[1];
  assert.equal((await input(page, 'labSwitch')).checked, true);

  await clickWidget(page, 'bsrgpTipo02_J_db');
  await waitText(page, 'labRecord', `edit ${yes} J A`);
  assert.equal((await input(page, 'bsrgpTipo01_F_db')).checked, false);
  assert.equal((await input(page, 'bsrgpTipo02_J_db')).checked, true);
  // "TipoPessoa" is another group: untouched.
  assert.equal((await input(page, 'bsrgpTipoPessoa01_A_db')).checked, true);

  // Forged posts naming other fields, values or labels write only what the
  // named label itself is bound to, or nothing.
  await post(page, 'bsswt', ['bsswt=0', 'swt=labCheck', 'field=tipo', 'query=qryPessoas', 'form=MainForm']);
  await post(page, 'bsrgp', ['bsrgp=bsrgpTipoPessoa02_B_db', 'field=ativo', 'value=Z', 'radio=2',
    'query=qryPessoas', 'form=MainForm']);
  await post(page, 'bsrgp', ['bsrgp=labSwitch', 'field=tipo', 'value=Q', 'query=qryPessoas', 'form=MainForm']);
  await post(page, 'bschk', ['bschk=0', 'chk=labNoSuch', 'field=tipo', 'query=qryPessoas', 'form=MainForm']);
  await settle(page);
  assert.equal(await record(page), `browse ${yes} J B`);

  // Posted: the switch keeps its state and is disabled again.
  assert.deepEqual(await input(page, 'labSwitch'), { checked: true, disabled: true, type: 'checkbox' });
  assert.equal((await input(page, 'bsrgpTipoPessoa02_B_db')).checked, true);
});

// The captions of the bar's tabs and whether it shows its arrows.
const bar = (page, name) => page.evaluate((n) => {
  const el = window.MainForm[n].el;
  return {
    tabs: [...el.querySelectorAll(n === 'labTabs' ? 'a.nav-link' : 'button[id$="_TabLeft"] > span')]
      .map((a) => a.textContent.trim()),
    left: !!el.querySelector('.fa-arrow-left'),
    right: !!el.querySelector('.fa-arrow-right'),
  };
}, name);
const sheets = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => `Sheet ${from + i}`);

test('tab and pill bars show seven tabs, move by arrows, activate and close sheets', LIMIT, async (t) => {
  const page = await openSession(t);
  assert.deepEqual(await bar(page, 'labTabs'), { tabs: sheets(0, 6), left: false, right: true });
  assert.deepEqual(await bar(page, 'labPills'), { tabs: sheets(0, 6), left: false, right: true });
  assert.equal(await page.evaluate(() => window.MainForm.pgSheets._bar.hidden), true, 'the own strip is hidden');

  await clickAsPerson(page, await inside(page, 'labTabs', 'button:has(.fa-arrow-right)'));
  await page.waitForFunction(() => window.MainForm.labTabs.el.querySelector('.fa-arrow-left'));
  assert.deepEqual(await bar(page, 'labTabs'), { tabs: sheets(3, 9), left: true, right: false });
  await clickAsPerson(page, await inside(page, 'labTabs', 'a.nav-link:text-is("Sheet 8")'));
  await waitText(page, 'labActive', 'tsSheet8 10');
  assert.match(await page.evaluate(() => window.MainForm.labTabs.el.querySelector('a.active').textContent), /Sheet 8/);
  await clickAsPerson(page, await inside(page, 'labTabs', 'button:has(.fa-arrow-left)'));
  await page.waitForFunction(() => window.MainForm.labTabs.el.querySelector('.fa-arrow-right'));
  assert.deepEqual(await bar(page, 'labTabs'), { tabs: sheets(0, 6), left: false, right: true });

  // A sheet that may not close has no close icon, and a forged close is refused.
  await clickAsPerson(page, await inside(page, 'labPills', 'button:has-text("Sheet 2")'));
  await waitText(page, 'labActive', 'tsSheet2 10');
  assert.equal(await page.evaluate(() => !!window.MainForm.labPills.el.querySelector('.fa-times')), false);
  await post(page, 'bspills', ['bspills=tsSheet2', 'tab=_closeTab', 'form=MainForm', 'pgcontrol=pgSheets']);
  // Nor does a sheet close that is not the active one.
  await post(page, 'bspills', ['bspills=tsSheet5', 'tab=_closeTab', 'form=MainForm', 'pgcontrol=pgSheets']);
  await clickAsPerson(page, await inside(page, 'labPills', 'button:has-text("Sheet 1")'));
  await waitText(page, 'labActive', 'tsSheet1 10');

  await clickAsPerson(page, await inside(page, 'labPills', 'a:has(.fa-times)'));
  await page.waitForFunction(() => window.MainForm.labActive.el.textContent.endsWith(' 9'));
  assert.deepEqual((await bar(page, 'labPills')).tabs, ['Sheet 0', 'Sheet 2', ...sheets(3, 7)]);

  // Close-all closes every sheet but the first, a sheet without a close
  // icon too.
  await clickAsPerson(page, await inside(page, 'labPills', 'button:has(.fa-window-close)'));
  await page.waitForFunction(() => window.MainForm.labActive.el.textContent.endsWith(' 1'));
  assert.deepEqual((await bar(page, 'labPills')).tabs, ['Sheet 0']);
  assert.deepEqual((await bar(page, 'labTabs')).tabs, ['Sheet 0']);
});

test('charts draw in Chromium with their palettes and labels as text', LIMIT, async (t) => {
  const page = await openSession(t);
  await page.waitForFunction(() => window.Chart && Object.keys(window.Chart.instances).length === 2 &&
    document.querySelector('#ov_gauge1 svg'));
  const charts = await page.evaluate(() => {
    const byId = {};
    for (const chart of Object.values(window.Chart.instances)) {
      const { data } = chart;
      // Drawn: some pixel of the canvas is not blank.
      const { width, height } = chart.canvas;
      const pixels = chart.ctx.getImageData(0, 0, width, height).data;
      byId[chart.canvas.id] = {
        labels: data.labels,
        values: data.datasets.map((d) => d.data),
        colours: data.datasets[0].backgroundColor,
        drawn: pixels.some((v) => v !== 0),
      };
    }
    return byId;
  });
  assert.deepEqual(charts['chart-doughnut1'], {
    labels: ['Norte', HOSTILE, 'Sul'],
    values: [[987.25, 20, 5]],
    colours: ['#228c49', '#37a266', '#4eb485'],
    drawn: true,
  });
  assert.deepEqual(charts['chart-bars1'].values, [[987.25, 20, 5], [10, 30, 40]]);
  assert.equal(charts['chart-bars1'].drawn, true);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  const frames = await page.evaluate(() => window.MainForm.frBars.el.innerHTML + window.MainForm.frDoughnut.el.innerHTML);
  assert.ok(frames.includes('987.25') && !frames.includes('987,25'));
  await page.waitForFunction(() => [...document.querySelectorAll('#ov_gauge1 svg text')]
    .some((e) => e.textContent.trim() === '987'));
});

test('viewer frames show a carousel and a picture; card panels a header and round corners', LIMIT, async (t) => {
  const page = await openSession(t);
  const seen = await page.evaluate(() => {
    const frame = (n) => window.MainForm[n].el;
    const carousel = frame('ovCarouselViewer_paCarousel').querySelector('.carousel');
    return {
      slides: [...carousel.querySelectorAll('.carousel-item img')].map((i) => i.getAttribute('src')),
      targets: [...carousel.querySelectorAll('.carousel-indicators li')]
        .map((li) => li.dataset.target === '#' + carousel.id),
      title: window.MainForm.paCardHeader.el.querySelector('.card.card-primary h3.card-title')?.textContent,
      round: window.MainForm.paRound.el.classList.contains('clsRoundPanelForm'),
    };
  });
  assert.deepEqual(seen, {
    slides: ['files/images/default/1.jpg', 'files/images/default/2.jpg'],
    targets: [true, true],
    title: 'Dados do cliente',
    round: true,
  });
  // The picture is served, and the carousel's own controls move it.
  await page.waitForFunction(() => window.MainForm.ovImgViewer_paPicture.el
    .querySelector('img.img-responsive.ov-zoomer')?.naturalWidth > 0);
  await clickAsPerson(page, await inside(page, 'ovCarouselViewer_paCarousel', '.carousel-control-next'));
  await page.waitForFunction(() => window.MainForm.ovCarouselViewer_paCarousel.el
    .querySelector('.carousel-item.active img')?.getAttribute('src') === 'files/images/default/2.jpg');
});
