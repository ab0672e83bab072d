// Clicks and taps as a person makes them: on what stands still under the
// pointer and is not covered there, with no alert opening or closing, and
// once the focus an answer asked for has come. A click sent while the page
// still moves can land on another element, or press one element and
// release over another, and then nothing happens: the test would fail far
// from the cause. Here a condition that does not come fails the click,
// saying which.

export const POINTER_WAIT_MS = 20_000;

// Why a person would not click `el` yet (at `offset` from its box's top
// left, or its centre, as the click does), or '' once nothing holds the
// click; with `ready`,
// whether nothing does. Run in the page on every animation frame: the box
// must be the one of the frame before.
function whyNotYet([el, offset, ready = false]) {
  const why = reason();
  // A target redrawn meanwhile ends the wait too: the click goes to what the
  // locator finds then.
  return ready ? why === '' || !el.isConnected : why;

  function reason() {
    if (!el.isConnected) return 'it is no longer on the page';
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return 'it is not shown';
    // The part of it in view: inside the window and every box that clips it.
    const seen = { left: Math.max(box.left, 0), top: Math.max(box.top, 0),
      right: Math.min(box.right, innerWidth), bottom: Math.min(box.bottom, innerHeight) };
    for (let a = el; a.parentElement && getComputedStyle(a).position !== 'fixed';) {
      a = a.parentElement;
      const style = getComputedStyle(a);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const clip = a.getBoundingClientRect();
      Object.assign(seen, { left: Math.max(seen.left, clip.left), top: Math.max(seen.top, clip.top),
        right: Math.min(seen.right, clip.right), bottom: Math.min(seen.bottom, clip.bottom) });
    }
    const x = box.left + (offset ? offset.x : box.width / 2);
    const y = box.top + (offset ? offset.y : box.height / 2);
    if (x < seen.left || x >= seen.right || y < seen.top || y >= seen.bottom) {
      el.scrollIntoView({ block: 'center', inline: 'center' });
      return 'the point to click is out of view (scrolled to it)';
    }
    const now = `${box.left},${box.top},${box.width},${box.height}`;
    const before = el.__pointerBox;
    el.__pointerBox = now;
    if (before !== now) return `it moves (box ${before ?? 'not seen yet'}, then ${now})`;
    const alert = document.querySelector('.swal2-container');
    if (alert && !alert.contains(el)) {
      return `an alert is ${alert.classList.contains('swal2-backdrop-hide') ? 'closing' : 'open'}: ` +
        alert.textContent.trim().slice(0, 80);
    }
    if (alert) {
      const popup = alert.querySelector('.swal2-popup');
      if (popup?.classList.contains('swal2-hide')) return 'its alert is closing';
      if ([alert, popup].some((part) => part?.getAnimations().some((a) => a.playState !== 'finished'))) {
        return 'its alert is still opening';
      }
    }
    const gliding = document.getAnimations().find((a) => a.playState === 'running' &&
      a.effect?.target instanceof Element && a.effect.target.contains(el) &&
      a.effect.getComputedTiming().iterations !== Infinity);
    if (gliding) return `a block around it still glides (${describe(gliding.effect.target)})`;
    const hit = document.elementFromPoint(x, y);
    if (!hit || !(el.contains(hit) || hit.closest('label')?.control === el)) {
      return `it is covered at (${Math.round(x)}, ${Math.round(y)}) by ${hit ? describe(hit) : 'nothing of the page'}`;
    }
    if (window.ov?.focusPending) return 'the focus an answer asked for has not come yet';
    return '';
  }

  function describe(node) {
    const classes = [...node.classList].slice(0, 3).map((c) => '.' + c).join('');
    return `<${node.tagName.toLowerCase()}${node.id ? '#' + node.id : ''}${classes}>`;
  }
}

// From now on the page notes the presses that reach it, and whether they
// reach `el`; false, noting nothing, when `el` is no longer on the page.
function watchPresses(el) {
  if (!el.isConnected) return false;
  if (!window.__pointerPresses) {
    for (const type of ['pointerdown', 'click']) {
      window.addEventListener(type, (e) => window.__pointerPresses.push(
        `${type} ${window.__pointerTarget?.contains(e.target) ? 'on it' : 'elsewhere'}`), true);
    }
  }
  window.__pointerPresses = [];
  window.__pointerTarget = el;
  return true;
}

// Resolves once a person would click `target` (a Locator) in the middle, or
// at `position` from its top left; fails saying what still held the click
// after `timeout` ms.
export async function readyToClick(target, { position = null, timeout = POINTER_WAIT_MS } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    // A list that draws its rows again replaces the one found: a person
    // clicks the row shown now, so the locator is asked again.
    const left = Math.max(1, deadline - Date.now());
    const element = await target.elementHandle({ timeout: left });
    const frame = await element.ownerFrame();
    try {
      await element.evaluate((el) => { delete el.__pointerBox; });
      await frame.waitForFunction(whyNotYet, [element, position, true], { polling: 'raf', timeout: left });
      if (await element.evaluate(watchPresses)) return;
    } catch (e) {
      if (!/Timeout/.test(String(e?.message))) throw e;
      const reason = await frame.evaluate(whyNotYet, [element, position]).catch((err) => err.message);
      throw new Error(`not clicked, after ${timeout} ms: ${reason} (${target})`);
    } finally {
      await element.dispose();
    }
  }
}

// `target` (a selector of `page`, or a Locator) clicked, double-clicked
// (`how: 'dblclick'`) or tapped (`how: 'tap'`) once a person would; other
// options go to the click (position, clickCount, modifiers...).
export async function clickAsPerson(page, target, { how = 'click', timeout = POINTER_WAIT_MS, ...options } = {}) {
  const locator = typeof target === 'string' ? page.locator(target).first() : target;
  await readyToClick(locator, { position: options.position ?? null, timeout });
  await locator[how]({ timeout, ...options });
  // The browser may take the press itself (a question of its own holds the
  // page's input) and the click still resolves. (A click that leaves the
  // page leaves nothing to ask.)
  const presses = await page.evaluate(() => window.__pointerPresses).catch(() => null);
  if (presses && !presses.includes('click on it') && !presses.includes('pointerdown on it')) {
    throw new Error(`the ${how} never reached ${locator}: the page saw ${presses.join(', ') || 'no press'}`);
  }
}
