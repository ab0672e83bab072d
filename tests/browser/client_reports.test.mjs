// The clients report menu of the product as the administrator uses it, over
// a SQLite database with the seed: the menu opens from the side menu, asks
// for a model, prints the simple report of the chosen period, flags or
// looked-up client and the full one with its joined columns into its tab,
// says why the birthdays model prints nothing, fills "Mês Passado", and
// leaves tb_reports empty; a user without position 3 is refused the full
// report alone.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowserContexts } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { FIXTURE_USER, startServerWithFixtures } from './lib/fixtures.mjs';
import {
  WAIT_MS, answered, click, closeMessage, configureLayout, enterMainScreen, messageShown, messageText,
  openMenuEntry, screenControl,
} from './lib/main_screen.mjs';

let browsers;
let server;
let folder;

before(async () => {
  browsers = await launchBrowserContexts();
  server = await startServerWithFixtures('sqlite');
  configureLayout(server, 'menu_type=3\r\n');
  folder = mkdtempSync(join(tmpdir(), 'client-reports-'));
});

after(async () => {
  await browsers?.close();
  await server?.stop();
  server?.cleanup();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const sql = (query) => execFileSync('sqlite3', ['-separator', '|', server.databaseFile, query], { encoding: 'utf8' })
  .split('\n').filter((line) => line !== '');
const pad = (n) => String(n).padStart(2, '0');
const brDate = (d) => `${pad(d.getDate())}/${pad(d.getMonth() + 1)}/${d.getFullYear()}`;

const PHONE = {
  viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
  userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 ' +
    '(KHTML, like Gecko) Version/16.0 Mobile/15E148 Safari/604.1',
};
const DESKTOP = { viewport: { width: 1366, height: 768 } };

async function reportMenu(t, user, contextOptions = {}, on = server) {
  const page = await enterMainScreen(browsers, t, on, { ...(user ? { user } : {}), contextOptions });
  t.after(() => assert.deepEqual(page.errors, [], 'no script errors'));
  await openMenuEntry(page, 'Rel. Clientes');
  await page.waitForFunction(() => Object.values(window).some((c) => {
    try { return c?.config?.name === 'lbxReportOptions' && c.el.offsetParent !== null; } catch { return false; }
  }), null, { timeout: WAIT_MS });
  return page;
}

const control = async (page, name) => {
  const found = await screenControl(page, name);
  assert.ok(found, `the menu has ${name}`);
  return found;
};
// Presses control `name` and waits for the answers.
const press = async (page, name) => answered(page, async () => clickAsPerson(page, await control(page, name)));
const pick = async (page, name, label) => {
  const el = await control(page, name);
  const select = await page.evaluate((s) => document.querySelector(s).tagName === 'SELECT', el) ? el : `${el} select`;
  await answered(page, () => page.selectOption(select, { label }));
};
const fill = async (page, name, text) => page.fill(`${await control(page, name)} input`, text);
// A tick has no handler: it goes to the server with the next event.
const tick = async (page, name) => clickAsPerson(page, `${await control(page, name)} input`);

// Clicks the show control and gives the text of the PDF the report tab shows.
let pdfs = 0;
async function showReport(page) {
  const frame = await control(page, 'UniURLFrameReport');
  await page.evaluate((s) => document.querySelector(s).removeAttribute('src'), frame);
  await press(page, 'labShowReport');
  await page.waitForFunction((s) => /\.pdf/.test(document.querySelector(s).getAttribute('src') || ''), frame,
    { timeout: WAIT_MS });
  const src = await page.evaluate((s) => document.querySelector(s).src, frame);
  const pdf = join(folder, `report-${++pdfs}.pdf`);
  writeFileSync(pdf, await (await page.request.get(src)).body());
  return execFileSync('pdftotext', ['-enc', 'UTF-8', '-layout', pdf, '-'], { encoding: 'utf8', timeout: 60_000 })
    .replace(/\s+/g, ' ');
}

async function backToOptions(page) {
  await press(page, 'labExit');
}

const boxOf = async (page, name) => page.locator(await control(page, name)).boundingBox();

test('the simple report prints the clients of the period, then of both flags', async (t) => {
  const page = await reportMenu(t);
  // The option blocks take the screen's width: the model list is readable
  // and the last block ends inside the window.
  const width = page.viewportSize().width;
  assert.ok((await boxOf(page, 'lbxReportOptions')).width > 250);
  const others = await boxOf(page, 'paOutrasOpcoes');
  assert.ok(others.x + others.width <= width, JSON.stringify(others));
  await press(page, 'labShowReport');
  await messageShown(page);
  assert.match(await messageText(page), /Selecione um relatório/);
  await closeMessage(page);

  // The month BELTRANO DA SILVA EXEMPLO registered in (March 2026 on a
  // December 2026 clock), and who else did.
  const [registered] = sql("select dtcadastro from clientes where codigo = 4");
  const [year, month] = registered.split('-').map(Number);
  const first = new Date(year, month - 1, 1);
  const last = new Date(year, month, 0);
  const expected = sql(`select nome from clientes where dtcadastro between '${registered.slice(0, 8)}01' and ` +
    `'${registered.slice(0, 8)}31' order by nome`);
  assert.ok(expected.includes('BELTRANO DA SILVA EXEMPLO'));

  await pick(page, 'lbxReportOptions', 'Rel. Clientes - Simples');
  await pick(page, 'cbxSearchCRUDFieldDate', 'CADASTRO');
  await fill(page, 'edSearchCRUDDtIni', brDate(first));
  await fill(page, 'edSearchCRUDDtEnd', brDate(last));
  let text = await showReport(page);
  for (const name of sql('select nome from clientes')) {
    assert.equal(text.includes(name), expected.includes(name), `${name} in ${text}`);
  }
  assert.match(text, new RegExp(`Período\\( CADASTRO \\) de ${brDate(first)} a ${brDate(last)}`));

  await backToOptions(page);
  // A period that holds every client.
  await fill(page, 'edSearchCRUDDtIni', '01/01/2000');
  await fill(page, 'edSearchCRUDDtEnd', '31/12/2099');
  await tick(page, 'cbAtivos');
  await tick(page, 'cbBloqueados');
  text = await showReport(page);
  assert.match(text, /SICRANO SOUZA MODELO/);
  for (const other of ['BELTRANO', 'FULANO', 'JOSÉ AMOSTRA']) assert.ok(!text.includes(other), text);

  // One client, chosen by name in the client lookup's popup.
  await backToOptions(page);
  await tick(page, 'cbAtivos');
  await tick(page, 'cbBloqueados');
  await press(page, 'btnLkpclientes');
  await page.waitForFunction(() => window.frmLookUp_Lite?.config.shown &&
    window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.el.querySelector('tr.ov-dbgrid-row'), null, { timeout: WAIT_MS });
  const popupBox = await page.evaluate(() => window.frmLookUp_Lite.el.getBoundingClientRect().toJSON());
  assert.ok(popupBox.left >= 0 && popupBox.right <= page.viewportSize().width, JSON.stringify(popupBox));
  const popup = '#' + (await page.evaluate(() => window.frmLookUp_Lite.dbgSearchCRUDLookUpLite.config.jsName)) + '_id';
  await answered(page, () => clickAsPerson(page, page.locator(`${popup} tr.ov-dbgrid-row`, { hasText: 'JOSÉ AMOSTRA' }).first()));
  await page.waitForFunction(() => !window.frmLookUp_Lite?.config.shown, null, { timeout: WAIT_MS });
  assert.equal(await page.inputValue(`${await control(page, 'edLkpCLIENTES')} input`), 'JOSÉ AMOSTRA');
  text = await showReport(page);
  assert.match(text, /JOSÉ AMOSTRA/);
  for (const other of ['BELTRANO', 'FULANO', 'SICRANO']) assert.ok(!text.includes(other), text);
});

test('the full report, the birthdays message, last month and leaving without a row', async (t) => {
  const page = await reportMenu(t);
  await pick(page, 'lbxReportOptions', 'Rel. Clientes - Completa');
  const text = await showReport(page);
  for (const expected of ['COMÉRCIO EXEMPLO ALFA LTDA', 'VAREJO', 'DINHEIRO', 'SÃO PAULO', ' SP ']) {
    assert.ok(text.includes(expected), `${expected} in ${text}`);
  }
  await backToOptions(page);

  await pick(page, 'lbxReportOptions', 'Rel. Clientes - Aniversariantes');
  await press(page, 'labShowReport');
  await messageShown(page);
  assert.match(await messageText(page), /Aniversariantes.*ainda não tem um relatório/);
  await closeMessage(page);

  await pick(page, 'cbxSearchCRUDPeriod', 'Mês Passado');
  const now = new Date();
  const from = brDate(new Date(now.getFullYear(), now.getMonth() - 1, 1));
  const to = brDate(new Date(now.getFullYear(), now.getMonth(), 0));
  assert.equal(await page.inputValue(`${await control(page, 'edSearchCRUDDtIni')} input`), from);
  assert.equal(await page.inputValue(`${await control(page, 'edSearchCRUDDtEnd')} input`), to);

  await backToOptions(page);
  await page.waitForFunction(() => !Object.values(window).some((c) => {
    try { return c?.config?.name === 'lbxReportOptions' && c.el.isConnected; } catch { return false; }
  }), null, { timeout: WAIT_MS });
  assert.deepEqual(sql('select count(*) from tb_reports'), ['0']);
});

test('a user without position 3 is refused the complete report only', async (t) => {
  const page = await reportMenu(t, FIXTURE_USER);
  await pick(page, 'lbxReportOptions', 'Rel. Clientes - Completa');
  const frame = await control(page, 'UniURLFrameReport');
  await clickAsPerson(page, await control(page, 'labShowReport'));
  await page.waitForSelector('.swal2-popup.swal2-show', { timeout: WAIT_MS });
  assert.match(await page.textContent('.swal2-html-container'), /^Você não tem acesso/);
  await clickAsPerson(page, '.swal2-confirm');
  // No superior releases it.
  await page.waitForFunction(() => window.frmInputBox?.config.shown, null, { timeout: WAIT_MS });
  await answered(page, () => click(page, 'btnNo', 'frmInputBox'));
  assert.doesNotMatch(await page.evaluate((s) => document.querySelector(s).getAttribute('src') || '', frame),
    /\.pdf/);

  await pick(page, 'lbxReportOptions', 'Rel. Clientes - Simples');
  assert.match(await showReport(page), /FULANO DE TAL/);
});

// Every caption of the options tab is shown whole: no text is cut by its
// own box, and no control passes the right edge of its block.
async function cutCaptions(page) {
  return page.evaluate(() => {
    const tab = Object.values(window).find((c) => {
      try { return c?.config?.name === 'tabSearch' && c.el.offsetParent !== null; } catch { return false; }
    }).el;
    const blocks = Object.values(window).filter((c) => {
      try { return /^ovBlock/.test(c?.config?.name) && tab.contains(c.el); } catch { return false; }
    }).map((c) => c.el);
    if (blocks.length < 3) return ['the option blocks are missing'];
    const cut = [];
    for (const el of tab.querySelectorAll('*')) {
      const own = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
      if (!own || el.offsetParent === null) continue;
      const text = el.textContent.trim();
      if (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== 'visible') cut.push(`${text}: cut`);
      const box = el.getBoundingClientRect();
      const edge = blocks.find((b) => b.contains(el))?.getBoundingClientRect();
      if (edge && (box.right > edge.right + 1 || box.left < edge.left - 1)) cut.push(`${text}: past its block`);
      if (box.right > innerWidth + 1) cut.push(`${text}: past the screen`);
    }
    return cut;
  });
}

for (const [size, options] of [['1366x768', DESKTOP], ['390x844', PHONE]]) {
  test(`at ${size} the report menu shows its captions whole and prints the client report`, async (t) => {
    const page = await reportMenu(t, null, options);
    await page.screenshot({ path: join(tmpdir(), `report-menu-${size}.png`) });
    assert.deepEqual(await cutCaptions(page), []);

    // Chosen and asked for as a person does: a tap on a phone, a click on
    // a desktop.
    const hit = (target) => clickAsPerson(page, target, { how: options.hasTouch ? 'tap' : 'click' });
    const list = await control(page, 'lbxReportOptions');
    const model = page.locator(`${list} :text-is("Rel. Clientes - Simples")`).first();
    await model.scrollIntoViewIfNeeded();
    await answered(page, () => hit(model));
    const show = await control(page, 'labShowReport');
    const button = await page.locator(show).boundingBox();
    assert.ok(button.x >= 0 && button.x + button.width <= options.viewport.width, JSON.stringify(button));
    await answered(page, () => hit(show));

    const frame = await control(page, 'UniURLFrameReport');
    let pdfAddress;
    if (options.hasTouch) {
      // A phone shows no PDF inside a page: the pages come as pictures as
      // wide as the screen, under a link to the PDF itself.
      await page.waitForFunction((s) => {
        const images = [...(document.querySelector(s).contentDocument?.images ?? [])];
        return images.length > 0 && images.every((img) => img.complete && img.naturalWidth > 1000);
      }, frame, { timeout: WAIT_MS });
      const inner = page.frameLocator(frame);
      const picture = await inner.locator('img').first().boundingBox();
      assert.ok(picture.width > 300 && picture.x >= 0 && picture.x + picture.width <= 390, JSON.stringify(picture));
      assert.equal(await inner.locator('a').textContent(), 'Abrir PDF');
      pdfAddress = new URL(await inner.locator('a').getAttribute('href'), server.url).href;
      // By keys: the link is the stop after the lightning, Enter on it opens
      // the PDF, and Tab and Shift+Tab leave it for the screen's stops.
      const linkFocused = () => inner.locator('a').evaluate((a) => a.ownerDocument.activeElement === a &&
        window.parent.document.activeElement === window.frameElement);
      await page.locator(show).focus();
      await page.keyboard.press('Tab');
      assert.ok(await linkFocused(), 'Tab from the lightning reaches the link');
      // (The headless browser takes a PDF as a download: its request tells.)
      const [opened] = await Promise.all([page.context().waitForEvent('page', { timeout: WAIT_MS }),
        page.context().waitForEvent('request', { predicate: (r) => r.url() === pdfAddress, timeout: WAIT_MS }),
        page.keyboard.press('Enter')]);
      await opened.close();
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), show), true,
        'Shift+Tab goes back to the lightning');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await linkFocused(), false, 'Tab leaves the frame');
    } else {
      await page.waitForFunction((s) => /\.pdf/.test(document.querySelector(s).getAttribute('src') || ''), frame,
        { timeout: WAIT_MS });
      pdfAddress = await page.evaluate((s) => document.querySelector(s).src, frame);
    }
    const area = await page.locator(frame).boundingBox();
    assert.ok(area.x >= 0 && area.x + area.width <= options.viewport.width && area.width > 350 && area.height > 500,
      JSON.stringify(area));
    const pdf = join(folder, `report-${size}.pdf`);
    writeFileSync(pdf, await (await page.request.get(pdfAddress)).body());
    const text = execFileSync('pdftotext', ['-enc', 'UTF-8', '-layout', pdf, '-'], { encoding: 'utf8', timeout: 60_000 });
    assert.match(text, /FULANO DE TAL/);
    if (options.hasTouch) {
      const pages = Number(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/Pages:\s+(\d+)/)[1]);
      assert.equal(await page.frameLocator(frame).locator('img').count(), pages);
    }
    await page.screenshot({ path: join(tmpdir(), `report-shown-${size}.png`) });
  });
}

