// The demonstration screens of the "MEGA DEMO" menu group on the product's
// main screen: each opens its tab or form without a script error or a failed
// request (the public video service is blocked), and the wizard, the race,
// the clipboard and the chat behave.
import assert from 'node:assert/strict';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, configureLayout, enterMainScreen, openMenuEntry, screenControl, tabsOf,
} from './lib/main_screen.mjs';

const ENTRIES = ['Buttons', 'Forms', 'bsPill / bsTabs', 'Messages / Dyn.Align', 'Tool Tips', 'Panels / Cards',
  'Video / Cam / Image', 'Extras', 'Form ( open in tab )', 'Form ( open MODAL )', 'OV Racing', 'OV Blocks', 'Fish Fact'];
let browsers;
let server;
before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('sqlite');
});
after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
});

// The main screen with the docked menu; no failed request and no script
// error may be seen before the test ends.
async function mainScreen(t, layout = 'menu_type=3\r\n') {
  configureLayout(server, layout);
  const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport: { width: 1360, height: 800 } } });
  // The video card embeds a public video service: its address stays, the
  // request goes nowhere here.
  await page.route(/youtube/, (route) => route.abort());
  // Errors of this server's pages only: the browser's own PDF viewer gets
  // nothing from the blocked outside world and says so.
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && m.location().url.startsWith(server.url) &&
    !m.location().url.endsWith('/favicon.ico') && errors.push(m.text()));
  t.after(() => {
    assert.deepEqual(page.responses.filter((r) => r.status() >= 400 && r.url().startsWith(server.url))
      .map((r) => `${r.status()} ${r.url()}`), [], 'no failed requests');
    assert.deepEqual(errors, [], 'no script errors');
  });
  return page;
}

// Closes the family's greeting ("Orventa") when it shows.
async function closeGreeting(page) {
  const greeting = page.locator('.swal2-popup', { hasText: 'Do More. Better and Fast!' });
  await greeting.waitFor({ timeout: WAIT_MS });
  await answered(page, () => page.locator('.swal2-confirm').click());
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
}

const pressIn = async (page, name) => answered(page, async () => page.click(await screenControl(page, name)));

describe('the MEGA DEMO group', () => {
  test('every entry opens', async (t) => {
    // Room for a tab per entry besides the first.
    const page = await mainScreen(t, `menu_type=3\r\ntabs_max_open=${ENTRIES.length + 1}\r\n`);
    for (const entry of ENTRIES) {
      await openMenuEntry(page, entry);
      // The modal form shows over the tabs; every other entry is the active
      // tab, its caption the entry's (as the tabs write it, each word capitalised).
      if (entry === 'Form ( open MODAL )') {
        await page.waitForFunction(() => window.frmDEMOWithFormMODAL?.config?.shown, null, { timeout: WAIT_MS });
      } else {
        await page.waitForFunction((caption) => [...window.MainForm.pgGeneral.el.querySelectorAll(':scope > .ov-tabbar > .ov-tab')]
          .some((tab) => !tab.hidden && tab.classList.contains('ov-tab-active') &&
            tab.textContent.replace('\u00d7', '').trim().toLowerCase() === caption.toLowerCase()), entry, { timeout: WAIT_MS })
          .catch(async () => assert.fail(`${entry} shows no tab of its own: ${JSON.stringify(await tabsOf(page, 'MainForm'))}`));
      }
      // Only the family's greeting may show; a refusal would say why here.
      if (await page.locator('.swal2-popup').count()) {
        assert.match(await page.locator('.swal2-popup').textContent(), /Do More\. Better and Fast!/, entry);
        await answered(page, () => page.locator('.swal2-confirm').click());
      }
      const message = await page.evaluate(() => window.frmMessage?.memoMensagem?.el?.textContent ?? '');
      assert.equal(message, '', `${entry} opened without a message`);
      if (entry === 'Form ( open MODAL )')
        await answered(page, async () => page.click('#' + await page.evaluate(() => window.frmDEMOWithFormMODAL.btnCloseForm.config.jsName) + '_id'));
    }
  });

  test('the race ends with exactly one lime car', async (t) => {
    const page = await mainScreen(t);
    await openMenuEntry(page, 'OV Racing');
    await pressIn(page, 'btnStart');
    await page.waitForFunction(() => {
      const cars = Object.keys(window).filter((k) => { try { return /^imgCar/.test(window[k]?.config?.name); } catch { return false; } });
      return cars.some((k) => window[k].config.font?.color);
    }, null, { timeout: 60_000 });
    const colours = await page.evaluate(() => Object.keys(window)
      .filter((k) => { try { return /^imgCar/.test(window[k]?.config?.name); } catch { return false; } })
      .map((k) => window[k].config.font?.color ?? null));
    assert.equal(colours.length, 3);
    assert.deepEqual(colours.filter((c) => c).map((c) => c.toLowerCase()), ['#00ff00']);
  });

  test("Copy and Paste give back a'b\"c\\ unchanged; the chat shows markup as text", async (t) => {
    const page = await mainScreen(t);
    await openMenuEntry(page, 'Forms');
    await closeGreeting(page);
    const text = 'a\'b"c\\';
    await page.fill((await screenControl(page, 'UniEdit1')) + '-inputEl', text);
    await pressIn(page, 'btnCopy');
    await pressIn(page, 'btnPaste');
    assert.equal(await page.inputValue((await screenControl(page, 'memo')) + '-inputEl'), text);

    await openMenuEntry(page, 'Extras');
    await closeGreeting(page);
    const markup = '</script><img src=x onerror=window.__x=1>';
    await page.fill((await screenControl(page, 'edMsg')) + '-inputEl', markup);
    await pressIn(page, 'btnAsk');
    const said = await page.locator(`${await screenControl(page, 'hfChat')} .direct-chat-text`).first().textContent();
    assert.equal(said, markup);
    assert.equal(await page.evaluate(() => window.__x), undefined);
  });
});
