// The browser runtime on its own: a fake server (runtime-fixture/) plays the
// C++ server's side of web/runtime/PROTOCOL.md while Chromium runs
// web/runtime/ov-runtime.js exactly as the server will serve it.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { walkFocus } from './lib/tab_walk.mjs';
import { FakeServer, hasEvent } from './runtime-fixture/fake-server.mjs';

const runtimeDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'runtime');

let server;
let browser;

before(async () => {
  server = new FakeServer(runtimeDir);
  await server.start();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// ---- building trees ----

function mainForm(props = {}) {
  return {
    id: 1, cls: 'Form', parent: 0,
    props: { name: 'MainForm', jsName: 'O1', path: 'MainForm', windowMode: 'page', borderStyle: 'bsNone',
      shown: true, visible: true, enabled: true, width: 800, height: 600, ...props },
  };
}

// A control of MainForm: jsName O<id>, reachable as MainForm.<name>.
function child(id, cls, parent, props = {}) {
  const name = props.name ?? `c${id}`;
  return {
    id, cls, parent,
    props: { name, jsName: `O${id}`, path: `MainForm.${name}`, visible: true, enabled: true,
      left: 10, top: 10 + 30 * id, width: 150, height: 24, ...props },
  };
}

// ---- driving the page ----

// Loads the page shell with `batch` as its boot batch; resolves once the
// runtime has posted its first screen event, i.e. it is running.
async function open(t, batch, viewport = { width: 1000, height: 700 }) {
  server.load(batch);
  const page = await browser.newPage();
  t.after(() => page.close());
  page.errors = [];
  // (The fake server has no favicon: the browser's request for it is no fault here.)
  page.on('console', (m) => m.type() === 'error' && !m.location().url.endsWith('/favicon.ico') &&
    page.errors.push(m.text()));
  page.on('pageerror', (err) => page.errors.push(String(err)));
  await page.setViewportSize(viewport);
  await page.goto(`${server.url}/`);
  await server.waitFor((p) => hasEvent(p, 'screen'), 0, 'screen event');
  return page;
}

// Hands batches to the page through a real post and answer.
async function deliver(page, ...batches) {
  const seq = server.answer((p) => hasEvent(p, 'poke'), batches);
  await page.evaluate(() => ov.post(0, 'poke'));
  await page.waitForFunction((s) => ov.seq >= s, seq);
}

const rectOf = (page, jsName) => page.evaluate((js) => {
  const r = document.getElementById(`${js}_id`).getBoundingClientRect();
  return [r.x, r.y, r.width, r.height];
}, jsName);

const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

// ---- layout ----

const LAYOUT_TREE = [
  mainForm(),
  child(2, 'Panel', 1, { name: 'top', align: 'alTop', height: 50 }),
  child(3, 'Panel', 1, { name: 'bottom', align: 'alBottom', height: 40, alignWithMargins: true, margins: [5, 6, 7, 8] }),
  child(4, 'Panel', 1, { name: 'left', align: 'alLeft', width: 120 }),
  child(5, 'Panel', 1, { name: 'client', align: 'alClient', left: 0, top: 0, width: 600, height: 400 }),
  child(6, 'Panel', 5, { name: 'side', align: 'alRight', width: 100 }),
  child(7, 'Panel', 6, { name: 'sideFill', align: 'alClient' }),
  child(8, 'Button', 5, { name: 'stretched', caption: 'wide', left: 10, top: 20, width: 100, height: 30, anchors: ['akLeft', 'akTop', 'akRight'] }),
  child(9, 'Label', 5, { name: 'corner', caption: 'corner', left: 300, top: 200, width: 80, height: 20, anchors: ['akRight', 'akBottom'] }),
];

// [x, y, width, height] of each control, left to right, for a viewport.
function expectedLayout(vw, vh) {
  const clientW = vw - 120;
  const clientH = vh - 50 - (6 + 40 + 8);
  return {
    O2: [0, 0, vw, 50],
    O3: [5, vh - 8 - 40, vw - 5 - 7, 40],
    O4: [0, 50, 120, clientH],
    O5: [120, 50, clientW, clientH],
    O6: [vw - 100, 50, 100, clientH],
    O7: [vw - 100, 50, 100, clientH],
    O8: [130, 70, 100 + (clientW - 600), 30],
    O9: [120 + 300 + (clientW - 600), 50 + 200 + (clientH - 400), 80, 20],
  };
}

for (const dir of ['ltr', 'rtl']) {
  test(`Align layout of nested panels and anchors follow a resize (${dir})`, async (t) => {
    const page = await open(t, { rtl: dir === 'rtl', create: LAYOUT_TREE });
    const check = async (vw, vh) => {
      for (const [js, [x, y, w, h]] of Object.entries(expectedLayout(vw, vh))) {
        const mirroredX = dir === 'rtl' ? vw - x - w : x;
        assert.deepEqual(await rectOf(page, js), [mirroredX, y, w, h], `${js} at ${vw}x${vh}`);
      }
    };
    await check(1000, 700);
    await page.setViewportSize({ width: 900, height: 650 });
    await page.waitForFunction(() => innerWidth === 900);
    await nextFrame(page);
    await check(900, 650);
    assert.equal(await page.evaluate(() => document.dir), dir);
  });
}

// ---- the control objects ----

test('element ids come from jsName, and the control object is window[jsName] and MainForm.<name>', async (t) => {
  const page = await open(t, {
    create: [
      mainForm(),
      child(2, 'Edit', 1, { name: 'edName', text: 'x' }),
      child(3, 'CheckBox', 1, { name: 'cbAgree', caption: 'agree' }),
      child(4, 'ComboBox', 1, { name: 'cbColour', items: ['red', 'green'] }),
      child(5, 'Memo', 1, { name: 'mmNote' }),
      child(6, 'Button', 1, { name: 'btnOk', caption: 'OK' }),
    ],
  });
  // [jsName, name, tag of the -inputEl element or null when the outer element is the input]
  const cases = [
    ['O2', 'edName', 'INPUT'],
    ['O3', 'cbAgree', 'INPUT'],
    ['O4', 'cbColour', 'SELECT'],
    ['O5', 'mmNote', 'TEXTAREA'],
    ['O6', 'btnOk', null],
  ];
  for (const [js, name, inputTag] of cases) {
    const seen = await page.evaluate(([js, name]) => {
      const outer = document.getElementById(`${js}_id`);
      const input = document.getElementById(`${js}_id-inputEl`);
      const obj = window[js];
      return {
        samePathObject: obj === MainForm[name],
        name: obj.name,
        id: obj.id,
        el: obj.el === outer && obj.getEl().dom === outer && Ext.get(`${js}_id`).dom === outer,
        namedAccess: window[`${js}_id`] === outer,
        inputTag: input ? input.tagName : null,
        inputEl: obj.inputEl === (input || outer) && obj.inputEl.dom === obj.inputEl,
        inputId: obj.getInputId(),
      };
    }, [js, name]);
    assert.deepEqual(seen, {
      samePathObject: true,
      name,
      id: Number(js.slice(1)),
      el: true,
      namedAccess: true,
      inputTag,
      inputEl: true,
      inputId: inputTag ? `${js}_id-inputEl` : `${js}_id`,
    }, js);
  }
  assert.equal(await page.evaluate(() => window.MainForm === window.O1 && MainForm.el.id), 'O1_id');
});

test('destroy removes the elements and globals of a control and of its children', async (t) => {
  const page = await open(t, {
    create: [
      mainForm(),
      child(2, 'Panel', 1, { name: 'pnl' }),
      child(3, 'Edit', 2, { name: 'edInner' }),
      child(4, 'Label', 1, { name: 'lblKeep', caption: 'keep' }),
    ],
  });
  const state = () => page.evaluate(() => ({
    elements: ['O1_id', 'O2_id', 'O3_id', 'O3_id-inputEl', 'O4_id'].filter((id) => document.getElementById(id)),
    globals: ['O1', 'O2', 'O3', 'O4', 'MainForm'].filter((g) => g in window),
    paths: window.MainForm ? ['pnl', 'edInner', 'lblKeep'].filter((n) => n in MainForm) : [],
    controls: [...ov.controls.keys()],
  }));
  await deliver(page, { destroy: [2] });
  assert.deepEqual(await state(), {
    elements: ['O1_id', 'O4_id'],
    globals: ['O1', 'O4', 'MainForm'],
    paths: ['lblKeep'],
    controls: [1, 4],
  });
  await deliver(page, { destroy: [1] });
  assert.deepEqual(await state(), { elements: [], globals: [], paths: [], controls: [] });
  assert.equal(await page.evaluate(() => document.getElementById('ov-root').children.length), 0);
});

test('only HTML props are inserted as HTML; every other text shows literally', async (t) => {
  const markup = '<b>bold</b>';
  // [what, control, shown as HTML]
  const cases = [
    ['Label caption, html false', child(2, 'Label', 1, { caption: markup, html: false }), false],
    ['Label caption, html true', child(3, 'Label', 1, { caption: markup, html: true }), true],
    ['Button caption', child(4, 'Button', 1, { caption: markup }), false],
    ['Button caption, html true', child(40, 'Button', 1, { caption: markup, html: true }), true],
    ['Edit fieldLabel', child(5, 'Edit', 1, { fieldLabel: markup, text: markup, width: 300 }), true],
    ['CheckBox caption', child(6, 'CheckBox', 1, { caption: markup }), false],
    ['ComboBox item', child(7, 'ComboBox', 1, { items: [markup], itemIndex: 0 }), false],
    ['Panel caption', child(8, 'Panel', 1, { caption: markup, showCaption: true, height: 60 }), false],
    ['Panel caption in its body', child(10, 'Panel', 1, { caption: markup, height: 60 }), false],
    ['window caption', { id: 9, cls: 'Form', parent: 0, props: { name: 'Dlg', jsName: 'O9', path: 'Dlg', windowMode: 'window',
      shown: true, caption: markup, borderStyle: 'bsSingle', left: 500, top: 20, width: 200, height: 100 } }, false],
  ];
  const page = await open(t, { create: [mainForm(), ...cases.map(([, control]) => control)] });
  for (const [what, control, asHtml] of cases) {
    const seen = await page.evaluate((id) => {
      const el = document.getElementById(`${id}_id`);
      return { bold: el.querySelector('b')?.textContent ?? null, literal: el.textContent.includes('<b>bold</b>') };
    }, control.props.jsName);
    assert.deepEqual(seen, asHtml ? { bold: 'bold', literal: false } : { bold: null, literal: true }, what);
  }
  assert.equal(await page.evaluate(() => O5.inputEl.value), markup);
});

test("a panel's caption: its title line when asked for, else in its body unless a control fills it", async (t) => {
  const page = await open(t, { create: [mainForm(),
    child(2, 'Panel', 1, { caption: 'Body', height: 40 }),
    child(3, 'Panel', 1, { caption: 'Title', showCaption: true, height: 60 }),
    child(4, 'Panel', 1, { caption: 'Covered', height: 60 }),
    child(5, 'ContainerPanel', 1, { caption: 'Container', height: 40 }),
    child(6, 'Panel', 4, { align: 'alClient' })] });
  const shown = (id) => page.evaluate((jsName) => {
    const el = document.getElementById(`${jsName}_id`);
    const visible = (e) => e && e.checkVisibility() && e.innerText.trim();
    return { title: visible(el.querySelector(':scope > .ov-header')) || '', body: visible(el.querySelector(
      ':scope > .ov-client > .ov-panel-caption')) || '' };
  }, id);
  assert.deepEqual(await shown('O2'), { title: '', body: 'Body' });
  assert.deepEqual(await shown('O3'), { title: 'Title', body: '' });
  assert.deepEqual(await shown('O4'), { title: '', body: '' });
  assert.deepEqual(await shown('O5'), { title: '', body: '' });
  // Back to a caption of its own when the filling control goes.
  await deliver(page, { update: [{ id: 6, props: { visible: false } }] });
  assert.deepEqual(await shown('O4'), { title: '', body: 'Covered' });
});

test('a font family is quoted and falls back to a sans-serif family', async (t) => {
  const page = await open(t, { create: [mainForm(),
    child(2, 'Label', 1, { caption: 'Olá', font: { name: 'Baloo Chettan 2' } }),
    child(3, 'Label', 1, { caption: 'Olá' })] });
  const family = (id) => page.evaluate((jsName) => document.getElementById(`${jsName}_id`).style.fontFamily, id);
  assert.equal(await family('O2'), '"Baloo Chettan 2", sans-serif');
  assert.equal(await family('O3'), '', 'no font: the page font');
});

// ---- events ----

test('a click posts its event with the values the user changed since the last post', async (t) => {
  const page = await open(t, {
    create: [
      mainForm(),
      child(2, 'Edit', 1, {}),
      child(3, 'Edit', 1, { charCase: 'ecUpperCase' }),
      child(4, 'Memo', 1, { height: 60 }),
      child(5, 'CheckBox', 1, { caption: 'quiet' }),
      child(6, 'ComboBox', 1, { items: ['red', 'green', 'blue'], itemIndex: 0, top: 200 }),
      child(7, 'ListBox', 1, { items: ['a', 'b', 'c'], top: 240, height: 70 }),
      child(8, 'CheckBox', 1, { caption: 'loud', events: ['click'], top: 320 }),
      child(9, 'Button', 1, { caption: 'Save', events: ['click'], left: 300 }),
    ],
  });
  // Each row changes something; the button click (or the control itself)
  // then posts, carrying only that row's changes.
  const cases = [
    ['text typed into an Edit', (p) => p.locator('#O2_id-inputEl').pressSequentially('hello'), [[2, { text: 'hello' }]]],
    ['an upper-case Edit', (p) => p.locator('#O3_id-inputEl').pressSequentially('MiXed'), [[3, { text: 'MIXED' }]]],
    ['two lines of a Memo', (p) => p.locator('#O4_id-inputEl').pressSequentially('a\nb'), [[4, { text: 'a\nb' }]]],
    ['a CheckBox ticked', (p) => clickAsPerson(p, '#O5_id'), [[5, { checked: true }]]],
    ['a ComboBox choice', (p) => p.selectOption('#O6_id-inputEl', { label: 'blue' }), [[6, { itemIndex: 2, text: 'blue' }]]],
    ['a ListBox choice', (p) => p.selectOption('#O7_id', { label: 'b' }), [[7, { itemIndex: 1 }]]],
    ['a CheckBox handling click posts at once', (p) => clickAsPerson(p, '#O8_id'), [[8, { checked: true }]], [8, 'click']],
    ['nothing changed', async () => {}, []],
  ];
  for (const [what, act, changes, [id, name] = [9, 'click']] of cases) {
    const mark = server.posts.length;
    await act(page);
    if (id === 9) await clickAsPerson(page, '#O9_id');
    const post = await server.waitFor((p) => hasEvent(p, name, id), mark, what);
    assert.deepEqual(post.body.changes, changes.map(([cid, props]) => ({ id: cid, props })), what);
    assert.deepEqual(post.body.events, [{ id, name, params: {} }], what);
    assert.equal(post.body.seq, 1, what);
    assert.equal(post.session, server.session, what);
  }
  assert.equal(await page.evaluate(() => O3.inputEl.value), 'MIXED');
});

test('keyPreview posts the form keydown before the control one; enterMovesNext moves the focus', async (t) => {
  const page = await open(t, {
    create: [
      mainForm({ keyPreview: true, enterMovesNext: true, events: ['keydown'] }),
      child(2, 'Edit', 1, { events: ['keydown'] }),
      child(3, 'Edit', 1, {}),
    ],
  });
  await page.focus('#O2_id-inputEl');
  await page.keyboard.press('Shift+KeyQ'); // Shift is a keydown of its own, posted before Q
  const isQ = (p) => hasEvent(p, 'keydown') && p.body.events.some((e) => e.params.key === 'Q');
  const post = await server.waitFor(isQ, 0, 'keydown of Q');
  const params = { key: 'Q', keyCode: 81, shift: true, ctrl: false, alt: false };
  assert.deepEqual(post.body.events, [{ id: 1, name: 'keydown', params }, { id: 2, name: 'keydown', params }]);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'O3_id-inputEl');
});

test('Tab walks a form by tab order, container by container, past what takes no stop or is slid out of view; Shift+Tab walks back; a modal window keeps it', async (t) => {
  const at = (top, left = 10) => ({ top, left });
  const page = await open(t, {
    create: [
      mainForm({ enterMovesNext: true }),
      // created out of order: the tab order decides, not the order of creation
      child(2, 'Panel', 1, { tabOrder: 1, ...at(80), width: 600, height: 100 }),
      child(5, 'Edit', 2, { tabStop: true, tabOrder: 1, ...at(10, 200) }),
      child(6, 'Edit', 2, { tabStop: true, tabOrder: 0, ...at(10) }),
      child(7, 'Button', 2, { tabStop: false, tabOrder: 2, caption: 'Beside', ...at(10, 400) }),
      child(3, 'Edit', 1, { tabStop: true, tabOrder: 0, ...at(40) }),
      child(4, 'Panel', 1, { tabOrder: 2, enabled: false, ...at(200), width: 600, height: 60 }),
      child(8, 'Edit', 4, { tabStop: true, tabOrder: 0, ...at(10) }),
      child(9, 'Edit', 1, { tabStop: true, tabOrder: 3, visible: false, ...at(280) }),
      child(10, 'CheckBox', 1, { tabStop: true, tabOrder: 4, caption: 'Tick', ...at(310) }),
      child(11, 'ComboBox', 1, { tabStop: true, tabOrder: 5, items: ['a', 'b'], ...at(340) }),
      child(12, 'Label', 1, { tabStop: false, tabOrder: 6, caption: 'A label', ...at(370) }),
      // a panel slid out of the box of the panel holding it is out of view;
      // what a scroll box holds beyond its box comes into view with the focus
      child(13, 'Panel', 1, { tabOrder: 3, ...at(400), width: 300, height: 40 }),
      child(14, 'Panel', 13, { left: -300, top: 0, width: 300, height: 40 }),
      child(15, 'Edit', 14, { tabStop: true, tabOrder: 0, ...at(5) }),
      child(16, 'ScrollBox', 1, { tabOrder: 3, ...at(450), width: 300, height: 40 }),
      child(17, 'Edit', 16, { tabStop: true, tabOrder: 0, ...at(100) }),
    ],
  });
  const focused = () => page.evaluate(() => document.activeElement.closest('.ov-ctl')?.id.replace('_id', ''));
  const walk = (key, count) => walkFocus(page, key, count, focused);
  await clickAsPerson(page, '#O3_id-inputEl');
  assert.deepEqual(await walk('Tab', 6), ['O6', 'O5', 'O17', 'O10', 'O11', 'O3']);
  assert.deepEqual(await walk('Shift+Tab', 6), ['O11', 'O10', 'O17', 'O5', 'O6', 'O3']);
  // Enter goes the same way, and stops at the last stop
  assert.deepEqual(await walk('Enter', 2), ['O6', 'O5']);
  await clickAsPerson(page, '#O11_id-inputEl');
  assert.deepEqual(await walk('Enter', 1), ['O11']);

  const dialog = {
    id: 20, cls: 'Form', parent: 0,
    props: { name: 'Dialog', jsName: 'O20', path: 'Dialog', windowMode: 'window', modal: true, shown: true,
      position: 'poScreenCenter', borderStyle: 'bsSingle', caption: 'Dialog', width: 300, height: 200 },
  };
  const inDialog = (id, cls, props) => ({ ...child(id, cls, 20, props), props: { ...child(id, cls, 20, props).props, path: `Dialog.c${id}` } });
  await deliver(page, {
    create: [dialog, inDialog(21, 'Edit', { tabStop: true, tabOrder: 0, ...at(10) }),
      inDialog(22, 'Button', { tabStop: true, tabOrder: 1, caption: 'OK', ...at(50) })],
  });
  // the window takes the focus from below its overlay; Tab enters it, and stays in it
  assert.equal(await focused(), 'O20');
  assert.deepEqual(await walk('Tab', 3), ['O21', 'O22', 'O21']);
  assert.deepEqual(await walk('Shift+Tab', 2), ['O22', 'O21']);
  // gone, it gives the focus back where it was
  await deliver(page, { update: [{ id: 20, props: { shown: false } }] });
  assert.equal(await focused(), 'O11');
  assert.deepEqual(page.errors, []);
});

test('a text refused as Tab left its edit takes the person back in, unheard by the edit Tab entered; Shift+Tab says it went back', async (t) => {
  const edit = (id, order, props = {}) => child(id, 'Edit', 1, { tabStop: true, tabOrder: order, events: ['enter', 'exit'], ...props });
  const page = await open(t, {
    create: [mainForm(), edit(2, 0, { deferTyping: true }), edit(3, 1), edit(4, 2, { left: 300 })],
  });
  const focused = () => page.evaluate(() => document.activeElement.closest('.ov-ctl')?.id.replace('_id', ''));
  await clickAsPerson(page, '#O2_id-inputEl');
  await page.keyboard.type('12x');
  // The answer to the text refuses it: the person is kept in O2.
  server.answer((p) => p.body.changes.some((c) => c.id === 2), [{ kept: 2 }]);
  const mark = server.posts.length;
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.activeElement.id === 'O2_id-inputEl');
  assert.equal(await page.inputValue('#O2_id-inputEl'), '12x');
  // Leaving it now is heard: nothing of O3's leaving nor of O2's coming back came before.
  await clickAsPerson(page, '#O4_id-inputEl');
  const clicked = server.posts.indexOf(await server.waitFor((p) => hasEvent(p, 'enter', 4), mark));
  const heard = server.posts.slice(mark, clicked + 1).flatMap((p) => p.body.events.map((e) => `${e.name} ${e.id}`));
  assert.deepEqual(heard, ['exit 2', 'enter 3', 'exit 2', 'enter 4']);

  // Shift+Tab's leaving says it went back; Tab's and a click's do not.
  const exits = [];
  for (const [how, go, id, to] of [['Shift+Tab', () => page.keyboard.press('Shift+Tab'), 4, 3],
    ['Tab', () => page.keyboard.press('Tab'), 3, 4], ['click', () => clickAsPerson(page, '#O2_id-inputEl'), 4, 2]]) {
    const from = server.posts.length;
    await go();
    const post = await server.waitFor((p) => hasEvent(p, 'exit', id), from, how);
    exits.push(post.body.events.find((e) => e.name === 'exit').params);
    assert.equal(await focused(), `O${to}`, how);
  }
  assert.deepEqual(exits, [{ to: 3, back: true }, { to: 4 }, { to: 2 }]);
  assert.deepEqual(page.errors, []);
});

