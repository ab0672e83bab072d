// The demonstration screens of the "MEGA DEMO" menu group on the product's
// main screen: each opens its tab or form without a script error or a failed
// request (the public video service is blocked), and the wizard, the race,
// the clipboard and the chat behave.
import assert from 'node:assert/strict';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, configureLayout, enterMainScreen, openMenuEntry, screenControl, settle, tabsOf,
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
async function mainScreen(t, layout = 'menu_type=3\r\n', contextOptions = { viewport: { width: 1360, height: 800 } }) {
  configureLayout(server, layout);
  const page = await enterMainScreen(browsers, t, server, { contextOptions });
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
  await answered(page, () => clickAsPerson(page, '.swal2-confirm'));
  await page.waitForSelector('.swal2-container', { state: 'detached', timeout: WAIT_MS });
}

const pressIn = async (page, name) => answered(page, async () => clickAsPerson(page, await screenControl(page, name)));

describe('the MEGA DEMO group', () => {
  test('every entry opens', { timeout: 180_000 }, async (t) => {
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
      for (const text of await settle(page)) assert.match(text, /Do More\. Better and Fast!/, entry);
      const message = await page.evaluate(() => window.frmMessage?.memoMensagem?.el?.textContent ?? '');
      assert.equal(message, '', `${entry} opened without a message`);
      if (entry === 'Form ( open MODAL )')
        await answered(page, async () => clickAsPerson(page,
          '#' + await page.evaluate(() => window.frmDEMOWithFormMODAL.btnCloseForm.config.jsName) + '_id'));
    }
  });

  // A closed alert posts its answer a moment after it has gone. A wait for
  // the next entry's answers that begins before that post, whose end comes
  // before the entry's own post, lasts until the entry's answer (its tab and
  // its greeting) is in.
  test('the wait for an entry\'s answers outlasts a closed greeting\'s late answer', async (t) => {
    const page = await mainScreen(t);
    await openMenuEntry(page, 'Buttons');
    await page.locator('.swal2-confirm').waitFor({ timeout: WAIT_MS });
    // The entry's answer comes once the page shows itself busy (after 300 ms):
    // a wait that ends early ends before it.
    await page.route('**/ov/event', async (route) => {
      if (route.request().postDataJSON()?.events?.some((e) => e.name === 'nodeclick'))
        await page.waitForFunction(() => document.body.classList.contains('ov-busy'), null, { timeout: WAIT_MS });
      await route.continue();
    });
    await answered(page, async () => {
      const greetingAnswered = page.waitForResponse((r) => r.url().endsWith('/ov/event') &&
        r.request().postDataJSON()?.events?.some((e) => e.name === 'alert'), { timeout: WAIT_MS });
      await clickAsPerson(page, '.swal2-confirm');
      await greetingAnswered;
      await page.waitForFunction(() => !window.ov.posting, null, { timeout: WAIT_MS });
      await openMenuEntry(page, 'Forms', false);
    });
    assert.equal((await tabsOf(page, 'MainForm')).find((tab) => tab.active)?.caption.toLowerCase(), 'forms');
    assert.equal(await page.locator('.swal2-container').count(), 1, 'the greeting of Forms');
    await settle(page);
  });

  test('the video demonstration offers the camera and the QR-code reader, not the barcode reader', async (t) => {
    const page = await mainScreen(t);
    await openMenuEntry(page, 'Video / Cam / Image');
    await closeGreeting(page);
    const shown = async (name) => page.evaluate((sel) => document.querySelector(sel).getClientRects().length > 0,
      await screenControl(page, name));
    assert.deepEqual(await Promise.all(['UniButton1', 'UniButton2', 'UniButton3', 'UniButton4'].map(shown)),
      [true, true, true, false]);
  });

  const PHONE = {
    viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
      '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1',
  };
  for (const [size, options, foldedAtStart] of [['1366x768', { viewport: { width: 1366, height: 768 } }, false],
    ['390x844', PHONE, true]]) {
    test(`at ${size} the "Buttons Default" card starts ${foldedAtStart ? 'folded' : 'open'} and its head folds and unfolds it`, async (t) => {
      const page = await mainScreen(t, 'menu_type=3\r\n', options);
      await openMenuEntry(page, 'Buttons');
      await closeGreeting(page);
      const head = await screenControl(page, 'labDefault');
      // (The dashboard's tab has a block of that name too: the card is the one around the head.)
      const card = await page.evaluate((h) => {
        const key = Object.keys(window).find((k) => {
          try {
            return window[k]?.config?.name === 'ovBlock20' && window[k].el?.contains(document.querySelector(h));
          } catch {
            return false;
          }
        });
        return key && `#${key}_id`;
      }, head);
      // The block grid lays the screen out once it is shown.
      await page.waitForFunction(([h, c]) => document.querySelector(h).querySelector('i') &&
        document.querySelector(c).getBoundingClientRect().height > 0, [head, card], { timeout: WAIT_MS });
      await page.locator(head).scrollIntoViewIfNeeded();
      // The card's height, the head's icon and text, and whether a tap on
      // the head's text reaches the head.
      const state = () => page.evaluate(([h, block]) => {
        const el = document.querySelector(h);
        const text = el.querySelector('span').getBoundingClientRect();
        const hit = document.elementFromPoint(text.left + text.width / 2, text.top + text.height / 2);
        return { height: Math.round(document.querySelector(block).getBoundingClientRect().height),
          folded: el.querySelector('i').classList.contains('fa-angle-down'), caption: el.textContent.trim(),
          reachable: el.contains(hit) };
      }, [head, card]);
      const folded = { height: 42, folded: true, caption: 'Buttons Default', reachable: true };
      let now = await state();
      if (foldedAtStart) assert.deepEqual(now, folded);
      else assert.ok(now.height > 150 && !now.folded && now.reachable, JSON.stringify(now));
      await page.screenshot({ path: `/tmp/buttons-card-${size}.png` });
      await answered(page, () => clickAsPerson(page, head, { how: options.hasTouch ? 'tap' : 'click' }));
      // (The blocks take their new heights smoothly.)
      await page.waitForFunction(([c, open]) => {
        const height = document.querySelector(c).getBoundingClientRect().height;
        return open ? height > 150 : Math.round(height) === 42;
      }, [card, foldedAtStart], { timeout: WAIT_MS });
      now = await state();
      if (foldedAtStart) {
        assert.ok(now.height > 150 && !now.folded && now.reachable, JSON.stringify(now));
        // Unfolded, the card's buttons show below the head.
        const first = await screenControl(page, 'btnDefault1');
        const [top, button] = await page.evaluate(([h, b]) => [document.querySelector(h).getBoundingClientRect().bottom,
          document.querySelector(b).getBoundingClientRect().top], [head, first]);
        assert.ok(button >= top, `${button} below ${top}`);
      } else {
        assert.deepEqual(now, folded);
      }
    });
  }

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
