// The product's log-in screen in a browser: a page of its own context on it,
// its controls by name, log-in, and the session log's company choice.
import assert from 'node:assert/strict';
import { clickAsPerson } from './pointer.mjs';

export const WAIT_MS = 20_000;

// The screen is ready once its language list is filled and the user field
// has the focus, which the screen gives it a moment after it shows (by a
// timer): a password typed before then could go into the user field.
export async function loginScreenReady(page) {
  // The logo comes in animated, hidden at first: it is a stop (a link to the
  // product's site) once it is shown.
  await page.waitForFunction(() => window.frmLogin?.cbLanguage?.el?.querySelector('option') &&
    window.frmLogin.edUserName.el.contains(document.activeElement) &&
    !['paLogo', 'imgLogo'].some((name) => window.gsap?.getTweensOf(window.frmLogin[name]?.el).length),
  null, { timeout: WAIT_MS });
}

// A page of a new context of `browsers` (its own cookies) on the log-in
// screen of `server`. Script errors fail test `t`; resources that do not load
// (the web-font service cannot be reached here, the main screen's pictures)
// are not ours. `contextOptions` (a phone's size, touch and user agent, say)
// take the place of the 1200x800 desktop.
export async function openLoginPage(browsers, t, server, cookies = [], contextOptions = {}) {
  const context = await browsers.newContext({ viewport: { width: 1200, height: 800 }, ...contextOptions });
  if (cookies.length) await context.addCookies(cookies.map((c) => ({ url: server.url, ...c })));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') &&
    errors.push(m.text()));
  t.after(async () => {
    await context.close();
    assert.deepEqual(errors, [], 'no script errors');
  });
  await page.goto(server.url + '/');
  await loginScreenReady(page);
  return page;
}

// The element selector of a control of the log-in screen.
export const selector = (page, name) =>
  page.evaluate((n) => '#' + window.frmLogin[n].config.jsName + '_id', name);

export async function logIn(page, email, password, { by = 'button' } = {}) {
  await page.fill((await selector(page, 'edUserName')) + '-inputEl', email);
  await page.fill((await selector(page, 'edPassword')) + '-inputEl', password);
  // Enter in the password edit does what the button beside it does; a phone
  // taps the button.
  if (by === 'Enter') await page.keyboard.press('Enter');
  else await clickAsPerson(page, await selector(page, 'btnLog_In'), { how: by === 'tap' ? 'tap' : 'click' });
}

// Waits for the session log's line of a completed company choice written
// after `mark` (a length of the log); returns the user and company it names.
export async function enteredCompany(server, mark) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const m = /user (\d+) entered company (\d+)/.exec(server.logText().slice(mark));
    if (m) return { user: Number(m[1]), company: Number(m[2]) };
    if (Date.now() > deadline) throw new Error('no company choice in the log:\n' + server.logText().slice(mark));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export async function pickCompany(page, name) {
  await clickAsPerson(page, page.locator(`${await selector(page, 'dbgCompanies')} tr.ov-dbgrid-row`, { hasText: name }));
  await clickAsPerson(page, await selector(page, 'btnEnter'));
}