// The server answers a refusal with the text it refused and `kept`.
test('a refused text goes again at each leaving of its edit, until the server puts its own text back', async (t) => {
  const edit = (id, order, props = {}) => child(id, 'Edit', 1, { tabStop: true, tabOrder: order, events: ['enter', 'exit'], ...props });
  const page = await open(t, {
    create: [mainForm(), edit(2, 0, { deferTyping: true }), edit(3, 1), edit(4, 2)],
  });
  const textOf = (post, id) => post.body.changes.find((c) => c.id === id)?.props.text;
  const leave = async (id) => {
    const mark = server.posts.length;
    await page.keyboard.press('Tab');
    return server.waitFor((p) => hasEvent(p, 'exit', id), mark, `exit of ${id}`);
  };
  const refuse = (id, text) =>
    server.answer((p) => textOf(p, id) !== undefined, [{ update: [{ id, props: { text } }], kept: id }]);
  const keptIn = (id) => page.waitForFunction((i) => document.activeElement.id === `O${i}_id-inputEl`, id);
  for (const id of [2, 3]) {
    await clickAsPerson(page, `#O${id}_id-inputEl`);
    await page.keyboard.type('12x');
    const sent = [];
    for (let leaving = 0; leaving < 3; leaving++) {
      refuse(id, '12x');
      sent.push(textOf(await leave(id), id));
      await keptIn(id);
    }
    // A value of its own (the record cancelled) ends the refusal.
    await deliver(page, { update: [{ id, props: { text: '5' } }] });
    assert.equal(await page.inputValue(`#O${id}_id-inputEl`), '5');
    sent.push(textOf(await leave(id), id));
    assert.deepEqual(sent, ['12x', '12x', '12x', undefined], `O${id}`);
  }
  assert.deepEqual(page.errors, []);
});

