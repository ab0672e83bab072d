// The main screen reached as a person reaches it: the product's log-in screen,
// a user of the fixtures (lib/fixtures.mjs) and a company choice.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { configName, openLoopbackPage } from './harness.mjs';
import { ADMIN, SEEDED_COMPANY } from './fixtures.mjs';

export const WAIT_MS = 20_000;

// Every new session reads the configuration: the server's first text plus
// these [Layout] lines (e.g. 'menu_type=3\r\n').
export function configureLayout(server, layout = '') {
  writeFileSync(join(server.home, 'files', configName), server.baseConfig + '[Layout]\r\n' + layout);
}

export const selector = (page, name, form = 'MainForm') =>
  page.evaluate(([f, n]) => '#' + window[f][n].config.jsName + '_id', [form, name]);
export const click = async (page, name, form) => page.click(await selector(page, name, form));

// A page of a new context (see openLoopbackPage) that logged in and entered
// the company; resolves once the main screen shows the user's name.
export async function enterMainScreen(browsers, t, server,
  { user = ADMIN, company = SEEDED_COMPANY, contextOptions = {} } = {}) {
  const page = await openLoopbackPage(browsers, t, server.url + '/', contextOptions);
  await page.waitForFunction(() => window.frmLogin?.btnLog_In && window.frmLogin.cbLanguage?.el?.querySelector('option'),
    null, { timeout: WAIT_MS });
  await page.fill((await selector(page, 'edUserName', 'frmLogin')) + '-inputEl', user.email);
  await page.fill((await selector(page, 'edPassword', 'frmLogin')) + '-inputEl', user.password);
  await click(page, 'btnLog_In', 'frmLogin');
  const companies = `${await selector(page, 'dbgCompanies', 'frmLogin')} tr.ov-dbgrid-row`;
  await page.locator(companies, { hasText: company.name }).click({ timeout: WAIT_MS });
  await click(page, 'btnEnter', 'frmLogin');
  await page.waitForFunction(() => window.MainForm?.labUser?.el?.textContent, null, { timeout: WAIT_MS });
  return page;
}
