// The grid of record screens on the product's main screen, over the build
// with the test record screens (tests/screens) and a SQLite database: the
// cities screen's column directives (titles, the hidden key, a number
// format, a class by value), a title click that sorts the rows the screen
// holds, and the icons of the holidays screen's row buttons.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, answered, configureLayout, enterMainScreen, openMenuEntry } from './lib/main_screen.mjs';

let server;
let browsers;

const sql = (query) => execFileSync('sqlite3', [server.databaseFile, query], { encoding: 'utf8', timeout: 10_000 });

before(async () => {
  server = await startServerWithFixtures('sqlite', { testScreens: true });
  configureLayout(server, 'menu_type=3\r\n');
  browsers = await launchBrowserContexts();
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

async function openScreen(t, caption) {
  const page = await enterMainScreen(browsers, t, server,
    { contextOptions: { viewport: { width: 1366, height: 768 } } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, caption);
  await page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row').first().waitFor({ timeout: WAIT_MS });
  return page;
}

// The grid on show: its titles, and each row's cells with their classes.
const grid = (page) => page.evaluate(() => {
  const el = [...document.querySelectorAll('.ov-DBGrid')].find((g) => g.offsetParent !== null);
  return {
    titles: [...el.querySelectorAll('th')].map((th) => th.textContent.trim()),
    rows: [...el.querySelectorAll('tr.ov-dbgrid-row')].map((tr) =>
      [...tr.cells].map((td) => ({ text: td.textContent.trim(), cls: [...td.classList] }))),
  };
});
const column = (shown, title) => shown.rows.map((cells) => cells[shown.titles.indexOf(title)].text);

test('the cities grid follows its column directives; a title click sorts without reading again', async (t) => {
  const page = await openScreen(t, 'Cidades');
  const shown = await grid(page);
  // Titles from the directives; the key column is hidden.
  assert.deepEqual(shown.titles, ['Cidade', 'Estado', 'Código Ibge']);
  const count = Number(sql('select count(*) from cidades'));
  assert.equal(shown.rows.length, count);
  const row = (name) => shown.rows.find((cells) => cells[0].text === name);
  // The number format of the code: grouped in thousands.
  assert.match(row('SÃO PAULO')[2].text, /^3[.,]550[.,]308$/);
  // The class goes to the cells whose value matches, and only to them.
  assert.deepEqual(shown.rows.filter((cells) => cells[1].cls.includes('ov-uf-rj')).map((cells) => cells[0].text),
    ['RIO DE JANEIRO']);

  // A row added behind the screen's back: a sort that read the table again
  // would show it.
  sql("insert into cidades (codigo, descricao, uf, codiibge) values (99, 'ARACAJU', 'SE', 2800308)");
  const sortBy = async (title) => {
    await answered(page, () => clickAsPerson(page, `.ov-DBGrid:visible th:has-text("${title}")`));
    return grid(page);
  };
  const names = column(shown, 'Cidade');
  const ascending = [...names].sort((a, b) => a.localeCompare(b, 'pt-BR'));
  assert.deepEqual(column(await sortBy('Cidade'), 'Cidade'), ascending);
  const descending = await sortBy('Cidade');
  assert.deepEqual(column(descending, 'Cidade'), [...ascending].reverse());
  assert.equal(descending.rows.length, count);
  assert.deepEqual(column(descending, 'Estado').filter((uf) => uf === 'SE'), []);
  assert.equal(page.errors.length, 0);
});

test('the row buttons of the holidays grid draw their icons in the icon font', async (t) => {
  const page = await openScreen(t, 'Feriados');
  const buttons = await page.evaluate(() => [...document.querySelectorAll('.ov-DBGrid button[name^="ov-actbtn-"]')]
    .filter((b) => b.offsetParent !== null).map((b) => {
      const before = getComputedStyle(b, '::before');
      return {
        classes: b.className,
        font: before.fontFamily,
        weight: before.fontWeight,
        glyph: before.content,
        text: getComputedStyle(b).fontFamily,
      };
    }));
  assert.ok(buttons.length >= 3, 'edit, delete and options buttons in the rows');
  for (const b of buttons) {
    assert.match(b.classes, /\bfas fa-/);
    assert.match(b.font, /Font Awesome 5 Free/, b.classes);
    assert.equal(b.weight, '900', b.classes);
    assert.notEqual(b.glyph, 'none', b.classes);
    // The button's own text keeps the page font.
    assert.doesNotMatch(b.text, /Font Awesome/);
  }
  // The icon font is there to draw them.
  assert.ok(await page.evaluate(() => document.fonts.load('900 16px "Font Awesome 5 Free"')
    .then((faces) => faces.length > 0)));
});