test('an answer streamed as two lines applies the first before the second arrives', async (t) => {
  const page = await open(t, {
    create: [mainForm(), child(2, 'Label', 1, { caption: 'zero' }), child(3, 'Button', 1, { caption: 'Go', events: ['click'] })],
  });
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  server.answer((p) => hasEvent(p, 'click'), async (send) => {
    send({ update: [{ id: 2, props: { caption: 'one' } }] });
    await gate;
    send({ update: [{ id: 2, props: { caption: 'two' } }] });
  });
  await clickAsPerson(page, '#O3_id');
  await page.waitForFunction(() => O2.el.textContent === 'one');
  // still in flight: the page says so, and new clicks wait for the next post
  await page.waitForFunction(() => document.body.classList.contains('ov-busy'));
  const mark = server.posts.length;
  const eventPosts = () => server.posts.filter((p) => p.path === '/ov/event').length;
  const before = eventPosts();
  await clickAsPerson(page, '#O3_id');
  await clickAsPerson(page, '#O3_id');
  assert.equal(await page.evaluate(() => [O2.el.textContent, ov.seq].join()), 'one,2');
  assert.equal(eventPosts(), before);
  release();
  await page.waitForFunction(() => O2.el.textContent === 'two' && ov.seq === 3);
  const next = await server.waitFor((p) => hasEvent(p, 'click'), mark);
  assert.deepEqual(next.body.events.map((e) => e.name), ['click', 'click']);
  assert.equal(next.body.seq, 3);
  await page.waitForFunction(() => !document.body.classList.contains('ov-busy'));
});

