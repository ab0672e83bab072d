// One launch of a record screen from the product's side menu, timed in the
// browser: the click on the menu leaf until the screen's grid shows `text`
// (any row when `text` is empty), and the server's share of it (the event
// requests, from request sent to answer read). The tab is closed afterwards
// through its pill, and the docked menu, which a launch closes, opened again.
import { click, selector } from '../../tests/browser/lib/main_screen.mjs';
import { timeInPage } from './timed_in_page.mjs';

export async function timeMenuLaunch(page, leaf, text = '') {
  if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
    await click(page, 'btnMenu');
    await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200);
  }
  const grid = 'const grid = window.MainForm.dbgSearchCRUD; return grid && grid.el.isConnected && ';
  const timing = await timeInPage(page,
    `document.querySelector('.ov-tree-row[data-node="' + ${JSON.stringify(String(leaf))} + '"]').click()`,
    grid + (text ? `grid.el.textContent.includes(${JSON.stringify(text)})` : "!!grid.el.querySelector('tr.ov-dbgrid-row')"));
  await page.click(`${await selector(page, 'bsTabs_Main')} button .fa-times`);
  await page.waitForFunction(() => window.MainForm.pgGeneral.config.tabs.length === 1);
  return timing;
}