test('the report header names the printing date in the session language, on embedded Firebird', async (t) => {
  const firebird = await startServerWithFixtures('firebird');
  t.after(async () => {
    await firebird.stop();
    firebird.cleanup();
  });
  configureLayout(firebird, 'menu_type=3\r\n');
  const cases = [
    // [language cookie, the header's date as pdftotext reads it, a word it must not hold]
    [null, /Data: \d\d\/\d\d\/\d{4} \d\d:\d\d/, 'Date:'],
    ['en_US', /Date: \d\d\/\d\d\/\d{4} \d\d:\d\d/, 'Data:'],
  ];
  for (const [language, date, foreign] of cases) {
    const cookies = language ? [{ name: '_languageORVENTAPLISTO', value: language, domain: '127.0.0.1', path: '/',
      expires: -1, httpOnly: false, secure: false, sameSite: 'Lax' }] : [];
    const page = await reportMenu(t, FIXTURE_USER, { ...DESKTOP, storageState: { cookies, origins: [] } }, firebird);
    await pick(page, 'lbxReportOptions', 'Rel. Clientes - Simples');
    const text = await showReport(page);
    assert.match(text, date, `${language}: ${text}`);
    assert.ok(!text.includes(foreign), `${language}: ${text}`);
    await page.context().close();
  }
});
