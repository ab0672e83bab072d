/*
 * ov-lookup-keys.js: the keys of an edit whose choice a button of its own
 * opens (a lookup's field and its search button), added to ov-runtime.js.
 *
 * As with a combo box, Alt+ArrowDown and F4 in the edit press its opener
 * (`opener`, the button's id). A read-only such edit cannot be typed in:
 * when a key brought the focus there (Tab, or a focus the server gave after
 * a key), it says how to open it, `openerHint`, in a tip under it, as a
 * tooltip says it to the mouse; the input carries the hint as its
 * accessible description all the time.
 */
(() => {
  'use strict';

  const { make } = ov.kit;

  const opensChoice = (e) => (e.key === 'F4' && !e.altKey) || (e.key === 'ArrowDown' && e.altKey);

  // The control whose input `el` is.
  function editOf(el) {
    const found = el instanceof Element && /^(.+)_id-inputEl$/.exec(el.id);
    const ctl = found && window[found[1]];
    return ctl && ctl.inputEl === el && ctl.config.opener ? ctl : null;
  }

  function openerOf(ctl) {
    const button = ov.controls.get(ctl.config.opener);
    const el = button && button.el;
    if (!el || !el.isConnected || el.disabled || el.closest('[inert]')) return null;
    return el.checkVisibility({ visibilityProperty: true }) ? el : null;
  }

  function describe(ctl) {
    const input = ctl.inputEl;
    const { opener, openerHint } = ctl.config;
    const attributes = {
      'aria-haspopup': opener ? 'dialog' : null,
      'aria-keyshortcuts': opener ? 'Alt+ArrowDown F4' : null,
      'aria-description': opener && openerHint ? openerHint : null,
    };
    for (const [name, value] of Object.entries(attributes)) {
      if (value) input.setAttribute(name, value);
      else input.removeAttribute(name);
    }
  }

  for (const cls of ['Edit', 'DBEdit']) {
    const renderer = ov.renderer(cls);
    if (renderer) ov.defineControl(cls, { ...renderer, props: { ...renderer.props, opener: describe, openerHint: describe } });
  }

  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.ctrlKey || e.metaKey || e.shiftKey || !opensChoice(e)) return;
    const ctl = editOf(e.target);
    const opener = ctl && openerOf(ctl);
    if (!opener) return;
    e.preventDefault();
    if (!e.repeat) opener.click();
  });

  // ---- the hint under a read-only edit a key brought the focus to ----

  let byKeys = false; // the person's last act was a key, not a press
  document.addEventListener('keydown', () => { byKeys = true; }, true);
  document.addEventListener('pointerdown', () => { byKeys = false; }, true);

  let tip = null; // { el, input } while one is shown

  function hideTip() {
    if (!tip) return;
    tip.el.remove();
    tip = null;
    document.removeEventListener('scroll', placeTip, true);
    window.removeEventListener('resize', placeTip);
  }

  // Under the input, or above it when the viewport has no room below.
  function placeTip() {
    if (!tip) return;
    if (!tip.input.isConnected || document.activeElement !== tip.input) {
      hideTip();
      return;
    }
    const field = tip.input.getBoundingClientRect();
    const { el } = tip;
    const room = document.documentElement.clientHeight - field.bottom;
    const top = room >= el.offsetHeight + 4 ? field.bottom + 2 : field.top - el.offsetHeight - 2;
    const left = Math.min(field.left, document.documentElement.clientWidth - el.offsetWidth - 2);
    el.style.left = `${Math.max(left, 2)}px`;
    el.style.top = `${Math.max(top, 2)}px`;
  }

  function showTip(ctl) {
    hideTip();
    const el = make('div', 'ov-tip ov-opener-tip');
    el.textContent = ctl.config.openerHint;
    el.setAttribute('aria-hidden', 'true');
    document.body.append(el);
    tip = { el, input: ctl.inputEl };
    placeTip();
    document.addEventListener('scroll', placeTip, true);
    window.addEventListener('resize', placeTip);
  }

  document.addEventListener('focusin', (e) => {
    const ctl = editOf(e.target);
    if (ctl && byKeys && ctl.inputEl.readOnly && ctl.config.openerHint && openerOf(ctl)) showTip(ctl);
    else hideTip();
  });
  document.addEventListener('focusout', (e) => { if (tip && e.target === tip.input) hideTip(); });
})();