test('an answer sets what the user left alone, keeps what he typed since its post, puts back what it refused', async (t) => {
  const page = await open(t, {
    create: [mainForm(), child(2, 'Edit', 1, { events: ['keydown'] }), child(3, 'Edit', 1, {}),
      child(4, 'Button', 1, { caption: 'Go', events: ['click'], left: 300 })],
  });
  // Each row: what goes in the post, what the user does while its answer is
  // held back, the answer, what the edits then show, the changes of the next post.
  const cases = [
    ['typed after the post',
      async () => clickAsPerson(page, '#O4_id'), async () => page.fill('#O2_id-inputEl', 'mine'),
      [[2, 'theirs'], [3, 'set']], ['mine', 'set'], [[2, { text: 'mine' }]]],
    ['sent, then repeated by the change event of Enter',
      async () => { await page.fill('#O2_id-inputEl', '9'); await page.press('#O2_id-inputEl', 'Enter'); },
      async () => page.evaluate(() => O2.inputEl.dispatchEvent(new Event('change', { bubbles: true }))),
      [[2, '5']], ['5', 'set'], []],
    ['sent, then changed again',
      async () => { await page.fill('#O2_id-inputEl', '9'); await page.press('#O2_id-inputEl', 'Enter'); },
      async () => page.fill('#O2_id-inputEl', '95'),
      [[2, '5']], ['95', 'set'], [[2, { text: '95' }]]],
  ];
  for (const [what, send, meanwhile, answer, shown, next] of cases) {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    server.answer((p) => p.path === '/ov/event', async (reply) => {
      await gate;
      reply({ update: answer.map(([id, text]) => ({ id, props: { text } })) });
    });
    const mark = server.posts.length;
    await send();
    const held = await server.waitFor((p) => p.path === '/ov/event', mark, what);
    await meanwhile();
    const answered = server.seq + 1;
    release();
    await page.waitForFunction((n) => ov.seq === n, answered, { timeout: 15000 });
    assert.deepEqual(await page.evaluate(() => [O2.inputEl.value, O3.inputEl.value]), shown, what);
    const after = server.posts.length;
    await clickAsPerson(page, '#O4_id');
    const following = await server.waitFor((p) => hasEvent(p, 'click', 4), after, what);
    assert.equal(following.body.post, held.body.post + 1, what);
    assert.deepEqual(following.body.changes, next.map(([id, props]) => ({ id, props })), what);
  }
});

