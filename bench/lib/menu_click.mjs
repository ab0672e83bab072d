// One launch of a record screen from the product's side menu, timed in the
// browser: the click on the menu leaf until the screen's grid shows `text`
// (any row when `text` is empty), and the server's share of it (the event
// requests, from request sent to answer read). The tab is closed afterwards
// through its pill, and the docked menu, which a launch closes, opened again.
import { click, selector } from '../../tests/browser/lib/main_screen.mjs';

export async function timeMenuLaunch(page, leaf, text = '') {
  if (await page.evaluate(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width === 0)) {
    await click(page, 'btnMenu');
    await page.waitForFunction(() => window.MainForm.paLayoutMainMenu.el.getBoundingClientRect().width > 200);
  }
  const timing = await page.evaluate(([node, wanted]) => new Promise((resolve) => {
    performance.clearResourceTimings();
    const start = performance.now();
    document.querySelector(`.ov-tree-row[data-node="${node}"]`).click();
    const check = () => {
      const grid = window.MainForm.dbgSearchCRUD;
      const drawn = grid && grid.el.isConnected &&
        (wanted ? grid.el.textContent.includes(wanted) : grid.el.querySelector('tr.ov-dbgrid-row'));
      if (drawn) {
        const ms = performance.now() - start;
        // The answers still being read are waited for once the screen is drawn.
        document.addEventListener('ov:idle', () => resolve({
          ms,
          server: performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/ov/event'))
            .reduce((sum, e) => sum + (e.responseEnd - e.requestStart), 0),
        }), { once: true });
        setTimeout(() => document.dispatchEvent(new Event('ov:idle')), 2000);
      } else requestAnimationFrame(check);
    };
    check();
  }), [leaf, text]);
  await page.click(`${await selector(page, 'bsTabs_Main')} button .fa-times`);
  await page.waitForFunction(() => window.MainForm.pgGeneral.config.tabs.length === 1);
  return timing;
}
