// A save the database refuses, as a person meets it on the default embedded
// Firebird in a Portuguese and in an English session: the dialog says what
// went wrong in the session's language with a reference, and none of the
// database's own words or SQL; the server log holds both under that
// reference.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, click, closeMessage, configureLayout, enterMainScreen, messageShown, messageText, openMenuEntry,
  selector,
} from './lib/main_screen.mjs';

const SESSIONS = [
  {
    language: 'pt_BR', browser: 'pt-BR',
    told: ['Falha ao salvar o registro.', 'Um valor não atende às regras do cadastro'],
    reference: /Referência no log do servidor: ([0-9A-F]{8})/,
  },
  {
    language: 'en_US', browser: 'en-US',
    told: ['Failed to save the record.', 'A value breaks a rule of the record'],
    reference: /Server log reference: ([0-9A-F]{8})/,
  },
];

let browsers;
let server;
before(async () => {
  browsers = await launchBrowserContexts();
  // No language in the configuration: a session speaks its browser's.
  server = await startServerWithFixtures('firebird', { language: '' });
  configureLayout(server, 'menu_type=3\r\n');
});
after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

// The main screen of a session of a browser in `s.browser`'s language.
async function enterIn(t, s) {
  const page = await enterMainScreen(browsers, t, server,
    { contextOptions: { viewport: { width: 1366, height: 768 }, locale: s.browser } });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  return page;
}

const inputOf = async (page, name) => (await selector(page, name)) + '-inputEl';

for (const s of SESSIONS) {
  test(`${s.language}: a refused save tells the user in plain words and the log keeps the database's`, async (t) => {
    const page = await enterIn(t, s);
    const mark = server.logText().length;
    // The compound-key table's date is required by the database alone: a new
    // row saved without one is refused there.
    await openMenuEntry(page, 'Exemplo PK Composta');
    await page.locator('.ov-DBGrid:visible tr.ov-dbgrid-row').first().waitFor({ timeout: WAIT_MS });
    await answered(page, () => click(page, 'btnNewReg'));
    await clickAsPerson(page, await inputOf(page, 'edDESCRIPTION'));
    await page.keyboard.type(`SEM DATA ${s.language}`);
    await answered(page, () => click(page, 'btnSaveReg'));
    await messageShown(page);
    const text = await messageText(page);
    await page.screenshot({ path: `/tmp/database-error-${s.language}.png` }).catch(() => {});
    for (const words of s.told) assert.ok(text.includes(words), `${words} in ${text}`);
    for (const word of ['ITEMDATE', 'TB_COMPOUNDPK', 'validation', 'null', 'insert', 'SQL', 'column'])
      assert.ok(!text.toLowerCase().includes(word.toLowerCase()), `${word} in ${text}`);
    const reference = text.match(s.reference)?.[1];
    assert.ok(reference, `a reference in ${text}`);
    const line = server.logText().slice(mark).split('\n').find((l) => l.includes(`[ref ${reference}]`));
    assert.ok(line, `the log names ${reference}`);
    assert.match(line, /ITEMDATE/);
    assert.match(line, /SQL: insert into/i);
    await closeMessage(page);
    // The typing is still there to be corrected.
    assert.equal(await page.inputValue(await inputOf(page, 'edDESCRIPTION')), `SEM DATA ${s.language}`);
  });
}
