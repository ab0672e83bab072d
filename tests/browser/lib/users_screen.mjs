// The users screen open in the main screen's tabs: a user's row opened for
// editing, and the permission switches as a person reaches and clicks them.
import assert from 'node:assert/strict';
import { answered, click, layoutSettled, screenControl, selector, WAIT_MS } from './main_screen.mjs';
import { clickAsPerson } from './pointer.mjs';

// Selects the grid row of `name` and opens it for editing.
export async function editUser(page, name) {
  const grid = await selector(page, 'dbgSearchCRUD');
  await answered(page, () => clickAsPerson(page, page.locator(`${grid} tr.ov-dbgrid-row`, { hasText: name }).first()));
  await answered(page, () => click(page, 'btnEditReg'));
  // The editor is loaded once the e-mail, the log-in's key, is locked: the
  // name it then holds is the one a rename is told from.
  await page.waitForFunction(() => window.MainForm.labState.el.textContent.trim() !== '' &&
    window.MainForm.edLogin.el.offsetParent !== null && window.MainForm.edEmail.config.enabled === false,
  null, { timeout: WAIT_MS });
  // Its lookups, refreshed, then take the focus by a timer the answer set:
  // a field filled before it fires could lose its text to the employee
  // lookup, the last one shown.
  await page.waitForFunction(() => window.MainForm.edLkpFUNCIONARIOS.el.contains(document.activeElement), null,
    { timeout: WAIT_MS });
}

// Shows the tab of page control `pages` whose caption matches `caption` and
// waits for the server's answer: a click landing while that answer moves the
// blocks below could reach the wrong element and be lost.
export async function showTab(page, pages, caption) {
  const tab = page.locator(await selector(page, pages) + ' .ov-tab', { hasText: caption });
  if (await tab.getAttribute('aria-selected') === 'true') return;
  await answered(page, () => clickAsPerson(page, tab));
}

// Shows the permission switches (tab, inner tab, the option's block, which
// starts collapsed) and clicks switch `name`.
export async function flipSwitch(page, name) {
  await showTab(page, 'pgComplementData', /^Permissões$/);
  await showTab(page, 'UniPageControl1', /^Lista de Permissões$/);
  // Made at run time: found among the page's controls by name.
  const swt = await screenControl(page, name);
  // Block n is "ovBlock" + (399 + 2n) and opens with "lb_ovcollapse_" + n.
  const block = await page.evaluate((s) => {
    const el = document.querySelector(s).parentElement.closest('[id$="_id"]');
    const key = el.id.slice(0, -3);
    return window[key]?.config?.name ?? Object.values(window).find((c) => c?.el === el)?.config?.name;
  }, swt);
  const n = (Number(block.replace('ovBlock', '')) - 399) / 2;
  // Every block starts collapsed.
  await answered(page, async () => clickAsPerson(page, await screenControl(page, `lb_ovcollapse_${String(n).padStart(2, '0')}`)));
  // Opening a block folds the one opened before: both resize over 0.3 s, so
  // the switch moves and is clipped meanwhile. The click waits until the
  // blocks stand still and the switch may be used, as a person clicks what
  // they see.
  await layoutSettled(page);
  await page.waitForFunction((s) => document.querySelector(`${s} input[type=checkbox]`)?.disabled === false, swt,
    { timeout: WAIT_MS });
  const was = await checked(page, name);
  await answered(page, () => clickAsPerson(page, page.locator(swt)));
  assert.equal(await checked(page, name), !was, `switch ${name} flipped`);
}

// Whether switch `name` shows its position granted.
export const checked = async (page, name) => page.evaluate((s) =>
  document.querySelector(`${s} input[type=checkbox]`).checked, await screenControl(page, name));