// Holds the answer to the first post `match` accepts until the returned
// function runs; that answer carries `update`. The function resolves once
// the page has applied it.
function holdAnswer(page, match, update) {
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  server.answer(match, async (reply) => {
    await gate;
    reply({ update });
  });
  return async () => {
    const answered = server.seq + 1;
    release();
    await page.waitForFunction((n) => ov.seq === n && !ov.posting, answered, { timeout: 15000 });
  };
}

// A page number goes to the server with a key's post; Enter posts again, and
// its answer puts back the page shown (the typed one is past the last). The
// change event of Enter repeats what the key's post carried, which the
// server had: it is no change, so the answer shows and nothing is sent again.
test('a value repeated by a change event after the server had it leaves the server\'s later answer shown', async (t) => {
  const page = await open(t, {
    create: [mainForm(), child(2, 'Edit', 1, { events: ['keydown'], text: '2' }),
      child(4, 'Button', 1, { caption: 'Go', events: ['click'], left: 300 })],
  });
  const edit = '#O2_id-inputEl';
  let mark = server.posts.length;
  await page.fill(edit, '29');
  await page.press(edit, 'End');
  const key = await server.waitFor((p) => hasEvent(p, 'keydown', 2), mark, 'the key\'s post');
  assert.deepEqual(key.body.changes, [{ id: 2, props: { text: '29' } }]);
  await page.waitForFunction(() => !ov.posting);
  const release = holdAnswer(page, (p) => hasEvent(p, 'keydown', 2), [{ id: 2, props: { text: '2' } }]);
  mark = server.posts.length;
  await page.press(edit, 'Enter');
  const enter = await server.waitFor((p) => hasEvent(p, 'keydown', 2), mark, 'the post of Enter');
  assert.deepEqual(enter.body.changes, []);
  await page.evaluate(() => O2.inputEl.dispatchEvent(new Event('change', { bubbles: true })));
  await release();
  assert.equal(await page.inputValue(edit), '2');
  mark = server.posts.length;
  await clickAsPerson(page, '#O4_id');
  const next = await server.waitFor((p) => hasEvent(p, 'click', 4), mark, 'the click\'s post');
  assert.deepEqual(next.body.changes, []);
});

// The quantity of an item row is read-only until entering it starts the row
// on the server. A person types at once: while the answer to entering is on
// its way the edit takes the typing; an answer that opens the edit keeps it
// (and leaving sends it), one that leaves the edit read-only puts the
// server's text back.
test('a read-only edit whose entering is posted takes typing until the answer says whether it opens', async (t) => {
  // The answer to entering, what the edit then shows, what the next click's post carries.
  const cases = [
    ['opened with a default', [{ id: 2, props: { readOnly: false, text: '1' } }], '2', [{ id: 2, props: { text: '2' } }]],
    ['left read-only', [], '', []],
  ];
  for (const [what, answer, shown, changes] of cases) {
    const page = await open(t, {
      create: [mainForm(), child(2, 'Edit', 1, { readOnly: true, deferTyping: true, text: '', events: ['enter'] }),
        child(4, 'Button', 1, { caption: 'Choose', events: ['click'], left: 300 })],
    });
    const release = holdAnswer(page, (p) => hasEvent(p, 'enter', 2), answer);
    const mark = server.posts.length;
    await clickAsPerson(page, '#O2_id-inputEl');
    await server.waitFor((p) => hasEvent(p, 'enter', 2), mark, what);
    await page.keyboard.type('2');
    assert.equal(await page.inputValue('#O2_id-inputEl'), '2', what);
    await release();
    assert.equal(await page.inputValue('#O2_id-inputEl'), shown, what);
    assert.equal(await page.evaluate(() => O2.inputEl.readOnly), !answer.length, what);
    const clicked = server.posts.length;
    await clickAsPerson(page, '#O4_id');
    const next = await server.waitFor((p) => hasEvent(p, 'click', 4), clicked, what);
    assert.deepEqual(next.body.changes, changes, what);
  }
});

// Entering the quantity presets it (1) on the server. Its answer is held and
// lands before, between or after the keys of a person who types at once: a
// preset he has not typed over is shown selected, so his next key replaces
// it; what he has typed stays. The edit keeps and sends what he typed.
test('a preset the answer to entering sets is shown selected, and never mixes with what is typed', async (t) => {
  const ANSWER = null; // where the held answer lands among the keys
  // The edit, the keys, what the edit then shows, what the next post carries.
  const cases = [
    ['answer first, then Ctrl+A, Backspace, 2', true, [ANSWER, 'Control+A', 'Backspace', '2'], '2'],
    ['answer first, then a plain 2', true, [ANSWER, '2'], '2'],
    ['answer between Backspace and 2', true, ['Control+A', 'Backspace', ANSWER, '2'], '2'],
    ['answer after the keys', true, ['Control+A', 'Backspace', '2', ANSWER], '2'],
    ['answer inside 1,5', true, ['1', ANSWER, ',', '5'], '1,5'],
    ['answer, nothing typed', true, [ANSWER], null],
    ['an open edit, answer between Backspace and 2', false, ['Control+A', 'Backspace', ANSWER, '2'], '2'],
  ];
  for (const [what, readOnly, keys, typed] of cases) {
    const page = await open(t, {
      create: [mainForm(), child(2, 'Edit', 1, { readOnly, deferTyping: true, text: '', events: ['enter'] }),
        child(4, 'Button', 1, { caption: 'Choose', events: ['click'], left: 300 })],
    });
    const edit = '#O2_id-inputEl';
    const release = holdAnswer(page, (p) => hasEvent(p, 'enter', 2), [{ id: 2, props: { readOnly: false, text: '1' } }]);
    const mark = server.posts.length;
    await clickAsPerson(page, edit);
    await server.waitFor((p) => hasEvent(p, 'enter', 2), mark, what);
    for (const key of keys) {
      if (key !== ANSWER) {
        await page.keyboard.press(key, { delay: 50 });
        continue;
      }
      const before = await page.inputValue(edit);
      await release();
      const shown = await page.evaluate(() => [O2.inputEl.value, O2.inputEl.selectionStart, O2.inputEl.selectionEnd]);
      assert.deepEqual(shown, before ? [before, ...shown.slice(1)] : ['1', 0, 1], what);
    }
    assert.equal(await page.inputValue(edit), typed ?? '1', what);
    const clicked = server.posts.length;
    await clickAsPerson(page, '#O4_id');
    const next = await server.waitFor((p) => hasEvent(p, 'click', 4), clicked, what);
    assert.deepEqual(next.body.changes, typed ? [{ id: 2, props: { text: typed } }] : [], what);
  }
});

// A number edit (deferTyping) of a new record: the post of New is still
// unanswered when the user types into the key edit, and its answer pre-fills
// the key with -1. What the user typed stays on screen, and leaving the edit
// sends the text the edit shows, whatever the answer said meanwhile.
test('a number edit keeps what is typed while an answer is in flight and sends it when left', async (t) => {
  const typeNine = (page) => page.keyboard.type('9');
  const rubOut = (page) => page.keyboard.press('Backspace');
  const tab = (page) => page.keyboard.press('Tab');
  const clickAside = (page) => clickAsPerson(page, '#O1_id', { position: { x: 600, y: 500 } });
  // What the edit shows first, what the user types, how he leaves, what is shown and sent.
  const cases = [
    ['9 into the empty key, Tab', '', [typeNine], tab, '9'],
    ['9 over the -1 shown, a click aside', '-1', [typeNine], clickAside, '9'],
    ['9 typed and rubbed out, a click aside', '', [typeNine, rubOut], clickAside, ''],
  ];
  for (const [what, shownFirst, keys, leave, typed] of cases) {
    const page = await open(t, {
      create: [mainForm(), child(2, 'Edit', 1, { name: 'edID', deferTyping: true, text: shownFirst, events: ['exit'] }),
        child(4, 'Button', 1, { caption: 'New', events: ['click'], left: 300 })],
    });
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    server.answer((p) => hasEvent(p, 'click', 4), async (reply) => {
      await gate;
      reply({ update: [{ id: 2, props: { text: '-1' } }] });
    });
    const mark = server.posts.length;
    await clickAsPerson(page, '#O4_id');
    await server.waitFor((p) => hasEvent(p, 'click', 4), mark, what);
    await clickAsPerson(page, '#O2_id-inputEl', { clickCount: 3 });
    for (const key of keys) await key(page);
    assert.equal(await page.inputValue('#O2_id-inputEl'), typed, what);
    const answered = server.seq + 1;
    release();
    await page.waitForFunction((n) => ov.seq === n, answered, { timeout: 15000 });
    assert.equal(await page.inputValue('#O2_id-inputEl'), typed, what);
    const left = server.posts.length;
    await leave(page);
    const sent = await server.waitFor((p) => hasEvent(p, 'exit', 2), left, what);
    assert.deepEqual(sent.body.changes, [{ id: 2, props: { text: typed } }], what);
    assert.equal(await page.inputValue('#O2_id-inputEl'), typed, what);
  }
});

test('scripts run after the batch updated the DOM, a failing one does not stop the rest, focus comes last', async (t) => {
  const page = await open(t, { create: [mainForm(), child(2, 'Label', 1, { caption: 'old' }), child(3, 'Edit', 1, {})] });
  await deliver(page, {
    create: [child(4, 'Label', 1, { caption: 'created' })],
    update: [{ id: 2, props: { caption: 'updated' } }],
    scripts: [
      'window.seen = [O4_id.textContent, O2.el.textContent, document.activeElement === O3.inputEl]',
      "throw new Error('broken script')",
      "window.seen.push('after the failure')",
    ],
    focus: 3,
  });
  assert.deepEqual(await page.evaluate(() => window.seen), ['created', 'updated', false, 'after the failure']);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'O3_id-inputEl');
  assert.ok(page.errors.some((e) => e.includes('broken script')), page.errors.join('\n'));
});

test('ajaxRequest posts the ajax event with its name and params', async (t) => {
  const page = await open(t, { create: [mainForm(), child(2, 'HTMLFrame', 1, { name: 'htmlFrame', html: '' }), child(3, 'Edit', 1, {})] });
  await page.locator('#O3_id-inputEl').pressSequentially('abc');
  await page.evaluate(() => ajaxRequest(MainForm.htmlFrame, 'evt', ['a=1', 'b=2']));
  const post = await server.waitFor((p) => hasEvent(p, 'ajax'));
  assert.deepEqual(post.body.events, [{ id: 2, name: 'ajax', params: { event: 'evt', args: ['a=1', 'b=2'] } }]);
  assert.deepEqual(post.body.changes, [{ id: 3, props: { text: 'abc' } }]);
});

test('HTMLFrame html runs its scripts and applies its styles, from a batch and from update()', async (t) => {
  const html = '<style>#hf-box { color: rgb(1, 2, 3); }</style><div id="hf-box">box</div>' +
    '<script>window.hfRan = document.getElementById("hf-box").textContent + " " + typeof MainForm.htmlFrame;</script>';
  const page = await open(t, { create: [mainForm(), child(2, 'HTMLFrame', 1, { name: 'htmlFrame', html, height: 100 })] });
  assert.equal(await page.evaluate(() => window.hfRan), 'box object');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('hf-box')).color), 'rgb(1, 2, 3)');
  await page.evaluate(() => MainForm.htmlFrame.update('<p id="second">2</p><script>window.hfUpdated = second.textContent</script>'));
  assert.equal(await page.evaluate(() => [window.hfUpdated, !!document.getElementById('hf-box')].join()), '2,false');
});

test('a modal window blocks clicks below its overlay; Escape and the close button post close', async (t) => {
  const dialog = {
    id: 10, cls: 'Form', parent: 0,
    props: { name: 'Dialog', jsName: 'O10', path: 'Dialog', windowMode: 'window', modal: true, shown: true, closable: true,
      position: 'poScreenCenter', borderStyle: 'bsSingle', caption: 'Dialog', width: 300, height: 200 },
  };
  const page = await open(t, {
    create: [mainForm(), child(2, 'Button', 1, { caption: 'Below', events: ['click'], left: 20, top: 20, width: 100, height: 30 }), dialog],
  });
  assert.deepEqual(await rectOf(page, 'O10'), [350, 250, 300, 200]);
  const [bx, by, bw, bh] = await rectOf(page, 'O2');
  const [x, y] = [bx + bw / 2, by + bh / 2];
  assert.equal(await page.evaluate(([x, y]) => document.elementFromPoint(x, y).className, [x, y]), 'ov-overlay');
  const mark = server.posts.length;
  // Raw on purpose: the point is a click on a button the overlay covers.
  await page.mouse.click(x, y);
  await page.keyboard.press('Escape');
  await server.waitFor((p) => hasEvent(p, 'close', 10), mark, 'close on Escape');
  const afterEscape = server.posts.length;
  await clickAsPerson(page, page.getByRole('button', { name: 'Close' }));
  await server.waitFor((p) => hasEvent(p, 'close', 10), afterEscape, 'close from the button');
  assert.ok(!server.posts.some((p) => hasEvent(p, 'click')), 'the click below the overlay was posted');
  // once the window is gone, the same click reaches the button
  await deliver(page, { update: [{ id: 10, props: { shown: false } }] });
  await clickAsPerson(page, '#O2_id');
  await server.waitFor((p) => hasEvent(p, 'click', 2), mark, 'click after the window closed');
});

// ---- session ----

test('the screen event at start carries the viewport and device, as Ext.getBody().getViewSize() sees it', async (t) => {
  const page = await open(t, { create: [mainForm()] });
  const first = server.posts.find((p) => p.path === '/ov/event');
  assert.equal(first.session, server.session);
  assert.equal(first.body.seq, 1);
  const [screen] = first.body.events;
  assert.equal(screen.id, 0);
  assert.equal(screen.name, 'screen');
  const { width, height, device } = screen.params;
  assert.deepEqual({ width, height }, { width: 1000, height: 700 });
  assert.deepEqual(await page.evaluate(() => Ext.getBody().getViewSize()), { width, height });
  assert.deepEqual(Object.keys(device).sort(),
    ['android', 'desktop', 'ios', 'mobile', 'orientation', 'pixelRatio', 'tablet', 'touch', 'userAgent']);
  assert.deepEqual({ desktop: device.desktop, mobile: device.mobile, tablet: device.tablet, ios: device.ios, android: device.android },
    { desktop: true, mobile: false, tablet: false, ios: false, android: false });
  assert.equal(device.userAgent, await page.evaluate(() => navigator.userAgent));
  assert.ok(['portrait', 'landscape'].includes(device.orientation));
  assert.equal(typeof device.pixelRatio, 'number');
  const mark = server.posts.length;
  await page.setViewportSize({ width: 800, height: 600 });
  const resized = await server.waitFor((p) => hasEvent(p, 'screen'), mark, 'screen after resize');
  assert.deepEqual([resized.body.events[0].params.width, resized.body.events[0].params.height], [800, 600]);
});

test('beforeInit may change the config before the element exists; afterrender and click scripts run', async (t) => {
  const page = await open(t, {
    create: [
      mainForm(),
      child(2, 'Label', 1, {
        caption: 'original',
        clientEvents: {
          beforeInit: 'function(sender, config){ window.log = ["beforeInit " + sender.el + " " + config.caption]; config.caption = "from beforeInit"; }',
          afterrender: 'function(sender){ window.log.push("afterrender " + document.body.contains(sender.el) + " " + sender.el.textContent + " " + (this === sender)); }',
        },
      }),
      child(3, 'Button', 1, {
        name: 'btnGo', caption: 'Go', events: ['click'],
        clientEvents: { click: 'function(sender, e){ window.log.push("click " + sender.name + " " + e.type); }' },
      }),
    ],
  });
  assert.deepEqual(await page.evaluate(() => window.log), ['beforeInit null original', 'afterrender true from beforeInit true']);
  await clickAsPerson(page, '#O3_id');
  await server.waitFor((p) => hasEvent(p, 'click', 3));
  assert.deepEqual((await page.evaluate(() => window.log)).at(-1), 'click btnGo click');
});

test('cookies of a batch are set in document.cookie and go back with the next post', async (t) => {
  const page = await open(t, { create: [mainForm()] });
  t.after(() => browser.context.clearCookies());
  await deliver(page, {
    cookies: [
      { name: 'ovPlain', value: 'v1', path: '/' },
      { name: 'ovSpaced', value: 'a b;c', path: '/', expires: 'Fri, 01 Jan 2100 00:00:00 GMT' },
      { name: 'ovExpired', value: 'gone', path: '/', expires: 'Thu, 01 Jan 1970 00:00:00 GMT' },
    ],
  });
  const jar = (await page.evaluate(() => document.cookie)).split('; ').sort();
  assert.deepEqual(jar, ['ovPlain=v1', 'ovSpaced=a%20b%3Bc']);
  const mark = server.posts.length;
  await page.evaluate(() => ov.post(0, 'ping'));
  const post = await server.waitFor((p) => hasEvent(p, 'ping'), mark);
  assert.match(post.cookie, /ovPlain=v1/);
});

test('a gap in seq fetches the whole tree, and its reset batch rebuilds the page', async (t) => {
  const page = await open(t, {
    create: [mainForm(), child(2, 'Label', 1, { caption: 'before' }), child(3, 'Button', 1, { caption: 'Go', events: ['click'] })],
  });
  server.tree = {
    seq: 3,
    reset: true,
    create: [mainForm(), child(5, 'Label', 1, { caption: 'after' }), child(6, 'Button', 1, { caption: 'Again', events: ['click'] })],
  };
  // seq 2 never arrives
  server.answer((p) => hasEvent(p, 'click', 3), [{ seq: 3, update: [{ id: 2, props: { caption: 'skipped' } }] }]);
  await clickAsPerson(page, '#O3_id');
  const treePost = await server.waitFor((p) => p.path === '/ov/tree', 0, 'tree request');
  assert.equal(treePost.session, server.session);
  await page.waitForFunction(() => ov.seq === 3 && !!window.O5);
  assert.deepEqual(await page.evaluate(() => ({
    controls: [...ov.controls.keys()],
    old: ['O2', 'O3'].filter((g) => g in window || document.getElementById(`${g}_id`)),
    label: O5.el.textContent,
    skippedShown: document.body.textContent.includes('skipped'),
  })), { controls: [1, 5, 6], old: [], label: 'after', skippedShown: false });
  const mark = server.posts.length;
  await clickAsPerson(page, '#O6_id');
  const next = await server.waitFor((p) => hasEvent(p, 'click', 6), mark);
  assert.equal(next.body.seq, 3);
});

// The server takes a post numbered only a little past the last it ran: one
// it refuses for its number (409, with that last one) goes again at once
// under the number after it, and the page numbers on from there.
test('a post refused for its number goes again under the one after the server\'s last', async (t) => {
  const page = await open(t, { create: [mainForm(), child(2, 'Label', 1, { caption: 'zero' }), child(3, 'Button', 1, { caption: 'Go', events: ['click'] })] });
  await page.waitForFunction(() => !ov.posting);
  const mark = server.posts.length;
  server.answer((p) => hasEvent(p, 'click', 3) && p.body.post === 2,
    { status: 409, type: 'application/json', body: JSON.stringify({ error: 'post number out of order', last: 0 }) });
  server.answer((p) => hasEvent(p, 'click', 3) && p.body.post === 1, [{ update: [{ id: 2, props: { caption: 'one' } }] }]);
  await clickAsPerson(page, '#O3_id');
  await page.waitForFunction(() => O2.el.textContent === 'one' && !ov.posting);
  const next = server.posts.length;
  await clickAsPerson(page, '#O3_id');
  await server.waitFor((p) => hasEvent(p, 'click', 3), next, 'the next click');
  const clicks = server.posts.slice(mark).filter((p) => hasEvent(p, 'click', 3));
  assert.deepEqual(clicks.map((p) => p.body.post), [2, 1, 2]);
  assert.deepEqual(page.errors.filter((e) => !/\b409\b/.test(e)), []);
});

// While posts get no answer the page asks now and then whether they go
// through, with a bare post: one that got none is the same post sent again,
// under its number, so the numbers stay a few past the server's last.
test('a bare post that got no answer goes again under its number', { timeout: 60_000 }, async (t) => {
  const page = await open(t, { create: [mainForm(), child(3, 'Button', 1, { caption: 'Go', events: ['click'] })] });
  await page.waitForFunction(() => !ov.posting);
  const mark = server.posts.length;
  const bare = (p) => p.path === '/ov/event' && !p.body.events.length && !p.body.changes.length;
  // The click and its three tries, then the first bare post, get no answer.
  for (let i = 0; i < 4; ++i) server.answer((p) => hasEvent(p, 'click', 3), { status: 503 });
  server.answer(bare, { status: 503 });
  await clickAsPerson(page, '#O3_id');
  const first = await server.waitFor(bare, mark, 'a bare post');
  const again = await server.waitFor(bare, server.posts.indexOf(first) + 1, 'the bare post again');
  const click = server.posts.slice(mark).find((p) => hasEvent(p, 'click', 3));
  assert.equal(first.body.post, click.body.post + 1);
  assert.equal(again.body.post, first.body.post);
  await page.waitForFunction(() => !ov.posting);
  const next = server.posts.length;
  await clickAsPerson(page, '#O3_id');
  assert.equal((await server.waitFor((p) => hasEvent(p, 'click', 3), next, 'the next click')).body.post, again.body.post + 1);
});

test('the session ends on a batch with end and on a 410 answer', async (t) => {
  // [what, answer to the post, where the page goes]
  const cases = [
    ['end in a batch', [{ end: { url: '/ov/end?s=c0ffee42&why=logout' } }], '/ov/end?s=c0ffee42&why=logout'],
    ['status 410', { status: 410 }, '/ov/end?s=c0ffee42'],
  ];
  for (const [what, reply, target] of cases) {
    const page = await open(t, { create: [mainForm()] });
    server.answer((p) => hasEvent(p, 'poke'), reply);
    await page.evaluate(() => ov.post(0, 'poke'));
    await page.waitForURL((url) => url.pathname + url.search === target);
    assert.match(await page.textContent('body'), /session ended/, what);
  }
});

test('an open page tells the server it is alive at the pace the server gives', async (t) => {
  server.alive = 1;
  t.after(() => { server.alive = 0; });
  const page = await open(t, { create: [mainForm()] });
  const started = Date.now();
  const first = await server.waitFor((p) => p.path === '/ov/alive', 0, 'heartbeat');
  await server.waitFor((p) => p.path === '/ov/alive', server.posts.indexOf(first) + 1, 'second heartbeat');
  assert.equal(first.session, 'c0ffee42');
  assert.ok(Date.now() - started >= 1500, 'two heartbeats came faster than the pace');
  assert.deepEqual(page.errors, []);
});
