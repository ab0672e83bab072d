/*
 * ov-runtime.js: the browser half of ORVENTAPLISTO.
 *
 * The server keeps a tree of components per session. This script draws that
 * tree inside #ov-root, posts what the user does to /ov/event, and applies the
 * batches of changes the server answers with, line by line as they stream in.
 * PROTOCOL.md next to this file is the contract with the server.
 *
 * Reading order: helpers, the control object, one renderer per control class
 * (RENDERERS), the Align/anchor layout, batch application, posting, DOM event
 * plumbing, and the globals the server's scripts call (Ext, ajaxRequest).
 * Plain ES2020 without dependencies, so the server serves it as it is.
 */
(() => {
  'use strict';

  const controls = new Map();       // server id -> Control
  const byElement = new WeakMap();  // outer element -> Control, for delegated DOM events
  const forms = [];                 // top-level controls, in creation order
  const pending = new Map();        // id -> props the user changed since the last post
  let posted = { number: 0, sent: new Map(), entered: 0 }; // the last post to /ov/event: its number, changes and focus mark
  let answering = null;             // the post whose answer's scripts run
  let events = [];                  // events waiting for the next post
  let rootEl = null;
  let sessionId = '';
  let lastSeq = 0;
  let rtl = false;
  let posting = false;              // a post is under way (or about to start)
  let needTree = false;             // a batch was lost: fetch the whole tree next
  let flushWanted = false;          // changes to post even without an event
  let ended = false;                // the session is over: post nothing more
  let deferred = null;              // work held until the current batch is laid out
  let zTop = 0;                     // stacking counter of shown forms
  let lastScreen = null;
  let resizeTimer = 0;

  // ---- helpers ----

  const make = (tag, cls) => {
    const el = document.createElement(tag);
    if (cls) el.className = cls;
    return el;
  };
  const num = (v, dflt = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : dflt);
  const px = (v) => `${Math.round(v)}px`;
  const classList = (c) => String(c || '').split(/\s+/).filter(Boolean);
  // Server scripts reach elements as `x.dom` (Ext style) as well as directly.
  // Elements also answer as their own wrapper: el.dom, and el.set(attrs)
  // setting attributes.
  const withDom = (el) => Object.assign(el, {
    dom: el,
    set(attrs) {
      for (const [k, v] of Object.entries(attrs || {})) el.setAttribute(k, String(v));
      return el;
    },
  });

  function safely(what, fn) {
    try {
      return fn();
    } catch (err) {
      console.error(`ov: ${what} failed:`, err);
      return undefined;
    }
  }

  function each(list, fn, what) {
    if (Array.isArray(list)) for (const item of list) safely(what, () => fn(item));
  }

  // Runs now, or after layout when a batch is being applied (so scripts of
  // inserted HTML see the whole batch's DOM).
  function later(fn) {
    if (deferred) deferred.push(fn);
    else safely('deferred work', fn);
  }

  const alive = (ctl) => controls.get(ctl.id) === ctl;

  // The page's #ov-boot settings, read once (extensions read them too).
  let bootSettings = null;
  function bootData() {
    if (!bootSettings) {
      bootSettings = safely('reading #ov-boot', () => JSON.parse(document.getElementById('ov-boot').textContent)) || {};
    }
    return bootSettings;
  }

  const viewSize = () => ({
    width: document.documentElement.clientWidth,
    height: document.documentElement.clientHeight,
  });

  const UNITLESS = new Set(['opacity', 'zIndex', 'z-index', 'fontWeight', 'font-weight', 'lineHeight', 'line-height', 'flex']);

  // The small element wrapper server scripts know: getEl(), Ext.get(), Ext.getBody().
  function wrapEl(dom) {
    return {
      dom,
      id: dom.id,
      addCls(c) { dom.classList.add(...classList(c)); return this; },
      removeCls(c) { dom.classList.remove(...classList(c)); return this; },
      setStyle(prop, value) {
        if (prop && typeof prop === 'object') {
          for (const [k, v] of Object.entries(prop)) this.setStyle(k, v);
          return this;
        }
        const v = typeof value === 'number' && !UNITLESS.has(prop) ? `${value}px` : (value ?? '');
        if (prop.includes('-')) dom.style.setProperty(prop, String(v));
        else dom.style[prop] = v;
        return this;
      },
      getWidth: () => dom.offsetWidth,
      getHeight: () => dom.offsetHeight,
    };
  }

  // Inserts server HTML; <script> elements inserted by innerHTML never run, so
  // they are re-created once the batch is in place.
  function setHtml(el, html) {
    el.innerHTML = html ?? '';
    const scripts = [...el.querySelectorAll('script')];
    if (scripts.length) later(() => scripts.forEach(reviveScript));
    markHtmlPresses(el);
  }

  // What the server's HTML gives a click of its own and the browser's Tab
  // passes over (an icon, a link without an address) is a stop, pressed by
  // Enter and Space (onKeyDown) as a button is.
  const NATIVE_CONTROLS = 'a[href], button, input, select, textarea, summary';
  function markHtmlPresses(el) {
    for (const node of el.querySelectorAll('[onclick]'))
      if (!node.matches(`${NATIVE_CONTROLS}, [tabindex]`)) node.tabIndex = 0;
  }
  const htmlPress = (el) => el.hasAttribute?.('onclick') && !el.matches(NATIVE_CONTROLS);

  // A panel's HTML goes in a layer of its own in the client area, under its
  // child controls, so that updating it leaves them in place.
  const PANEL_CLASSES = new Set(['Panel', 'ContainerPanel', 'SimplePanel']);
  function updatePanel(ctl, html) {
    let layer = ctl._htmlLayer;
    if (!layer) {
      layer = ctl._htmlLayer = make('div', 'ov-panel-html');
      ctl.bodyEl.prepend(layer);
    }
    setHtml(layer, html);
  }

  function reviveScript(old) {
    if (!old.isConnected) return;
    const fresh = document.createElement('script');
    for (const a of old.attributes) fresh.setAttribute(a.name, a.value);
    fresh.text = old.text;
    old.replaceWith(fresh);
  }

  function runScript(text) {
    try {
      new Function(text)();
    } catch (err) {
      console.error('ov: script failed:', err, text);
    }
  }

  function runClientEvent(ctl, name, ...args) {
    const text = ctl.config.clientEvents && ctl.config.clientEvents[name];
    if (!text) return;
    safely(`client event ${name} of ${ctl.name || ctl.id}`, () =>
      new Function(`return (${text})`)().call(ctl, ctl, ...args));
  }

  // ---- the control object ----

  class Control {
    constructor(id, cls, parent) {
      this.id = id;
      this.name = '';
      this.config = {};
      this.el = null;
      this.inputEl = null;
      this.bodyEl = null;
      this._cls = cls;
      this._r = RENDERERS[cls] || RENDERERS.Panel;
      this._parent = parent;
      this._kids = [];
    }

    getEl() { return wrapEl(this.el); }
    addCls(c) { this.el.classList.add(...classList(c)); }
    removeCls(c) { this.el.classList.remove(...classList(c)); }
    getInputId() { return this.inputEl.id; }
    focus() { this.inputEl.focus(); }
    show() { this.setVisible(true); }
    hide() { this.setVisible(false); }

    setVisible(visible) {
      this.config.visible = !!visible;
      showVisible(this);
      layoutAll();
    }

    update(html) {
      if (this._cls === 'Label') Object.assign(this.config, { caption: html, html: true });
      else if (this._cls === 'HTMLFrame') this.config.html = html;
      else if (PANEL_CLASSES.has(this._cls)) return updatePanel(this, html);
      else return;
      setHtml(this.el, html);
    }

    // Moves and fades a window with a CSS transition; x counts like `left`.
    animate({ duration = 250, to = {} } = {}) {
      const s = this.el.style;
      const side = rtl ? 'right' : 'left';
      // The move starts where the window stands now, under the transition
      // that was in force (a move of no duration is a jump): the style is
      // flushed before the new transition applies.
      void this.el.offsetWidth;
      s.transition = ['left', 'right', 'top', 'opacity'].map((p) => `${p} ${duration}ms`).join(', ');
      if ('x' in to || 'y' in to) {
        this._moved = { x: num(to.x, parseFloat(s[side]) || 0), y: num(to.y, parseFloat(s.top) || 0) };
        s[side] = px(this._moved.x);
        s.top = px(this._moved.y);
      }
      if ('opacity' in to) s.opacity = String(to.opacity);
      return this;
    }
  }

  // ---- common properties ----

  function showVisible(ctl) {
    const hiding = ctl.config.visible === false;
    // Hidden while it holds a focus the keys gave it (a button pressed by
    // Enter that the answer swaps for others): the focus goes on to the next
    // stop once the whole answer is in, not back to the top of the page.
    const focused = document.activeElement;
    const keyFocus = hiding && ctl.el.contains(focused) && focused.matches(':focus-visible');
    ctl.el.classList.toggle('ov-invisible', hiding);
    if (keyFocus) later(() => handFocusOn(ctl, focused));
  }

  function handFocusOn(ctl, was) {
    const now = document.activeElement;
    // Unless the answer put it elsewhere, or the person already moved on.
    if (!alive(ctl) || (now !== was && now !== document.body && now !== null)) return;
    // The runtime's move, no entering of the person's: a focus the answer
    // asked for still comes after it.
    giving = true;
    try {
      passOver(ctl);
    } finally {
      giving = false;
    }
  }

  function assignIds(ctl) {
    const js = ctl.config.jsName;
    if (!js) return;
    ctl.el.id = `${js}_id`;
    if (ctl.inputEl !== ctl.el) {
      ctl.inputEl.id = `${js}_id-inputEl`;
      if (ctl._label) ctl._label.htmlFor = ctl.inputEl.id;
    }
  }

  function setJsName(ctl, js) {
    if (ctl._js && window[ctl._js] === ctl) delete window[ctl._js];
    ctl._js = js || null;
    if (js) window[js] = ctl;
    assignIds(ctl);
  }

  // "MainForm.edName" makes the control window.MainForm.edName. A name that
  // would hide something the object already has (a method, `id`, ...) is
  // skipped: the control stays reachable as window[jsName].
  function setPath(ctl, path) {
    unlinkPath(ctl);
    const parts = String(path || '').split('.').filter(Boolean);
    const key = parts.pop();
    if (!key) return;
    let host = window;
    for (const p of parts) {
      if (host[p] == null) host[p] = {};
      host = host[p];
    }
    const old = host[key];
    if (old !== undefined && !(old instanceof Control) && !(old instanceof Element)) {
      console.warn(`ov: ${path} would hide an existing property; use window.${ctl._js}`);
      return;
    }
    host[key] = ctl;
    ctl._link = { host, key };
  }

  function unlinkPath(ctl) {
    const link = ctl._link;
    if (link && link.host[link.key] === ctl) delete link.host[link.key];
    ctl._link = null;
  }

  function setEnabled(ctl, enabled) {
    const off = enabled === false;
    // Disabled while it holds a focus the keys gave it (Save once the
    // record is stored): the focus goes on as from a hidden one.
    const focused = document.activeElement;
    if (off && ctl.el.contains(focused) && focused.matches(':focus-visible')) later(() => handFocusOn(ctl, focused));
    ctl.el.inert = off;
    ctl.el.classList.toggle('ov-disabled', off);
    if ('disabled' in ctl.inputEl) ctl.inputEl.disabled = off;
  }

  // A font name as a CSS family list: quoted, since a family such as "Baloo
  // Chettan 2" is no valid bare name, and followed by a generic family, so a font
  // the browser cannot load (no web-font service reachable, or a desktop-only
  // font) falls back to a sans-serif one instead of the browser's serif default.
  const fontFamily = (name) => (name ? `${JSON.stringify(String(name))}, sans-serif` : '');

  function setFont(ctl, font) {
    const f = font || {};
    const s = ctl.el.style;
    s.fontFamily = fontFamily(f.name);
    s.fontSize = f.size ? `${f.size}pt` : '';
    s.color = f.color || '';
    s.fontWeight = f.bold ? 'bold' : '';
    s.fontStyle = f.italic ? 'italic' : '';
    s.textDecoration = f.underline ? 'underline' : '';
  }

  function setClasses(ctl, cls) {
    ctl.el.classList.remove(...(ctl._extraCls || []));
    ctl._extraCls = (Array.isArray(cls) ? cls : classList(cls)).filter(Boolean);
    ctl.el.classList.add(...ctl._extraCls);
  }

  function setHint(ctl) {
    const { hint, showHint } = ctl.config;
    ctl.el.title = showHint && hint ? String(hint) : '';
  }

  // Out of the browser's own Tab road too when no stop (the runtime walks
  // Tab itself, see onTabKey); a press still gives it the focus.
  function setTabStop(ctl) {
    const pressed = pressedLikeButton(ctl);
    const index = ctl.config.tabStop === true || pressed ? 0 : -1;
    ctl.inputEl.tabIndex = index;
    if (ctl._htmlShown) ctl._htmlShown.tabIndex = index;
  }

  // What a mouse can press that is no button of the browser's (a label, an
  // image or a panel whose click the server or a script of its own handles)
  // is a stop as a button is, and Enter and Space press it (onKeyDown).
  const PRESSED_LIKE_BUTTONS = new Set(['Label', 'Image', 'Panel', 'ContainerPanel', 'SimplePanel', 'HTMLFrame']);
  const pressedLikeButton = (ctl) => PRESSED_LIKE_BUTTONS.has(ctl._cls) &&
    ((ctl.config.events || []).includes('click') || !!ctl.config.clientEvents?.click);

  const COMMON = {
    name: (ctl, v) => { ctl.name = v ?? ''; },
    jsName: setJsName,
    path: setPath,
    visible: showVisible,
    enabled: setEnabled,
    color: (ctl, v) => { ctl.el.style.backgroundColor = v || ''; },
    font: setFont,
    cls: setClasses,
    hint: setHint,
    showHint: setHint,
    tabStop: setTabStop,
    events: setTabStop,
    clientEvents: setTabStop,
  };

  // ---- renderers: one per class; `props` maps a property to its setter ----

  // A container with a (hidden) header line and the client area below it.
  function buildBox(ctl) {
    const el = make('div', 'ov-box');
    const header = make('div', 'ov-header');
    const title = make('span', 'ov-title');
    header.append(title);
    header.hidden = true;
    ctl.bodyEl = make('div', 'ov-client');
    el.append(header, ctl.bodyEl);
    Object.assign(ctl, { _header: header, _title: title });
    return el;
  }

  const setTitle = (ctl, v) => { ctl._title.textContent = v ?? ''; };

  function buildForm(ctl) {
    const el = buildBox(ctl);
    const close = make('button', 'ov-close');
    close.type = 'button';
    close.textContent = '\u00d7';
    close.title = 'Close';
    close.setAttribute('aria-label', 'Close');
    close.addEventListener('click', (e) => {
      e.stopPropagation();
      queueEvent(ctl.id, 'close');
    });
    ctl._header.append(close);
    ctl._close = close;
    return el;
  }

  function refreshFormFrame(ctl) {
    const c = ctl.config;
    const win = c.windowMode === 'window';
    ctl.el.classList.toggle('ov-window', win);
    ctl.el.classList.toggle('ov-page', !win);
    ctl._header.hidden = c.borderStyle === 'bsNone';
    ctl._close.hidden = !c.closable;
    const modal = win && !!c.modal;
    if (modal && !ctl._overlay) {
      ctl._overlay = make('div', 'ov-overlay');
      ctl.el.before(ctl._overlay);
    } else if (!modal && ctl._overlay) {
      ctl._overlay.remove();
      ctl._overlay = null;
    }
  }

  const clearMoved = (ctl) => { ctl._moved = null; };

  // A panel shows its caption as a title line when asked to; otherwise the
  // caption stands centred in its body, under its controls. (Only the plain
  // panel has a caption to show: the container and simple panels do not.)
  function refreshPanel(ctl) {
    const c = ctl.config;
    const titled = ctl._cls === 'Panel' && !!c.showCaption;
    ctl._header.hidden = !titled;
    const inBody = ctl._cls === 'Panel' && !titled && !!c.caption;
    if (inBody && !ctl._bodyCaption) {
      ctl._bodyCaption = make('div', 'ov-panel-caption');
      ctl.bodyEl.prepend(ctl._bodyCaption);
    }
    if (ctl._bodyCaption) {
      ctl._bodyCaption.hidden = !inBody;
      ctl._bodyCaption.textContent = inBody ? c.caption : '';
    }
    ctl.el.classList.toggle('ov-border', c.borderStyle != null && c.borderStyle !== 'ubsNone');
  }

  const setPanelCaption = (ctl, v) => {
    setTitle(ctl, v);
    refreshPanel(ctl);
  };

  function refreshLabel(ctl) {
    const { caption, html } = ctl.config;
    // A switch drawn in the label is drawn anew as it changes: the focus a
    // key gave it stays on it.
    const focused = document.activeElement;
    const hadFocus = focused !== ctl.el && ctl.el.contains(focused);
    if (html) setHtml(ctl.el, caption);
    else ctl.el.textContent = caption ?? '';
    if (hadFocus && !focused.isConnected) ctl.el.querySelector('input')?.focus({ preventScroll: true });
  }

  const TEXT_ALIGN = { taLeftJustify: 'start', taCenter: 'center', taRightJustify: 'end' };

  // Edit, Memo and ComboBox: an optional field label before or above the input.
  function buildField(ctl, input) {
    const el = make('div', 'ov-field');
    const label = make('label', 'ov-field-label');
    label.hidden = true;
    el.append(label, input);
    ctl._label = label;
    ctl.inputEl = input;
    return el;
  }

  function refreshFieldLabel(ctl) {
    const c = ctl.config;
    const top = c.fieldLabelAlign === 'laTop';
    ctl._label.hidden = !c.fieldLabel;
    ctl._label.innerHTML = c.fieldLabel || '';
    ctl._label.style.width = top ? '' : px(num(c.fieldLabelWidth, 100));
    ctl.el.classList.toggle('ov-label-top', top);
  }

  function setText(ctl, v) {
    const text = v ?? '';
    if (ctl.inputEl.value !== text) {
      ctl.inputEl.value = text;
      keysRefused.delete(ctl.inputEl);
    }
  }

  function setInputType(ctl) {
    const c = ctl.config;
    ctl.inputEl.type = c.passwordChar ? 'password' : c.inputType || 'text';
  }

  // The edit's own input mask, through the Inputmask plug-in when the page has it.
  function setInputMask(ctl, v) {
    const $ = window.jQuery;
    if (!$ || !$.fn.inputmask) return;
    if (v) $(ctl.inputEl).inputmask(String(v));
    else if (ctl.inputEl.inputmask) $(ctl.inputEl).inputmask('remove');
  }

  // The plug-in places the caret for a focus or a click a moment after it
  // (after the browser's own placement), and a busy page runs keys before
  // that moment: a click on a shown empty mask leaves the caret past its
  // end, where the plug-in drops the digits typed until then. A key (or a
  // touch keyboard's input) that comes first has the plug-in place the
  // caret at once, then goes where that placement puts it.
  const maskCaretsDue = new WeakMap(); // input -> the focus and click types whose placement is still to come
  function noteMaskCaretDue(e) {
    const input = e.target;
    if (!input?.inputmask) return;
    const type = e.type === 'focusin' ? 'focus' : e.type;
    const due = maskCaretsDue.get(input) || new Set();
    due.add(type);
    maskCaretsDue.set(input, due);
    // Queued after the plug-in's own moment, which then has come.
    setTimeout(() => due.delete(type), 0);
  }
  function placeMaskCaretNow(e) {
    const input = e.target;
    const due = maskCaretsDue.get(input);
    if (!due?.size) return;
    maskCaretsDue.delete(input);
    for (const type of due) {
      const handlers = input.inputmask?.events?.[type];
      if (Array.isArray(handlers)) safely('mask caret', () => handlers.forEach((h) => h.call(input, new Event('ov-caret'))));
    }
  }

  // A mask holds so many characters; keys past them it refuses. A person
  // who chose a company a moment ago types its longer document while the
  // server's answer, which puts the company's mask on the edit, is still on
  // its way: the person's mask refuses the last digits. The characters a
  // mask refused since it last took one are kept, and a new mask put on
  // the edit takes them after what the old one held, as though it had been
  // there from the first key. Any other key, or a text set into the edit,
  // forgets them.
  const keysRefused = new WeakMap(); // input -> the characters refused, in order
  let keyUnderMask = null; // { input, value } while a key goes through a mask's plug-in
  function maskKeyComing(e) {
    const input = e.target;
    keyUnderMask = null;
    if (!input?.inputmask || /^(Shift|Control|Alt|Meta|CapsLock|Tab)$/.test(e.key)) return;
    if (e.key.length !== 1 || e.ctrlKey || e.metaKey || e.altKey) keysRefused.delete(input);
    else keyUnderMask = { input, value: input.value };
  }
  // After the plug-in's own keydown listener, which takes or refuses the key.
  function maskKeyGone(e) {
    const key = keyUnderMask;
    keyUnderMask = null;
    if (!key || key.input !== e.target) return;
    if (key.input.value !== key.value) keysRefused.delete(key.input);
    else keysRefused.set(key.input, (keysRefused.get(key.input) || '') + e.key);
  }
  function retypeRefused(input) {
    const refused = keysRefused.get(input);
    keysRefused.delete(input);
    const ctl = ctlOf(input);
    if (!refused || !ctl || ctl.inputEl !== input) return;
    const before = input.value;
    safely('mask retype', () => input.inputmask.setValue(input.inputmask.unmaskedvalue() + refused));
    if (input.value === before) return;
    // The caret after the last character typed, where the next one goes.
    const blank = input.inputmask.opts?.placeholder || '_';
    let end = input.value.length;
    while (end > 0 && blank.includes(input.value[end - 1])) end -= 1;
    if (document.activeElement === input) safely('caret', () => input.setSelectionRange(end, end));
    if (ctl._r.onInput) ctl._r.onInput(ctl);
  }
  // Every mask comes through the plug-in's jQuery entry, the server's
  // scripts' included: a new mask on an edit (a new instance of the
  // plug-in on it) takes the keys the old one refused.
  function keepRefusedKeysUnderNewMasks() {
    const $ = window.jQuery;
    const plugin = $?.fn?.inputmask;
    if (!plugin) return;
    $.fn.inputmask = function inputmask(...args) {
      const before = this.toArray().map((el) => el.inputmask);
      const result = plugin.apply(this, args);
      this.toArray().forEach((el, i) => {
        if (el.inputmask && el.inputmask !== before[i] && keysRefused.has(el)) retypeRefused(el);
      });
      return result;
    };
  }

  // The named masks the screens ask the plug-in for by name. "date" is day,
  // month and year as digits between slashes, which fits every session's
  // date format (dd/MM/yyyy or MM/dd/yyyy): the server reads the order.
  // Without the alias the plug-in would take the name itself as a pattern.
  function addMaskAliases() {
    const plugin = window.Inputmask;
    if (!plugin || typeof plugin.extendAliases !== 'function') return;
    safely('mask aliases', () => plugin.extendAliases({ date: { mask: '99/99/9999' } }));
  }

  function setMaxLength(ctl, v) {
    if (num(v) > 0) ctl.inputEl.maxLength = v;
    else ctl.inputEl.removeAttribute('maxlength');
  }

  // Typing keeps the case the server asked for, then records the text.
  function onTextInput(ctl) {
    const input = ctl.inputEl;
    const mode = ctl.config.charCase;
    if (mode === 'ecUpperCase' || mode === 'ecLowerCase') {
      const cased = mode === 'ecUpperCase' ? input.value.toUpperCase() : input.value.toLowerCase();
      if (cased !== input.value) {
        const at = input.selectionStart;
        input.value = cased;
        safely('caret', () => input.setSelectionRange(at, at));
      }
    }
    if (ctl.config.deferTyping) ctl._unsent = true;
    else if (!unfinished(input)) recordChange(ctl, { text: input.value });
  }

  // A number edit bound to data (`deferTyping`) keeps what is typed until the
  // edit is left, the way a person expects: "1,5" typed slowly is no "1"
  // stored in passing, nor a "1," refused half-way. Its text goes to the
  // server on leaving (`change`), with a key that acts on the form (Enter, a
  // function key, a shortcut), or with the click that left it.
  function sendTyped(ctl) {
    if (!ctl._unsent) return;
    ctl._unsent = false;
    recordChange(ctl, { text: ctl.inputEl.value });
  }

  // Keys that only type or move within an edit.
  const EDITING_KEY = /^(Backspace|Delete|Arrow\w+|Home|End|Shift|Control|Alt|Meta|CapsLock|Dead|Process|Unidentified)$/;
  function editingKey(e) {
    if (e.ctrlKey || e.metaKey) return /^[acvxyz]$/i.test(e.key) || EDITING_KEY.test(e.key);
    return e.key.length === 1 || EDITING_KEY.test(e.key);
  }

  // A left edit whose text nothing posts yet posts it, so that what hangs on
  // the value follows at once. A press of the mouse that left it posts its
  // own click with the text: the post waits until the button is up.
  let pointerDown = false;
  let leftUnposted = [];
  function postLeftTexts() {
    const left = leftUnposted;
    leftUnposted = [];
    if (left.some((ctl) => pending.has(ctl.id))) {
      flushWanted = true;
      kick();
    }
  }
  // The edit was left (`change`, or focus gone with the text as it was).
  function leaveTyped(ctl) {
    const input = ctl.inputEl;
    if (ctl._unsent && input.value === (ctl.config.text ?? '')) ctl._unsent = false;
    else if (input.value !== (ctl.config.text ?? '')) ctl._unsent = true;
    if (!ctl._unsent) return;
    sendTyped(ctl);
    leftUnposted.push(ctl);
    if (!pointerDown) postLeftTexts();
  }

  // A text the server refused as its edit was left (`kept`) is refused at
  // every leaving until it is put right or the server puts its own back:
  // each leaving sends it again, though the server has had it. The focus an
  // alert or a window takes is no leaving (the refusal's own alert would
  // ask again), nor is its going from an edit a window covers.
  function leaveRefused(ctl) {
    ctl._refused = false;
    ctl._unsent = false;
    const text = ctl.inputEl.value;
    ctl.config.text = text;
    pending.set(ctl.id, { ...pending.get(ctl.id), text });
    leftUnposted.push(ctl);
    if (!pointerDown) postLeftTexts();
  }

  // A text still being typed that the server could only refuse, which would
  // put the field's value back under the typing: a masked edit not yet
  // filled in, or a lone sign. It goes to the server once it is finished,
  // or when the edit is left (`change`).
  function unfinished(input) {
    const value = input.value;
    if (value === '-' || value === '+') return true;
    const mask = input.inputmask;
    return !!(mask && value !== '' && typeof mask.isComplete === 'function' && !mask.isComplete());
  }

  // Plug-ins such as Inputmask write the value and announce it through
  // jQuery, which native listeners do not hear.
  function hearPlugins(ctl) {
    const $ = window.jQuery;
    if (!$) return;
    $(ctl.inputEl).on('input change', (e) => {
      if (e.originalEvent) return;
      if (ctl.config.deferTyping) {
        if (e.type === 'change') leaveTyped(ctl);
        else ctl._unsent = true;
      } else if (e.type === 'change' || !unfinished(ctl.inputEl)) {
        recordChange(ctl, { text: ctl.inputEl.value });
      }
    });
  }

  function onTextChange(ctl, e) {
    if (ctl.config.deferTyping) {
      leaveTyped(ctl);
    } else {
      recordChange(ctl, { text: ctl.inputEl.value });
    }
    fire(ctl, 'change', e);
  }

  const FIELD_LABEL = { fieldLabel: refreshFieldLabel, fieldLabelAlign: refreshFieldLabel, fieldLabelWidth: refreshFieldLabel };
  const TEXT_PROPS = {
    ...FIELD_LABEL,
    text: setText,
    readOnly: (ctl, v) => { ctl.inputEl.readOnly = !!v; },
    emptyText: (ctl, v) => { ctl.inputEl.placeholder = v ?? ''; },
  };

  function buildButton(ctl) {
    const el = make('button', 'ov-button');
    el.type = 'button';
    ctl._icon = make('i');
    ctl._icon.hidden = true;
    ctl._caption = make('span');
    el.append(ctl._icon, ctl._caption);
    return el;
  }

  // Text unless the definition declared the caption HTML.
  function refreshButtonCaption(ctl) {
    const { caption, html } = ctl.config;
    if (html) setHtml(ctl._caption, caption);
    else ctl._caption.textContent = caption ?? '';
  }

  function buildCheckBox(ctl) {
    const el = make('label', 'ov-checkbox');
    const input = make('input');
    input.type = 'checkbox';
    input.addEventListener('click', (e) => { if (ctl.config.readOnly) e.preventDefault(); });
    ctl._caption = make('span');
    el.append(input, ctl._caption);
    ctl.inputEl = input;
    return el;
  }

  function option(text, value) {
    const o = make('option');
    o.textContent = text;
    o.value = value;
    return o;
  }

  // csDropDown is a free text input with suggestions; other styles a select
  // whose option values are the item indexes.
  function refreshCombo(ctl) {
    const c = ctl.config;
    const items = c.items || [];
    const free = c.style === 'csDropDown';
    let input = ctl.inputEl;
    if (free !== (input.tagName === 'INPUT')) {
      const fresh = withDom(make(free ? 'input' : 'select'));
      input.replaceWith(fresh);
      ctl.inputEl = input = fresh;
      assignIds(ctl);
      setTabStop(ctl);
      fresh.disabled = c.enabled === false;
    }
    const index = num(c.itemIndex, -1);
    if (free) {
      if (!ctl._list) {
        ctl._list = make('datalist');
        ctl._list.id = `ov-list-${ctl.id}`;
        ctl.el.append(ctl._list);
      }
      input.setAttribute('list', ctl._list.id);
      ctl._list.replaceChildren(...items.map((t) => option(t, t)));
      input.placeholder = c.emptyText ?? '';
      input.value = c.text ?? items[index] ?? '';
    } else {
      const options = items.map((t, i) => option(t, String(i)));
      if (c.emptyText) {
        const hint = option(c.emptyText, '-1');
        hint.disabled = hint.hidden = true;
        options.unshift(hint);
      }
      input.replaceChildren(...options);
      input.value = String(index >= 0 ? index : items.indexOf(c.text));
    }
    if (c.htmlItems || ctl._htmlList) refreshHtmlItems(ctl);
  }

  // The text of a piece of HTML, read in an inert template.
  function textOfHtml(html) {
    const t = document.createElement('template');
    t.innerHTML = html ?? '';
    return t.content.textContent.trim();
  }

  // Items declared as HTML (a flag icon and a code, say) show in a list of
  // the combo's own; the field shows the chosen item as HTML and any other
  // text (typed, stored, set by the server) as text. The select underneath
  // keeps the choice, so a pick is posted as for a plain combo box.
  let comboItems = 0; // for the ids the field names its active item by
  function refreshHtmlItems(ctl) {
    const c = ctl.config;
    const select = ctl.inputEl;
    if (!c.htmlItems || select.tagName !== 'SELECT') {
      if (ctl._htmlList) {
        ctl._htmlShown.remove();
        ctl._htmlList.remove();
        ctl._htmlShown = ctl._htmlList = null;
        select.classList.remove('ov-combo-html-select');
      }
      return;
    }
    if (!ctl._htmlList) {
      const shown = (ctl._htmlShown = make('div', 'ov-combo-html-field'));
      const list = (ctl._htmlList = make('ul', 'ov-combo-html-list'));
      list.hidden = true;
      // The list opens in the page's top layer (fixed to the viewport where
      // the browser has none): a card or scrolling box round the combo would
      // otherwise clip it to the few pixels it has below the field.
      if (list.showPopover) list.popover = 'manual';
      shown.tabIndex = select.tabIndex;
      shown.setAttribute('role', 'combobox');
      shown.setAttribute('aria-expanded', 'false');
      list.setAttribute('role', 'listbox');
      select.classList.add('ov-combo-html-select');
      select.after(shown, list);
      shown.addEventListener('click', () => (list.hidden ? openHtmlList(ctl) : closeHtmlList(ctl)));
      shown.addEventListener('keydown', (e) => onHtmlListKey(ctl, e));
      list.addEventListener('click', (e) => {
        const li = e.target.closest('li');
        if (li) pickHtmlItem(ctl, li);
      });
      document.addEventListener('mousedown', (e) => {
        if (ctl._htmlList && !ctl.el.contains(e.target)) closeHtmlList(ctl);
      });
    }
    const items = c.items || [];
    for (const o of select.options) if (o.value !== '-1') o.textContent = textOfHtml(items[Number(o.value)]);
    ctl._htmlList.replaceChildren(...items.map((html, i) => {
      const li = make('li', 'ov-combo-html-item');
      li.dataset.index = String(i);
      li.id = `ov-combo-item-${++comboItems}`;
      li.setAttribute('role', 'option');
      li.innerHTML = html;
      return li;
    }));
    const index = num(c.itemIndex, -1);
    const text = c.text ?? '';
    if (index >= 0 && items[index] === text) ctl._htmlShown.innerHTML = text;
    else ctl._htmlShown.textContent = text || c.emptyText || '';
  }

  function pickHtmlItem(ctl, li) {
    closeHtmlList(ctl);
    ctl.inputEl.value = li.dataset.index;
    ctl.inputEl.dispatchEvent(new Event('change', { bubbles: true }));
  }

  // The keys of a select: Enter, Space and the arrows open the list at the
  // chosen item; the arrows, Home and End go from item to item, Enter and
  // Space choose one, Escape and Tab close the list.
  function onHtmlListKey(ctl, e) {
    const list = ctl._htmlList;
    const items = [...list.children];
    if (!items.length || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const at = items.findIndex((li) => li.classList.contains('ov-combo-html-active'));
    let to;
    if (list.hidden) {
      if (!['Enter', ' ', 'ArrowDown', 'ArrowUp'].includes(e.key)) return;
      openHtmlList(ctl);
      to = Math.max(items.findIndex((li) => li.dataset.index === ctl.inputEl.value), 0);
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      if (items[at]) pickHtmlItem(ctl, items[at]);
      else closeHtmlList(ctl);
      return;
    } else if (e.key === 'Escape' || e.key === 'Tab') {
      closeHtmlList(ctl);
      // Escape closes the list only, not the window it is in.
      if (e.key === 'Escape') e.stopPropagation();
      return;
    } else {
      to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[e.key];
      if (to === undefined) return;
      to = Math.min(Math.max(to, 0), items.length - 1);
    }
    e.preventDefault();
    items.forEach((li, i) => li.classList.toggle('ov-combo-html-active', i === to));
    ctl._htmlShown.setAttribute('aria-activedescendant', items[to].id);
    items[to].scrollIntoView({ block: 'nearest' });
  }

  // Room kept between an open list and the viewport's edges.
  const LIST_MARGIN = 4;

  function openHtmlList(ctl) {
    const list = ctl._htmlList;
    list.hidden = false;
    ctl._htmlShown.setAttribute('aria-expanded', 'true');
    if (list.popover && !list.matches(':popover-open')) list.showPopover();
    placeHtmlList(ctl);
    // The field moves under an open list when the page scrolls or resizes.
    ctl._placeHtmlList ??= (e) => {
      if (e.target !== ctl._htmlList) placeHtmlList(ctl);
    };
    window.addEventListener('resize', ctl._placeHtmlList);
    document.addEventListener('scroll', ctl._placeHtmlList, true);
  }

  function closeHtmlList(ctl) {
    const list = ctl._htmlList;
    if (!list || list.hidden) return;
    if (list.popover && list.matches(':popover-open')) list.hidePopover();
    list.hidden = true;
    ctl._htmlShown.setAttribute('aria-expanded', 'false');
    ctl._htmlShown.removeAttribute('aria-activedescendant');
    for (const li of list.querySelectorAll('.ov-combo-html-active')) li.classList.remove('ov-combo-html-active');
    window.removeEventListener('resize', ctl._placeHtmlList);
    document.removeEventListener('scroll', ctl._placeHtmlList, true);
  }

  // Puts the open list against the field, below it when it fits there, above
  // when only that fits, else on the roomier side, scrolling within that room.
  function placeHtmlList(ctl) {
    const list = ctl._htmlList;
    if (!list || list.hidden) return;
    if (!ctl.el.isConnected) {
      closeHtmlList(ctl);
      return;
    }
    const field = ctl._htmlShown.getBoundingClientRect();
    const viewWidth = document.documentElement.clientWidth;
    const viewHeight = document.documentElement.clientHeight;
    Object.assign(list.style, {
      left: '0px', top: '0px', maxHeight: 'none',
      minWidth: `${field.width}px`, maxWidth: `${viewWidth - 2 * LIST_MARGIN}px`,
    });
    const wanted = list.offsetHeight;
    const below = viewHeight - field.bottom - LIST_MARGIN;
    const above = field.top - LIST_MARGIN;
    const down = wanted <= below || (wanted > above && below >= above);
    const height = Math.min(wanted, Math.max(down ? below : above, 0));
    const width = list.offsetWidth;
    const rightToLeft = getComputedStyle(ctl.el).direction === 'rtl';
    const left = Math.min(rightToLeft ? field.right - width : field.left, viewWidth - LIST_MARGIN - width);
    Object.assign(list.style, {
      left: `${Math.max(left, LIST_MARGIN)}px`,
      top: `${down ? field.bottom : field.top - height}px`,
      maxHeight: `${height}px`,
    });
  }

  function refreshListBox(ctl) {
    const items = ctl.config.items || [];
    ctl.inputEl.replaceChildren(...items.map((t, i) => option(t, String(i))));
    ctl.inputEl.value = String(num(ctl.config.itemIndex, -1));
  }

  function readChoice(ctl) {
    const items = ctl.config.items || [];
    const input = ctl.inputEl;
    if (input.tagName === 'INPUT') return { text: input.value, itemIndex: items.indexOf(input.value) };
    const index = input.selectedIndex < 0 ? -1 : Number(input.value);
    return ctl._cls === 'ListBox' ? { itemIndex: index } : { itemIndex: index, text: items[index] ?? '' };
  }

  function onPick(ctl, e) {
    recordChange(ctl, readChoice(ctl));
    fire(ctl, 'change', e);
    fire(ctl, 'select', e);
  }

  function buildImage(ctl) {
    const el = make('div', 'ov-image');
    ctl._img = make('img');
    ctl._img.alt = '';
    el.append(ctl._img);
    return el;
  }

  function refreshImage(ctl) {
    const { url, stretch, proportional, center } = ctl.config;
    const img = ctl._img;
    if (url) img.src = url;
    else img.removeAttribute('src');
    img.style.objectFit = stretch ? (proportional ? 'contain' : 'fill') : (proportional ? 'scale-down' : 'none');
    img.style.objectPosition = center ? 'center' : 'left top';
  }

  // Tab in the frame's own page (the HTML the server gives it) is walked by
  // the runtime too: from its last stop on to the next control's.
  function buildUrlFrame() {
    const frame = make('iframe', 'ov-urlframe');
    frame.addEventListener('load', () => frameDocument(frame)?.addEventListener('keydown', onTabKey));
    return frame;
  }
  // The frame's page while it is one of this origin's.
  function frameDocument(frame) {
    try {
      return frame.contentDocument;
    } catch {
      return null;
    }
  }

  function refreshUrlFrame(ctl) {
    const { url, html } = ctl.config;
    const frame = ctl.el;
    if (html) {
      frame.srcdoc = html;
      return;
    }
    frame.removeAttribute('srcdoc');
    const src = url || 'about:blank';
    if (frame.getAttribute('src') !== src) frame.src = src;
  }

  const PANEL = { build: buildBox, props: { caption: setPanelCaption, showCaption: refreshPanel, borderStyle: refreshPanel } };

  const RENDERERS = {
    Form: {
      build: buildForm,
      innerStops: (ctl) => [ctl._header],
      props: {
        caption: setTitle,
        windowMode: refreshFormFrame, modal: refreshFormFrame, borderStyle: refreshFormFrame, closable: refreshFormFrame,
        left: clearMoved, top: clearMoved, position: clearMoved,
      },
    },
    Frame: PANEL,
    Panel: PANEL,
    ContainerPanel: PANEL,
    SimplePanel: PANEL,
    ScrollBox: { build: () => make('div', 'ov-scrollbox') },
    Label: {
      build: () => make('div', 'ov-label'),
      props: {
        caption: refreshLabel,
        html: refreshLabel,
        alignment: (ctl, v) => { ctl.el.style.textAlign = TEXT_ALIGN[v] || ''; },
        wordWrap: (ctl, v) => { ctl.el.classList.toggle('ov-nowrap', !v); },
      },
      // [width, height] that follow the content instead of the design size
      autoSize: (ctl) => (ctl.config.autoSize ? [!ctl.config.wordWrap, true] : null),
    },
    Edit: {
      build: (ctl) => {
        const el = buildField(ctl, make('input'));
        hearPlugins(ctl);
        return el;
      },
      props: { ...TEXT_PROPS, passwordChar: setInputType, inputType: setInputType, maxLength: setMaxLength, inputMask: setInputMask },
      onInput: onTextInput,
      onChange: onTextChange,
    },
    Memo: {
      build: (ctl) => buildField(ctl, make('textarea')),
      props: TEXT_PROPS,
      onInput: onTextInput,
      onChange: onTextChange,
    },
    Button: {
      build: buildButton,
      props: {
        caption: refreshButtonCaption,
        html: refreshButtonCaption,
        iconCls: (ctl, v) => { ctl._icon.className = v || ''; ctl._icon.hidden = !v; },
      },
    },
    CheckBox: {
      build: buildCheckBox,
      props: {
        caption: (ctl, v) => { ctl._caption.textContent = v ?? ''; },
        checked: (ctl, v) => { ctl.inputEl.checked = !!v; },
      },
      ownClick: true, // the click is posted from `change`, once the box has toggled
      onChange(ctl, e) {
        recordChange(ctl, { checked: ctl.inputEl.checked });
        fire(ctl, 'click', e);
        fire(ctl, 'change', e);
      },
    },
    ComboBox: {
      build: (ctl) => buildField(ctl, make('select')),
      props: { ...FIELD_LABEL, items: refreshCombo, itemIndex: refreshCombo, text: refreshCombo, style: refreshCombo, emptyText: refreshCombo, htmlItems: refreshCombo },
      onInput: (ctl) => recordChange(ctl, readChoice(ctl)),
      onChange: onPick,
    },
    ListBox: {
      build: () => Object.assign(make('select', 'ov-listbox'), { size: 2 }),
      props: { items: refreshListBox, itemIndex: refreshListBox },
      onChange: onPick,
    },
    Image: {
      build: buildImage,
      props: { url: refreshImage, stretch: refreshImage, proportional: refreshImage, center: refreshImage },
    },
    HTMLFrame: { build: () => make('div', 'ov-htmlframe'), props: { html: (ctl, v) => setHtml(ctl.el, v) } },
    URLFrame: { build: buildUrlFrame, props: { url: refreshUrlFrame, html: refreshUrlFrame } },
  };
  RENDERERS.BitBtn = RENDERERS.Button;
  RENDERERS.SpeedButton = RENDERERS.Button;

  // Applies props through the setters. On creation every own setter runs, so
  // a control starts from its class defaults even for props the server left out.
  // A renderer's `afterProps` runs once the setters have: work that several
  // props ask for (drawing rows, measuring) is done there once per update.
  function applyProps(ctl, props, creating) {
    if (!creating) Object.assign(ctl.config, props);
    const own = ctl._r.props || {};
    const keys = creating ? [...Object.keys(own), ...Object.keys(props)] : Object.keys(props);
    const done = new Set();
    for (const key of keys) {
      const setter = own[key] || COMMON[key];
      if (!setter || done.has(setter)) continue;
      done.add(setter);
      safely(`${ctl._cls}.${key}`, () => setter(ctl, ctl.config[key]));
    }
    if (ctl._r.afterProps) safely(`${ctl._cls}.afterProps`, () => ctl._r.afterProps(ctl));
  }

  // ---- tree changes ----

  function createControl({ id, cls, parent = 0, props = {} }) {
    if (controls.has(id)) destroyControl(id);
    const owner = parent ? controls.get(parent) : null;
    if (parent && !owner) throw new Error(`parent ${parent} of ${id} is unknown`);
    if (!RENDERERS[cls]) console.warn(`ov: unknown class ${cls}, drawn as a panel`);
    const ctl = new Control(id, cls, owner);
    const config = (ctl.config = { ...props });
    ctl._known = { ...props };
    runClientEvent(ctl, 'beforeInit', config);
    ctl.el = withDom(ctl._r.build(ctl));
    ctl.inputEl = withDom(ctl.inputEl || ctl.el);
    ctl.bodyEl = withDom(ctl.bodyEl || ctl.el);
    ctl.el.classList.add('ov-ctl', `ov-${cls}`);
    byElement.set(ctl.el, ctl);
    controls.set(id, ctl);
    (owner ? owner._kids : forms).push(ctl);
    (owner ? owner.bodyEl : rootEl).append(ctl.el);
    applyProps(ctl, config, true);
    later(() => runClientEvent(ctl, 'afterrender'));
  }

  // `answered` is the post the batch answers, when it names one. Every value
  // it carries is what the server now holds (see recordChange). Whatever is
  // still unsent was changed after that post left, so the server's answer did
  // not know it: the user's value stays (and goes with the next post), unless
  // it is the very value that post carried (a DOM change event repeating it),
  // which the server has answered: a value it puts back is put back. Text
  // typed into an edit and not sent yet (deferred, or unfinished) always
  // stays; the server's text is still noted, so that leaving the edit sends
  // the typing unless it is what the server already holds.
  function updateControl({ id, props = {} }, answered) {
    const ctl = controls.get(id);
    if (!ctl) throw new Error(`update of unknown control ${id}`);
    const typed = pending.get(id);
    const sent = answered && answered.sent.get(id);
    const fresh = {};
    for (const [key, value] of Object.entries(props)) {
      ctl._known[key] = value;
      // The server's text is no refusal of the edit's (see leaveRefused).
      if (key === 'text') ctl._refused = false;
      if (key === 'text' && (ctl._unsent || typingUnfinished(ctl))) {
        ctl.config.text = value;
        continue;
      }
      if (answered && typed && key in typed && !(sent && key in sent && sameValue(sent[key], typed[key]))) continue;
      dropPending(id, key);
      if (ctl._kept) delete ctl._kept[key];
      fresh[key] = value;
    }
    applyProps(ctl, fresh, false);
    if ('text' in fresh) selectPreset(ctl);
  }

  const sameValue = (a, b) => a === b || JSON.stringify(a) === JSON.stringify(b);

  // A text the person is still typing, held back until it is finished (a
  // masked edit not yet filled in), is his as much as unsent typing is.
  const typingUnfinished = (ctl) => document.activeElement === ctl.inputEl && unfinished(ctl.inputEl);

  function destroyControl(id) {
    const ctl = controls.get(id);
    if (!ctl) return;
    const siblings = ctl._parent ? ctl._parent._kids : forms;
    siblings.splice(siblings.indexOf(ctl), 1);
    forget(ctl);
    if (ctl._z) modalGone(ctl);
    ctl.el.remove();
    if (ctl._overlay) ctl._overlay.remove();
  }

  function forget(ctl) {
    ctl._kids.forEach(forget);
    controls.delete(ctl.id);
    pending.delete(ctl.id);
    unlinkPath(ctl);
    if (ctl._js && window[ctl._js] === ctl) delete window[ctl._js];
  }

  function resetTree() {
    [...forms].forEach((f) => destroyControl(f.id));
    pending.clear();
    zTop = 0;
  }

  function setRtl(on) {
    rtl = !!on;
    document.dir = rtl ? 'rtl' : 'ltr';
  }

  // ---- layout ----

  const ALIGN_ORDER = ['alTop', 'alBottom', 'alLeft', 'alRight', 'alClient'];
  const DEFAULT_ANCHORS = ['akLeft', 'akTop'];

  // x counts from the left edge, or from the right one in right-to-left mode:
  // that alone mirrors the whole layout, alLeft/alRight included.
  function place(ctl, x, y, w, h) {
    const s = ctl.el.style;
    s[rtl ? 'right' : 'left'] = px(x);
    s[rtl ? 'left' : 'right'] = '';
    s.top = px(y);
    s.width = w == null ? '' : px(Math.max(0, w));
    s.height = h == null ? '' : px(Math.max(0, h));
    // A control sized to nothing shows nothing: its padding and border
    // would otherwise still draw a sliver of it.
    ctl.el.classList.toggle('ov-collapsed', (w != null && w <= 0) || (h != null && h <= 0));
  }

  function layoutAll() {
    if (!rootEl) return;
    for (const form of forms) if (placeForm(form)) layoutChildren(form);
  }

  // Shows or hides a form, stacks it, and positions it when it is a window.
  function placeForm(form) {
    const c = form.config;
    const el = form.el;
    const shown = c.shown === true && c.visible !== false;
    el.classList.toggle('ov-unshown', !shown);
    if (form._overlay) form._overlay.hidden = !shown;
    if (!shown) {
      if (form._z) modalGone(form);
      form._z = 0;
      return false;
    }
    if (!form._z) {
      form._z = ++zTop;
      if (form._overlay) modalShown(form);
    }
    el.style.zIndex = String(2 * form._z + 1);
    if (form._overlay) form._overlay.style.zIndex = String(2 * form._z);
    if (c.windowMode !== 'window') {
      for (const p of ['left', 'right', 'top', 'width', 'height']) el.style[p] = '';
      return true;
    }
    const w = num(c.width, 400);
    const h = num(c.height, 300);
    let { x, y } = form._moved || { x: num(c.left), y: num(c.top) };
    if (!form._moved && c.position === 'poScreenCenter') {
      x = Math.max(0, (rootEl.clientWidth - w) / 2);
      y = Math.max(0, (rootEl.clientHeight - h) / 2);
    }
    place(form, x, y, w, h);
    return true;
  }

  // Lays out the children of a container in its client area, then theirs.
  function layoutChildren(box) {
    const kids = box._kids.filter((k) => k.config.visible !== false);
    // A control that fills the panel lies over its caption, as on a desktop
    // (here the control may be see-through, so the caption goes).
    box._bodyCaption?.classList.toggle('ov-covered', kids.some((k) => k.config.align === 'alClient'));
    if (!kids.length) return;
    const area = { x: 0, y: 0, w: box.bodyEl.clientWidth, h: box.bodyEl.clientHeight };
    // how much the container grew from its design size, for anchors
    const grow = {
      w: typeof box.config.width === 'number' ? box.el.offsetWidth - box.config.width : 0,
      h: typeof box.config.height === 'number' ? box.el.offsetHeight - box.config.height : 0,
    };
    for (const align of ALIGN_ORDER) {
      for (const k of kids) if (k.config.align === align) placeAligned(k, align, area);
    }
    for (const k of kids) if (!ALIGN_ORDER.includes(k.config.align)) placeAnchored(k, grow);
    markFoldedAway(box, kids);
    kids.forEach(layoutChildren);
  }

  // A folded block (the server's `ov-folded`) shows its head alone: what it
  // holds below the head is hidden (ov-runtime.css), not left under the
  // controls that follow, where a press at it would hit them. The head is
  // what starts within the folded height (its border aside).
  const FOLD_BORDER_SLACK = 4;
  function markFoldedAway(box, kids) {
    const folded = box.el.classList.contains('ov-folded') ? num(box.config.height) - FOLD_BORDER_SLACK : null;
    for (const k of kids) k.el.classList.toggle('ov-folded-away', folded !== null && num(k.config.top) >= folded);
  }

  // Takes the child's slice of `area` (and its margins) and shrinks the area.
  function placeAligned(k, align, a) {
    const c = k.config;
    const [ml, mt, mr, mb] = c.alignWithMargins && Array.isArray(c.margins) ? c.margins.map((m) => num(m)) : [0, 0, 0, 0];
    const w = num(c.width);
    const h = num(c.height);
    switch (align) {
      case 'alTop':
        placeKept(k, a.x + ml, a.y + mt, a.w - ml - mr, h);
        a.y += mt + h + mb;
        a.h -= mt + h + mb;
        break;
      case 'alBottom':
        placeKept(k, a.x + ml, a.y + a.h - mb - h, a.w - ml - mr, h);
        a.h -= mt + h + mb;
        break;
      case 'alLeft':
        placeKept(k, a.x + ml, a.y + mt, w, a.h - mt - mb);
        // A panel slid wholly out to the left (a filter panel after its
        // search) leaves its room to the controls beside it.
        if (slidOutLeft(k, w)) break;
        a.x += ml + w + mr;
        a.w -= ml + w + mr;
        break;
      case 'alRight':
        placeKept(k, a.x + a.w - mr - w, a.y + mt, w, a.h - mt - mb);
        a.w -= ml + w + mr;
        break;
      default:
        placeKept(k, a.x + ml, a.y + mt, a.w - ml - mr, a.h - mt - mb);
    }
  }

  // Design position; akRight/akBottom keep the designed distance to the far
  // edge, by stretching (anchored on both sides) or by moving.
  function placeAnchored(k, grow) {
    const c = k.config;
    const anchors = Array.isArray(c.anchors) ? c.anchors : DEFAULT_ANCHORS;
    let x = num(c.left);
    let y = num(c.top);
    let w = num(c.width);
    let h = num(c.height);
    if (anchors.includes('akRight')) {
      if (anchors.includes('akLeft')) w += grow.w;
      else x += grow.w;
    }
    if (anchors.includes('akBottom')) {
      if (anchors.includes('akTop')) h += grow.h;
      else y += grow.h;
    }
    const auto = k._r.autoSize ? k._r.autoSize(k) : null;
    placeKept(k, x, y, auto && auto[0] ? null : w, auto && auto[1] ? null : h);
  }

  const slidOutLeft = (k, w) => w > 0 && k._kept?.left != null && k._kept.left <= -w;

  // Where the layout puts a control, moved by what an animation of the
  // server's moved it from there (see keepPlace).
  function placeKept(k, x, y, w, h) {
    k._placed = { left: x, top: y, width: w, height: h };
    const d = k._kept || {};
    const by = (v, key) => (v == null ? v : v + (d[key] || 0));
    place(k, by(x, 'left'), by(y, 'top'), by(w, 'width'), by(h, 'height'));
  }

  // An animation that ended on a place or size keeps it through later
  // layouts, until the server sets that property again: a value in pixels
  // as it is, any other (a percentage, "+=5") as the pixels it came to. An
  // empty value gives the property back to the layout. A container whose
  // size changed lays its aligned children out in its new client area.
  function keepPlace(ctl, prop, value) {
    if (!ctl || !ctl._placed) return;
    // x counts from the right edge in right-to-left mode (see place)
    const key = { left: rtl ? null : 'left', right: rtl ? 'left' : null, top: 'top', width: 'width', height: 'height' }[prop];
    if (!key || ctl._placed[key] == null) return;
    const wasOut = slidOutLeft(ctl, num(ctl.config.width));
    const text = String(value ?? '').trim();
    if (text === '') {
      if (ctl._kept) delete ctl._kept[key];
      const p = ctl._placed;
      placeKept(ctl, p.left, p.top, p.width, p.height);
    } else {
      const reached = /^-?\d+(\.\d+)?(px)?$/.test(text) ? parseFloat(text) : parseFloat(getComputedStyle(ctl.el)[prop]);
      if (!Number.isFinite(reached)) return;
      ctl._kept = { ...ctl._kept, [key]: reached - ctl._placed[key] };
    }
    // An aligned panel that slid out of its place, or back into it, gives
    // or takes the room of its neighbours.
    if (ctl.config.align === 'alLeft' && wasOut !== slidOutLeft(ctl, num(ctl.config.width))) layoutAll();
    else if (key === 'width' || key === 'height') layoutChildren(ctl);
  }

  // ---- batches ----

  function setCookie(c) {
    // Characters a cookie value cannot carry are percent-encoded.
    let text = `${c.name}=${String(c.value ?? '').replace(/[;,\s"\\%]/g, encodeURIComponent)}`;
    if (c.path) text += `; path=${c.path}`;
    if (c.domain) text += `; domain=${c.domain}`;
    if (c.expires) text += `; expires=${c.expires}`;
    if (c.maxAge != null) text += `; max-age=${c.maxAge}`;
    if (c.sameSite) text += `; samesite=${c.sameSite}`;
    if (c.secure) text += '; secure';
    document.cookie = text;
  }

  function download({ url, name }) {
    const a = make('a');
    a.href = url;
    a.download = name || '';
    a.hidden = true;
    document.body.append(a);
    a.click();
    a.remove();
  }

  function endSession(url) {
    ended = true;
    location.href = url;
  }

  function applyBatch(b) {
    if (typeof b.seq === 'number') lastSeq = b.seq;
    // A batch made before the last post arrived knew none of its changes.
    const answered = typeof b.answers !== 'number' ? null : answeredPost(b.answers);
    deferred = [];
    let held;
    try {
      if (b.reset) resetTree();
      if ('rtl' in b) setRtl(b.rtl);
      each(b.destroy, destroyControl, 'destroy');
      each(b.create, createControl, 'create');
      each(b.update, (entry) => updateControl(entry, answered), 'update');
      each(b.cookies, setCookie, 'cookie');
      // The session's posts go under a new id from now on (given at log-in).
      if (typeof b.session === 'string' && b.session) sessionId = b.session;
      safely('layout', layoutAll);
    } finally {
      held = deferred;
      deferred = null;
    }
    each(held, (fn) => fn(), 'after render');
    // Before the scripts: an alert they open takes the focus from there.
    if (b.kept != null) safely('kept', () => keepFocusIn(controls.get(b.kept)));
    answering = answered;
    try {
      if (Array.isArray(b.scripts)) b.scripts.forEach(runScript);
    } finally {
      answering = null;
    }
    if (b.focus != null) safely('focus', () => focusAsked(controls.get(b.focus), (answered || posted).entered));
    if (b.download) safely('download', () => download(b.download));
    if (b.end) endSession(b.end.url);
  }

  // Applies a batch unless one before it went missing; then the whole tree is
  // fetched instead. Returns false for a gap, so the rest of the answer is skipped.
  // A batch the page has applied already (sent again after an answer broke
  // off half-way) is passed over.
  function receive(batch, wholeTree = false) {
    if (!batch || typeof batch !== 'object') return true;
    if (!wholeTree && typeof batch.seq === 'number' && batch.seq <= lastSeq) return true;
    if (!wholeTree && !batch.reset && typeof batch.seq === 'number' && batch.seq !== lastSeq + 1) {
      console.warn(`ov: batch ${batch.seq} after ${lastSeq}; fetching the whole tree`);
      needTree = true;
      kick();
      return false;
    }
    applyBatch(batch);
    return true;
  }

  // ---- posting ----

  // A value the server holds already (the last one either side told the
  // other) is no change: a DOM `change` that repeats what a key's post
  // carried must not send it again over what the server answered since (a
  // page number put back), and typing back to the server's text sends nothing.
  function recordChange(ctl, props) {
    Object.assign(ctl.config, props);
    const changed = pending.get(ctl.id) || {};
    for (const [key, value] of Object.entries(props)) {
      if (key in ctl._known && sameValue(ctl._known[key], value)) delete changed[key];
      else changed[key] = value;
    }
    if (Object.keys(changed).length) pending.set(ctl.id, changed);
    else pending.delete(ctl.id);
  }

  // A value the user chose: recorded, shown by the props' own setters, and
  // posted with the control's event.
  const chosenBy = new WeakMap(); // a queued event -> the props its choice set
  function choose(ctl, props, eventName, params) {
    recordChange(ctl, props);
    applyProps(ctl, props, false);
    const ev = queueEvent(ctl.id, eventName, params);
    if (ev) chosenBy.set(ev, Object.keys(props));
  }

  function dropPending(id, key) {
    const props = pending.get(id);
    if (!props) return;
    delete props[key];
    if (!Object.keys(props).length) pending.delete(id);
  }

  function queueEvent(id, name, params = {}) {
    if (ended) return null;
    const ev = { id, name, params };
    events.push(ev);
    kick();
    return ev;
  }

  function kick() {
    if (posting || ended) return;
    posting = true;
    queueMicrotask(pump); // events raised in the same task travel together
  }

  // One request at a time; whatever was raised meanwhile goes in the next one.
  async function pump() {
    const busy = setTimeout(() => document.body.classList.add('ov-busy'), 300);
    try {
      while (!ended && (needTree || events.length || flushWanted || probing)) {
        if (needTree) {
          needTree = false;
          await request('/ov/tree', {}, true);
        } else {
          // Asking whether posts go through again takes one try: the bar
          // says the connection is lost already.
          const bare = probing && !events.length && !flushWanted;
          probing = false;
          const body = takeOutbox(bare);
          const answered = await request('/ov/event', body, false, bare ? [] : RETRY_PAUSES);
          if (answered) settleDropped(body.post);
          else giveUp(body, posted);
          bareUnanswered = bare && !answered;
          settleOpenings(body.post);
          settleEnteringAnswers(body.post);
        }
      }
    } finally {
      clearTimeout(busy);
      document.body.classList.remove('ov-busy');
      posting = false;
      // Every answer is in: extensions drop what they showed meanwhile.
      document.dispatchEvent(new Event('ov:idle'));
    }
  }

  // A bare post, asking whether posts go through again, carries nothing:
  // what is unsent waits for the person's next act. One that got no answer
  // is sent again as the next, under its number: while the connection is
  // down the page's numbers stay a few past the last the server ran.
  let bareUnanswered = false;
  function takeOutbox(bare = false) {
    flushWanted = false;
    const taken = bare ? new Map() : pending;
    // What the server held before, should the post be given up on.
    const known = new Map();
    const number = bare && bareUnanswered ? posted.number : posted.number + 1;
    posted = { number, sent: new Map(taken), entered: enteredMark(), known };
    const body = {
      seq: lastSeq,
      post: posted.number,
      changes: [...taken].map(([id, props]) => ({ id, props })),
      events,
    };
    for (const ev of events) {
      const ctl = ev.name === 'enter' && controls.get(ev.id);
      if (ctl && openings.has(ctl) && !ctl._openedBy) ctl._openedBy = posted.number;
      if (ctl && enteringAnswers.get(ctl) === 0) enteringAnswers.set(ctl, posted.number);
    }
    for (const [id, props] of taken) {
      const ctl = controls.get(id);
      if (!ctl) continue;
      const held = Object.keys(props).filter((key) => key in ctl._known);
      known.set(id, Object.fromEntries(held.map((key) => [key, ctl._known[key]])));
      for (const key of held) ctl._known[key] = props[key];
    }
    taken.clear();
    events = [];
    return body;
  }

  // A post given up on: as far as the page can tell the server has none of
  // it. Its values are unsent again, under those the user changed since, and
  // go with the next post; its events are lost, and a value chosen with one
  // (a menu entry, a tab) is the server's again, as the page shows. Should
  // the server have run it after all, its answer, lost on the way, comes
  // first in the next one (see answeredPost).
  const dropped = new Map(); // post number -> a post given up on, until a later one is answered
  function giveUp(body, post) {
    post.putBack = new Map(); // id -> the chosen values put back
    restoreDropped(body, post);
    if (body.changes.length || body.events.length) dropped.set(body.post, post);
  }
  // The answer to a later post came: any answer of the server to one given
  // up on came before it, or is lost for good (then the whole tree came).
  function settleDropped(number) {
    for (const key of dropped.keys()) if (key < number) dropped.delete(key);
  }

  function restoreDropped(body, post) {
    const chosen = new Set();
    for (const ev of body.events) for (const key of chosenBy.get(ev) || []) chosen.add(`${ev.id} ${key}`);
    for (const { id, props } of body.changes) {
      const ctl = controls.get(id);
      if (!ctl) continue;
      const known = post.known.get(id) || {};
      Object.assign(ctl._known, known);
      const unsent = pending.get(id) || {};
      const back = {};
      for (const [key, value] of Object.entries(props)) {
        if (key in unsent) continue;
        if (!chosen.has(`${id} ${key}`)) unsent[key] = value;
        else if (key in known) back[key] = known[key];
      }
      if (Object.keys(unsent).length) pending.set(id, unsent);
      if (Object.keys(back).length) applyProps(ctl, back, false);
      post.putBack.set(id, back);
    }
  }

  // The post a batch answers. One given up on that the server ran after all
  // is taken back: what it carried is the server's, as for any post answered
  // (a value the person changed since stays his and unsent), and a value it
  // chose is chosen again.
  function answeredPost(number) {
    if (number === posted.number) return posted;
    const lost = dropped.get(number);
    if (!lost) return { number, sent: new Map(), entered: posted.entered };
    if (!lost.retaken) {
      lost.retaken = true;
      retake(lost);
    }
    return lost;
  }
  function retake(post) {
    for (const [id, props] of post.sent) {
      const ctl = controls.get(id);
      if (!ctl) continue;
      const unsent = pending.get(id) || {};
      const back = post.putBack.get(id) || {};
      // The post in flight carried a newer value: the server has that one.
      const newer = posted.sent.get(id) || {};
      const again = {};
      for (const [key, value] of Object.entries(props)) {
        if (key in newer) continue;
        ctl._known[key] = value;
        if (key in unsent) {
          if (sameValue(unsent[key], value)) dropPending(id, key);
        } else if (key in back && sameValue(ctl.config[key], back[key])) {
          again[key] = value;
        }
      }
      if (Object.keys(again).length) applyProps(ctl, again, false);
    }
  }

  // A post that gets no answer, a 5xx, or a 429 (the page had more posts in
  // flight than the server takes) is sent again after these pauses, with a
  // bar saying so; after the last one the bar keeps only the error.
  const RETRY_PAUSES = [1000, 2000, 4000];
  const recovery = { error: 'Connection Error', retry: 'Retrying...', restored: 'Connection restored' };
  let connectionBar = null;
  // How long the bar says the connection is back before it goes.
  const RESTORED_MS = 3000;
  let restoredTimer = 0;

  function showConnectionBar(retrying) {
    if (!connectionBar) {
      connectionBar = make('div', 'ov-connection-bar');
      connectionBar.setAttribute('role', 'alert');
      connectionBar.append(make('span', 'ov-connection-error'), make('span', 'ov-connection-retry'));
      document.body.append(connectionBar);
    }
    clearTimeout(restoredTimer);
    connectionBar.classList.remove('ov-connection-restored');
    connectionBar.children[0].textContent = recovery.error;
    connectionBar.children[1].textContent = retrying ? recovery.retry : '';
    connectionBar.hidden = false;
  }

  // A post answered while the bar shows: the bar says posts go through
  // again, for a moment, and goes by itself.
  function connectionBack() {
    if (!connectionBar || connectionBar.hidden || connectionBar.classList.contains('ov-connection-restored')) return;
    connectionBar.classList.add('ov-connection-restored');
    connectionBar.children[0].textContent = recovery.restored;
    connectionBar.children[1].textContent = '';
    restoredTimer = setTimeout(() => {
      connectionBar.hidden = true;
      connectionBar.classList.remove('ov-connection-restored');
    }, RESTORED_MS);
  }

  // Once a post is given up on, the page asks whether posts go through
  // again, with a bare post at the last pause's pace; the first answer
  // turns the bar to say so.
  let probeTimer = 0;
  let probing = false;

  function awaitServer() {
    probeTimer = setTimeout(() => {
      probing = true;
      kick();
    }, RETRY_PAUSES[RETRY_PAUSES.length - 1]);
  }

  // The post goes under another number: the server ran none of those given
  // up on from that one on.
  function renumber(body, number) {
    for (const key of [...dropped.keys()]) if (key >= number) dropped.delete(key);
    for (const ctl of openings) if (ctl._openedBy === body.post) ctl._openedBy = number;
    for (const [ctl, post] of enteringAnswers) if (post === body.post) enteringAnswers.set(ctl, number);
    posted.number = number;
    body.post = number;
  }

  // Resolves to false when the post was given up on.
  async function request(url, body, wholeTree, pauses = RETRY_PAUSES) {
    clearTimeout(probeTimer);
    let renumbered = false;
    for (let attempt = 0; ; attempt++) {
      let res = null;
      try {
        res = await fetch(url, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-OV-Session': sessionId },
          body: JSON.stringify(body),
        });
      } catch (err) {
        console.error(`ov: ${url} failed:`, err);
      }
      // A number too far past the last post the server ran is refused, with
      // that one (409): the post goes again at once under the number after it.
      if (res && res.status === 409 && !renumbered && typeof body.post === 'number') {
        const last = Number((await res.json().catch(() => ({}))).last);
        if (Number.isInteger(last) && last >= 0 && last < body.post) {
          renumbered = true;
          renumber(body, last + 1);
          attempt -= 1;
          continue;
        }
      }
      if (res && res.status < 500 && res.status !== 429) {
        connectionBack();
        if (res.status === 410) {
          endSession(`/ov/end?s=${encodeURIComponent(sessionId)}`);
          return true;
        }
        if (!res.ok) {
          console.error(`ov: ${url} answered ${res.status}`);
          return true;
        }
        // An answer that broke off half-way is lost as a failed fetch is:
        // the post goes again under its number, the server sends what it
        // made for it again, and the batches already applied are passed over.
        if (await readBatches(res, wholeTree)) return true;
        console.error(`ov: ${url} answer broke off`);
      } else if (res) {
        console.error(`ov: ${url} answered ${res.status}`);
      }
      if (attempt >= pauses.length) {
        showConnectionBar(false);
        awaitServer();
        return false;
      }
      showConnectionBar(true);
      await new Promise((resolve) => setTimeout(resolve, pauses[attempt]));
      if (ended) return true;
    }
  }

  // Applies an answer's batches as they arrive. False when the answer broke
  // off before its end; a gap that has the whole tree fetched ends it sound.
  async function readBatches(res, wholeTree) {
    let lost = false;
    try {
      await readLines(res, (line) => {
        if (lost) return;
        const batch = safely('reading a batch', () => JSON.parse(line));
        lost = !receive(batch, wholeTree);
      });
    } catch {
      return lost;
    }
    return true;
  }

  // NDJSON: each line is handed over as soon as it has arrived.
  async function readLines(res, onLine) {
    if (!res.body) {
      (await res.text()).split('\n').forEach((line) => line.trim() && onLine(line));
      return;
    }
    const reader = res.body.getReader();
    const decoder = new TextDecoder();
    let buffer = '';
    for (;;) {
      const { done, value } = await reader.read();
      buffer += decoder.decode(value, { stream: !done });
      let nl;
      while ((nl = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        if (line.trim()) onLine(line);
      }
      if (done) break;
    }
    if (buffer.trim()) onLine(buffer);
  }

  // ---- edits that open on entering ----

  // A read-only edit whose entering the server handles may be opened by that
  // handler (an item row started when its quantity is entered). A person
  // types at once, before the answer: the edit takes the typing meanwhile,
  // as typing it is, and only an answer that leaves it read-only puts the
  // server's text back.
  const openings = new Set();

  function openForEntering(ctl, e) {
    const c = ctl.config;
    if (e.target !== ctl.inputEl || !c.readOnly || c.enabled === false || !(c.events || []).includes('enter')) return;
    if ((ctl._r.props || {}).readOnly !== TEXT_PROPS.readOnly) return;
    ctl.inputEl.readOnly = false;
    ctl._openedBy = 0;
    openings.add(ctl);
  }

  // The answer to post `number` is in: edits it entered are open or not.
  function settleOpenings(number) {
    for (const ctl of openings) {
      if (alive(ctl) && (!ctl._openedBy || ctl._openedBy > number)) continue;
      openings.delete(ctl);
      if (!alive(ctl) || !ctl.config.readOnly) continue;
      ctl.inputEl.readOnly = true;
      ctl._unsent = false;
      dropPending(ctl.id, 'text');
      ctl.config.text = ctl._known.text;
      setText(ctl, ctl._known.text);
    }
  }

  // ---- values set on entering ----

  // The server may answer an edit's entering with a value for it (an item's
  // quantity starts at 1). The person is in the edit by then and may have
  // pressed keys already: what he typed stays (updateControl), and a value
  // that lands on no typing of his is shown selected, so that his next key
  // replaces it rather than adds to a number he never typed. Each edit
  // entered maps to the post carrying its entering (0 until that leaves).
  const enteringAnswers = new Map();

  function awaitEnteringAnswer(ctl, e) {
    if (e.target !== ctl.inputEl || (ctl._r.props || {}).text !== setText) return;
    if ((ctl.config.events || []).includes('enter')) enteringAnswers.set(ctl, 0);
  }

  function selectPreset(ctl) {
    if (!enteringAnswers.has(ctl) || document.activeElement !== ctl.inputEl) return;
    safely('preset', () => ctl.inputEl.select());
  }

  // The answer to post `number` is in, with whatever it set.
  function settleEnteringAnswers(number) {
    for (const [ctl, post] of enteringAnswers) if ((post && post <= number) || !alive(ctl)) enteringAnswers.delete(ctl);
  }

  // ---- the focus the server asks for ----

  // The server asks for the focus (the lookup's edit once a record is chosen
  // in it) knowing only what the post it answers carried. A person who has
  // put the focus into another control since that post left types there
  // meanwhile: the focus stays where he put it, and so does his typing.
  // Each entering into a control is counted; a press of the mouse still down
  // when a post leaves counts as later, for the focus it gives lands after.
  let enterings = 0;
  let enteringsAtPress = 0;
  let holderEntered = 0; // the entering that put the focus where it is (0: the server's)
  let giving = false;
  const enteredMark = () => (pointerDown ? enteringsAtPress : enterings);

  function focusAsked(asked, since, after = false) {
    const ctl = after && asked && alive(asked) ? stopAfter(asked) : asked;
    if (!ctl || !alive(ctl)) return;
    if (dialog) {
      dialog.asked = { ctl, since };
      return;
    }
    // Not under a modal window that holds the keys.
    const modal = topModal();
    if (modal && formOf(ctl) !== modal) return;
    if (!enteredElsewhere(ctl, since, document.activeElement)) give(ctl);
  }
  // The person has entered another control than `ctl`, `at` holding the
  // focus, since the post `since` left.
  const enteredElsewhere = (ctl, since, at) => !!at && !ctl.el.contains(at) && !!ctlOf(at) && holderEntered > since;
  // A box that is no stop itself (a screen's tab sheet) passes the focus to
  // the first stop it holds.
  function give(ctl) {
    const inner = ctl._kids.length && !takesTab(ctl) ? firstStopIn(ctl) : null;
    giving = true;
    try {
      if (inner) inner.focus();
      else ctl.focus();
    } finally {
      giving = false;
    }
  }
  // The stop that comes after `ctl` in its form (a lookup chosen by keys
  // hands the focus on past its field and buttons); `ctl` at the last one.
  function stopAfter(ctl) {
    const form = tabScope(ctl);
    const next = form && tabNeighbour(form, ctl, 1, false);
    return next ? next.ctl : ctl;
  }
  // Whether give(ctl) would find where to put the focus.
  const takesFocus = (ctl) => takesTab(ctl) || (!!ctl._kids.length && !!firstStopIn(ctl));
  function firstStopIn(box) {
    const ctl = tabWalk(box).find((c) => c !== box && takesTab(c));
    return ctl ? tabTarget(ctl) : null;
  }

  // A dialog an extension draws over the page (an alert) holds the focus
  // while it is open. A focus the server asks for meanwhile waits until it
  // closes and is given then, in place of the focus going back to where it
  // was when the dialog opened; unless that was another control the person
  // had entered since the post it answers left. Where the focus goes back
  // to, it is no new entering of his.
  // A dialog that names the control the focus goes to as it closes (an
  // alert about a field) gives it there first.
  let dialog = null; // { returnTo, holder, asked } while a dialog is open
  function dialogOpened() {
    if (!dialog) dialog = { returnTo: document.activeElement, holder: holderEntered, asked: null };
  }
  function dialogClosed(focusTo = null) {
    const closed = dialog;
    dialog = null;
    if (!closed) return;
    const { returnTo, holder, asked } = closed;
    holderEntered = holder;
    const named = focusTo == null ? null : controls.get(focusTo);
    const back = returnTo && returnTo !== document.body && returnTo.isConnected ? returnTo : null;
    if (named && alive(named) && takesFocus(named)) {
      give(named);
    } else if (asked && alive(asked.ctl) && !enteredElsewhere(asked.ctl, asked.since, back)) {
      give(asked.ctl);
    } else if (back && document.activeElement !== back) {
      back.focus();
      holderEntered = holder;
    }
  }

  // A modal window takes the focus when it shows, as a desktop dialog does,
  // so that keys reach it (Enter its buttons, Escape) instead of the control
  // under its overlay; a control of its own the server asks for takes it
  // then. When it goes, the focus goes back where it was, unless it has
  // left the window since.
  function modalShown(form) {
    const at = document.activeElement;
    form._returnTo = at;
    if (dialog || form.el.contains(at)) return;
    form.el.tabIndex = -1;
    giveTo(form.el);
  }
  function modalGone(form) {
    const back = form._returnTo;
    form._returnTo = null;
    const at = document.activeElement;
    const lost = !at || at === document.body || form.el.contains(at);
    if (!lost || dialog || !back || back === document.body || !back.isConnected || form.el.contains(back)) return;
    if (back.checkVisibility?.({ visibilityProperty: true })) giveTo(back);
  }
  // The focus moved by the runtime itself: no entering of the person's.
  function giveTo(el) {
    giving = true;
    try {
      el.focus({ preventScroll: true });
    } finally {
      giving = false;
    }
  }

  // Asked by an answer's script, a moment after the answer is in, once what
  // it closed (a lookup, an alert) has let the focus go.
  const ASKED_FOCUS_MS = 100;
  let focusesAsked = 0; // asked, and not given or declined yet
  // With `after`, the focus goes to the stop after that control instead;
  // with `field`, to the first field of that box (see firstFieldIn); with
  // `select`, an edit given it selects its text.
  function askFocus(name, { after = false, field = false, select = false } = {}) {
    const since = (answering || posted).entered;
    focusesAsked += 1;
    setTimeout(() => {
      focusesAsked -= 1;
      const ctl = window[name];
      const asked = ctl instanceof Control && field ? firstFieldIn(ctl) : ctl;
      focusAsked(asked instanceof Control ? asked : null, since, after);
      const at = document.activeElement;
      if (select && asked instanceof Control && at === tabTarget(asked) && at.tagName === 'INPUT') at.select();
    }, ASKED_FOCUS_MS);
  }
  // The first stop of `box` a person types or chooses in, a field or a list
  // (no tab of a page control, no button, no read-only field); the box
  // itself when it has none.
  function firstFieldIn(box) {
    const field = (c) => !!c._htmlShown || c._cls === 'DBGrid' ||
      (/^(INPUT|TEXTAREA|SELECT)$/.test(tabTarget(c).tagName) && !tabTarget(c).readOnly);
    return tabWalk(box).find((c) => c !== box && takesTab(c) && field(c)) || box;
  }

  // ---- DOM events ----

  const CLIENT_EVENT = { click: 'click', dblclick: 'dblclick', enter: 'focus', exit: 'blur', keydown: 'keydown', change: 'change' };

  // The control's client script first, then the server event if it wants it.
  function fire(ctl, name, domEvent, params = {}) {
    const client = CLIENT_EVENT[name];
    if (client) runClientEvent(ctl, client, domEvent);
    if ((ctl.config.events || []).includes(name)) queueEvent(ctl.id, name, params);
  }

  function ctlOf(node) {
    for (let n = node; n && n !== rootEl; n = n.parentNode) {
      const ctl = byElement.get(n);
      if (ctl) return ctl;
    }
    return null;
  }

  const formOf = (ctl) => {
    let c = ctl;
    while (c._parent) c = c._parent;
    return c._cls === 'Form' ? c : null;
  };

  let pressedByKeys = null; // the label Enter or Space is pressing
  function onKeyDown(ctl, e) {
    if (!editingKey(e)) {
      if (ctl._unsent) sendTyped(ctl);
      // A key that acts (Enter, Escape, a function key) comes after the
      // releases before it, on the server too: one still held back for the
      // pause goes first, in the same post.
      if (ctl._keyUpTimer) postKeyUp(ctl);
    }
    const params = { key: e.key, keyCode: e.keyCode, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey };
    const form = formOf(ctl);
    if (form && form !== ctl && form.config.keyPreview) fire(form, 'keydown', e, params);
    fire(ctl, 'keydown', e, params);
    if (e.key === 'Enter' && form && form.config.enterMovesNext && /^(INPUT|SELECT)$/.test(e.target.tagName)) {
      e.preventDefault();
      const next = tabNeighbour(form, ctl, 1, false);
      if (next) moveByKey(ctl, next, false);
    }
    const press = (e.key === 'Enter' || e.key === ' ') && !e.defaultPrevented;
    // What the control's HTML gives a click of its own (see markHtmlPresses).
    if (press && htmlPress(e.target) && e.target !== ctl.inputEl) {
      e.preventDefault();
      if (!e.repeat) e.target.click();
      return;
    }
    // A label that is a stop (a record's check and cross in its title bar)
    // and what else is pressed like a button is pressed by Enter and Space,
    // as a button is; its click says so.
    if (press && (ctl._cls === 'Label' || pressedLikeButton(ctl)) && e.target === ctl.inputEl) {
      e.preventDefault();
      if (e.repeat) return;
      pressedByKeys = ctl;
      try {
        ctl.el.click();
      } finally {
        pressedByKeys = null;
      }
    }
  }

  // A key release reaches the server once the user pauses: the last release
  // within KEYUP_PAUSE_MS of the one before posts, with the text as it is
  // then (a list narrowing as the user types needs no post per key).
  // A key that went down outside the controls (on an alert's button, which
  // gave the focus away as Enter closed it) is no key of the control its
  // release lands in.
  const KEYUP_PAUSE_MS = 180;
  let keyWentDownIn = null;
  function onKeyUp(ctl, e) {
    if (!(ctl.config.events || []).includes('keyup')) return;
    if (keyWentDownIn && !rootEl.contains(keyWentDownIn)) return;
    ctl._keyUp = { key: e.key, keyCode: e.keyCode, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey };
    clearTimeout(ctl._keyUpTimer);
    ctl._keyUpTimer = setTimeout(() => postKeyUp(ctl), KEYUP_PAUSE_MS);
  }
  function postKeyUp(ctl) {
    clearTimeout(ctl._keyUpTimer);
    ctl._keyUpTimer = null;
    if (controls.get(ctl.id) === ctl) queueEvent(ctl.id, 'keyup', ctl._keyUp);
  }

  // ---- Tab ----

  // The element a control takes the focus in: the field a combo with HTML
  // items shows in place of its select, or the one its renderer names (a
  // page control's chosen tab).
  const tabTarget = (ctl) => ctl._htmlShown || ctl._r.focusTarget?.(ctl) || ctl.inputEl;

  // A stop has a tabIndex of 0 or more (from `tabStop`, or the element's
  // own when the server says nothing).
  const takesTab = (ctl) => reachable(tabTarget(ctl));
  function reachable(el) {
    const shown = el.checkVisibility ? el.checkVisibility({ visibilityProperty: true }) : el.getClientRects().length > 0;
    // A disabled control is inert, and so is all a disabled container holds.
    return shown && !el.disabled && el.tabIndex >= 0 && !el.closest('[inert]') && !outOfReach(el);
  }

  // What the server's HTML in a control holds that the browser's Tab stops
  // at (an HTML frame's links, the buttons of a label's pill bar): stops
  // after the control's own, in the page's order.
  const NATIVE_STOPS = 'a[href], area[href], button, input, select, textarea, iframe, summary, [tabindex], [contenteditable]';
  // A renderer's `innerStops` names further parts whose buttons and links
  // are stops so (a grid's chosen row and its paging bar).
  function htmlStops(ctl) {
    if (ctl._cls === 'URLFrame') return frameStops(ctl);
    const holder = ctl._cls === 'HTMLFrame' || ctl._cls === 'Label' ? ctl.el : ctl._htmlLayer;
    const holders = [holder, ...(ctl._r.innerStops?.(ctl) || [])].filter(Boolean);
    return holders.flatMap((h) => [...h.querySelectorAll(NATIVE_STOPS)])
      .filter((el) => ctlOf(el) === ctl && reachable(el));
  }

  // The stops of the page the server gave a frame (the link above a
  // report's pictures on a phone); a frame showing an address has none.
  function frameStops(ctl) {
    const body = ctl.config.html ? frameDocument(ctl.el)?.body : null;
    return body ? [...body.querySelectorAll(NATIVE_STOPS)].filter(reachable) : [];
  }
  // The element that holds the focus, inside a frame's page too.
  function focusedElement() {
    const active = document.activeElement;
    return (active?.tagName === 'IFRAME' && frameDocument(active)?.activeElement) || active;
  }

  // Shown, yet where no scrolling brings it into view: in a box collapsed to
  // nothing (a column of buttons whose labels stand in the title bar), in a
  // panel slid out of its container to the left or above (the log-in panel
  // behind the companies), or placed off the page (the side menu's search
  // box while the menu is closed), or below a folded block's head. What
  // lies past a box's right or bottom edge, scrolled out of its view or
  // wider than its box, stays a stop: the focus brings it into view.
  // A box that clips what it holds to nothing.
  const clipsToNothing = (a, { overflowX, overflowY } = getComputedStyle(a)) =>
    (overflowX !== 'visible' || overflowY !== 'visible') && (a.clientWidth === 0 || a.clientHeight === 0);

  function outOfReach(el) {
    const r = el.getBoundingClientRect();
    // Its edges as they would be with nothing scrolled.
    let [top, right, bottom] = [r.top, r.right, r.bottom];
    for (let a = el.parentElement; a; a = a.parentElement) {
      right += a.scrollLeft;
      top += a.scrollTop;
      bottom += a.scrollTop;
      if (a === rootEl || a === document.body || a === document.documentElement) continue;
      const style = getComputedStyle(a);
      const { overflowX, overflowY } = style;
      if (overflowX === 'visible' && overflowY === 'visible') continue;
      if (clipsToNothing(a, style)) return true;
      const b = a.getBoundingClientRect();
      if (overflowX !== 'visible' && right <= b.left + a.clientLeft) return true;
      if (overflowY !== 'visible' && bottom <= b.top + a.clientTop) return true;
      // The focus would scroll even a folded block, showing its rows where
      // its head belongs.
      if (a.classList.contains('ov-folded') && top >= b.top + a.clientTop + a.clientHeight) return true;
    }
    return right <= 0 || bottom <= 0;
  }

  // A form's controls in the order Tab walks them: each container's controls
  // by their tab order, a container before the controls it holds.
  // A form's own stops (its title bar's close button) come after the
  // controls it holds.
  function tabWalk(form) {
    const walk = [];
    const visit = (ctl) => {
      walk.push(ctl);
      [...ctl._kids].sort((a, b) => num(a.config.tabOrder) - num(b.config.tabOrder)).forEach(visit);
    };
    visit(form);
    if (form._cls === 'Form') walk.push(walk.shift());
    return walk;
  }

  // The stop after (step 1) or before (-1) the control `from` in the form,
  // from the last to the first again when `round`; with `from` outside the
  // form, its first or last stop. With `html`, the stops of the controls'
  // HTML count too, `at` being the one of `from` that holds the focus.
  // Gives the control and the element that takes the focus.
  function tabNeighbour(form, from, step, round, { html = false, at = null } = {}) {
    const stopsOf = (ctl) => {
      const stops = takesTab(ctl) ? [tabTarget(ctl)] : [];
      if (html) stops.push(...htmlStops(ctl).filter((el) => el !== stops[0]));
      return step > 0 ? stops : stops.reverse();
    };
    const walk = tabWalk(form);
    const count = walk.length;
    let start = walk.indexOf(from);
    if (start >= 0 && html) {
      const own = stopsOf(from);
      const next = own.indexOf(at) >= 0 ? own[own.indexOf(at) + 1] : null;
      if (next) return { ctl: from, el: next };
    }
    if (start < 0) start = step > 0 ? -1 : count;
    for (let i = 1; i <= count; i++) {
      let j = start + step * i;
      if (j < 0 || j >= count) {
        if (!round) return null;
        j = (j + count) % count;
      }
      const [el] = stopsOf(walk[j]);
      if (el) return { ctl: walk[j], el };
    }
    return null;
  }

  const topModal = () => forms.filter((f) => f._overlay && !f._overlay.hidden).sort((a, b) => b._z - a._z)[0];

  // Tab stays in the top modal window; else it walks the form that holds the
  // focus, or the front one when the focus is on none.
  function tabScope(from) {
    const form = from && formOf(from);
    return topModal() || (form && form._z ? form : forms.filter((f) => f._z).sort((a, b) => b._z - a._z)[0]);
  }

  function onTabKey(e) {
    if (e.key !== 'Tab' || e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
    const active = document.activeElement;
    const inTree = !!active && rootEl.contains(active);
    // Alerts and pop-ups outside the tree keep the browser's Tab.
    if (!inTree && active && active !== document.body && active !== document.documentElement) return;
    const from = inTree ? ctlOf(active) : null;
    const form = tabScope(from);
    if (!form) return;
    const next = tabNeighbour(form, from, e.shiftKey ? -1 : 1, true, { html: true, at: focusedElement() });
    // With no other stop in the form the browser's Tab leaves the control,
    // except from a modal window.
    const alone = !next || next.el === active || (next.ctl === from && next.el === tabTarget(from));
    if (alone && !topModal()) return;
    e.preventDefault();
    if (next) moveByKey(from, next, e.shiftKey);
  }

  function inCollapsedBox(el) {
    for (let a = el.parentElement; a && a !== rootEl; a = a.parentElement) if (clipsToNothing(a)) return true;
    return false;
  }

  function passOver(ctl) {
    const form = tabScope(ctl);
    const next = form && tabNeighbour(form, ctl, 1, true);
    if (next && next.ctl !== ctl) next.el.focus();
    else document.activeElement.blur();
  }

  // The last controls Tab and Enter have left one after the other (a
  // refusal comes back within a few moves), up to the entering of the last
  // move (see keepFocusIn); and, while a move gives the focus, whether it
  // goes back (Shift+Tab), which the leaving tells.
  const KEY_WALK_KEPT = 8;
  let keyWalk = null;
  let movingBack = false;
  function moveByKey(from, next, back) {
    const left = keyWalk && keyWalk.entered === holderEntered ? keyWalk.left : [];
    movingBack = back;
    try {
      next.el.focus();
    } finally {
      movingBack = false;
    }
    keyWalk = { left: from ? [...left, from].slice(-KEY_WALK_KEPT) : left, entered: holderEntered };
  }

  // The server refused what was typed in `ctl` as it was left. When Tab or
  // Enter left it and the person is still where they led, he goes back
  // into it as though he had never left: the server hears neither the
  // leaving of the control the keys entered (a lookup's code edit left
  // empty would open its search) nor a new entering of `ctl`.
  let keeping = false;
  function keepFocusIn(ctl) {
    if (ctl && alive(ctl)) ctl._refused = true; // see leaveRefused
    const walk = keyWalk;
    if (!ctl || !alive(ctl) || !walk || walk.entered !== holderEntered || !walk.left.includes(ctl)) return;
    if (ctl.el.contains(document.activeElement)) return;
    keyWalk = null;
    keeping = true;
    try {
      give(ctl);
    } finally {
      keeping = false;
    }
  }

  function closeTopModal() {
    const modal = topModal();
    if (modal) queueEvent(modal.id, 'close');
  }

  // The browser's own click of a button Enter or Space pressed: a press of
  // the mouse or a touch counts its clicks from one.
  const clickOfKeys = (e) => e.isTrusted && e.detail === 0;

  // Where the focus went when it left a control, for the server to tell
  // moving within a window from leaving it: the control that took it, or,
  // when a press on what cannot hold the focus (a label, a panel) let it go
  // to the page, the control pressed. The press moves the focus while its
  // mousedown is dispatched, touch included, so it is forgotten right after.
  let pressedNode = null;
  function focusTaker(e) {
    const taker = ctlOf(e.relatedTarget || pressedNode);
    return taker ? { to: taker.id } : {};
  }

  const DOM_EVENTS = {
    click: (ctl, e) => { if (!ctl._r.ownClick) fire(ctl, 'click', e, pressedByKeys === ctl || clickOfKeys(e) ? { keys: true } : {}); },
    dblclick: (ctl, e) => fire(ctl, 'dblclick', e),
    input: (ctl, e) => ctl._r.onInput && ctl._r.onInput(ctl, e),
    change: (ctl, e) => ctl._r.onChange && ctl._r.onChange(ctl, e),
    // focus moving inside one control is no enter/exit
    focusin: (ctl, e) => {
      // The browser's own Tab out of an HTML frame's links walks the page's
      // order: a control in a box collapsed to nothing is passed over to the
      // next stop. (One in a panel that may still be sliding in is not.)
      if (!giving && !pointerDown && e.target === tabTarget(ctl) && inCollapsedBox(e.target)) {
        passOver(ctl);
        return;
      }
      if (giving) holderEntered = 0;
      else if (!dialog) holderEntered = ++enterings;
      if (ctl.el.contains(e.relatedTarget)) return;
      if (keeping) {
        runClientEvent(ctl, CLIENT_EVENT.enter, e);
        return;
      }
      openForEntering(ctl, e);
      awaitEnteringAnswer(ctl, e);
      fire(ctl, 'enter', e);
    },
    focusout: (ctl, e) => {
      if (ctl.el.contains(e.relatedTarget)) return;
      enteringAnswers.delete(ctl);
      if (ctl._unsent) leaveTyped(ctl);
      const modal = topModal();
      if (ctl._refused && !dialog && (!modal || modal === formOf(ctl))) leaveRefused(ctl);
      if (keeping) runClientEvent(ctl, CLIENT_EVENT.exit, e);
      else fire(ctl, 'exit', e, movingBack ? { ...focusTaker(e), back: true } : focusTaker(e));
    },
    keydown: onKeyDown,
    keyup: onKeyUp,
  };

  function listen() {
    for (const [type, handler] of Object.entries(DOM_EVENTS)) {
      document.addEventListener(type, (e) => {
        const ctl = ctlOf(e.target);
        if (ctl) handler(ctl, e);
      });
    }
    document.addEventListener('keydown', (e) => { if (e.key === 'Escape') closeTopModal(); });
    window.addEventListener('keydown', (e) => { keyWentDownIn = e.target; }, true);
    // After the edit's own handlers, which queue the mask's placement;
    // before them for a key.
    for (const type of ['focusin', 'click']) document.addEventListener(type, noteMaskCaretDue);
    for (const type of ['keydown', 'beforeinput']) document.addEventListener(type, placeMaskCaretNow, true);
    // A person back in an edit sees what it holds: what its mask refused before is gone.
    document.addEventListener('focusin', (e) => keysRefused.delete(e.target));
    document.addEventListener('keydown', maskKeyComing, true);
    document.addEventListener('keydown', maskKeyGone);
    // After the control's own keydown, whose scripts may take the key.
    document.addEventListener('keydown', onTabKey);
    document.addEventListener('mousedown', (e) => {
      pressedNode = e.target;
      setTimeout(() => { pressedNode = null; }, 0);
    }, true);
    // The click that ends a press comes after the button is up.
    document.addEventListener('pointerdown', () => {
      pointerDown = true;
      enteringsAtPress = enterings;
    }, true);
    for (const type of ['pointerup', 'pointercancel'])
      document.addEventListener(type, () => {
        pointerDown = false;
        if (leftUnposted.length) setTimeout(postLeftTexts, 0);
      }, true);
    window.addEventListener('resize', onResize);
    window.addEventListener('pagehide', () => {
      if (!ended) navigator.sendBeacon(`/ov/close?s=${encodeURIComponent(sessionId)}`);
    });
  }

  // ---- screen ----

  function deviceInfo() {
    const ua = navigator.userAgent;
    const touchPoints = navigator.maxTouchPoints || 0;
    const android = /Android/i.test(ua);
    const ios = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && touchPoints > 1);
    const tablet = /iPad|Tablet/i.test(ua) || (android && !/Mobile/i.test(ua)) || (ios && !/iPhone|iPod/.test(ua));
    const mobile = !tablet && (android || /Mobi|iPhone|iPod/i.test(ua));
    const type = screen.orientation && screen.orientation.type;
    const portrait = type ? type.startsWith('portrait') : screen.height >= screen.width;
    return {
      mobile,
      tablet,
      android,
      ios,
      desktop: !mobile && !tablet,
      touch: touchPoints > 0 || 'ontouchstart' in window,
      userAgent: ua,
      pixelRatio: window.devicePixelRatio || 1,
      orientation: portrait ? 'portrait' : 'landscape',
    };
  }

  function postScreen(always) {
    const size = viewSize();
    if (!always && lastScreen && size.width === lastScreen.width && size.height === lastScreen.height) return;
    lastScreen = size;
    queueEvent(0, 'screen', { ...size, device: deviceInfo() });
  }

  function onResize() {
    layoutAll();
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => postScreen(false), 250);
  }

  // ---- globals for the server's scripts ----

  function attachTip({ target, html, title, cls, width, dismissDelay } = {}) {
    const el = typeof target === 'string' ? document.getElementById(target.replace(/^#/, '')) : target && (target.dom || target);
    if (!(el instanceof Element)) return null;
    let tip = null;
    const hide = () => { if (tip) tip.remove(); tip = null; };
    const show = () => {
      hide();
      tip = make('div', 'ov-tip');
      if (cls) tip.classList.add(...classList(cls));
      if (title) {
        const head = make('div', 'ov-tip-title');
        head.textContent = title;
        tip.append(head);
      }
      const body = make('div', 'ov-tip-body');
      body.innerHTML = html ?? '';
      tip.append(body);
      if (num(width) > 0) tip.style.width = px(num(width));
      if (num(dismissDelay) > 0) {
        const shown = tip;
        setTimeout(() => { if (tip === shown) hide(); }, num(dismissDelay));
      }
      const r = el.getBoundingClientRect();
      tip.style.left = px(r.left);
      tip.style.top = px(r.bottom + 4);
      document.body.append(tip);
    };
    el.addEventListener('mouseenter', show);
    el.addEventListener('mouseleave', hide);
    return {
      target: el,
      show,
      hide,
      setHtml(h) { html = h; if (tip) tip.querySelector('.ov-tip-body').innerHTML = h ?? ''; },
      destroy() {
        hide();
        el.removeEventListener('mouseenter', show);
        el.removeEventListener('mouseleave', hide);
      },
    };
  }

  window.Ext = {
    getBody: () => Object.assign(wrapEl(document.body), { getViewSize: viewSize }),
    // Style sheets of the page by id, as screens add and take them away.
    util: {
      CSS: {
        createStyleSheet(cssText, id) {
          if (id) document.getElementById(id)?.remove();
          const style = document.createElement('style');
          if (id) style.id = id;
          style.textContent = String(cssText ?? '');
          document.head.append(style);
          return style.sheet;
        },
        removeStyleSheet(id) {
          document.getElementById(id)?.remove();
        },
      },
    },
    get(ref) {
      const dom = typeof ref === 'string' ? document.getElementById(ref.replace(/^#/, '')) : ref && (ref.dom || ref);
      return dom instanceof Element ? wrapEl(dom) : null;
    },
    create(name, config) {
      if (/^Ext\.(tip\.)?ToolTip$/.test(name)) return attachTip(config);
      console.warn(`ov: Ext.create('${name}') is not supported`);
      return null;
    },
  };

  window.ajaxRequest = (target, eventName, params = []) => {
    const id = typeof target === 'number' ? target : target && target.id;
    if (typeof id !== 'number') {
      console.warn('ov: ajaxRequest needs a control', target);
      return;
    }
    const args = Array.isArray(params)
      ? params.map(String)
      : Object.entries(params || {}).map(([k, v]) => `${k}=${v}`);
    queueEvent(id, 'ajax', { event: String(eventName), args, ...pointerOf(window.event) });
  };

  // A script that a click runs (a button inside a grid cell, say) tells the
  // server where the pointer was and which grid row the click fell in.
  // A click by keys (Enter on the button) has no pointer: the button's
  // bottom left corner stands for it.
  function pointerOf(ev) {
    if (!(ev instanceof MouseEvent)) return {};
    const box = ev.detail === 0 && ev.target instanceof Element ? ev.target.getBoundingClientRect() : null;
    const at = box ? { x: Math.round(box.left), y: Math.round(box.bottom) }
      : { x: Math.round(ev.clientX), y: Math.round(ev.clientY) };
    const tr = ev.target instanceof Element ? ev.target.closest('tr.ov-dbgrid-row') : null;
    const grid = tr && ctlOf(tr);
    if (grid && grid._body === tr.parentNode && tr.dataset.row != null) {
      at.grid = grid.id;
      at.row = Number(tr.dataset.row);
    }
    return { at };
  }

  window.ov = {
    get sessionId() { return sessionId; },
    get seq() { return lastSeq; },
    // A post is under way or queued; `ov:idle` follows once every answer is in.
    get posting() { return posting; },
    // A focus an answer asked for is still to be given (or declined).
    get focusPending() { return focusesAsked > 0; },
    controls,
    post: queueEvent,
    apply: receive,
    askFocus,
    dialogOpened,
    dialogClosed,
    layout: layoutAll,
    keepPlace,
    // Extension scripts (ov-*.js, loaded after this one and before the page
    // starts) add control classes with the same building blocks.
    defineControl(cls, renderer) { RENDERERS[cls] = renderer; },
    // A class's renderer, for an extension that draws another class alike.
    renderer: (cls) => RENDERERS[cls],
    kit: {
      make, num, classList, fontFamily, withDom, safely, later, alive, bootData, setHtml, runScript, runClientEvent,
      buildBox, buildField, recordChange, choose, fire, queueEvent, layoutAll, onTextInput, onTextChange, unfinished, giveTo,
      FIELD_LABEL, TEXT_PROPS, TEXT_ALIGN, PANEL, COMMON,
    },
  };

  // ---- heartbeat ----
  // While the page is open it says so now and then: the server ends a
  // session whose page has gone quiet at its time-out.

  let aliveSeconds = 0;

  function scheduleAlive() {
    if (!ended && aliveSeconds > 0) setTimeout(sendAlive, aliveSeconds * 1000);
  }

  async function sendAlive() {
    if (ended) return;
    try {
      const res = await fetch('/ov/alive', {
        method: 'POST',
        headers: { 'X-OV-Session': sessionId },
        credentials: 'same-origin',
      });
      if (res.status === 410) return; // the next event shows the end
      if (res.ok) {
        const next = Number((await res.json()).next);
        if (next > 0) aliveSeconds = next;
      }
    } catch (err) {
      // the network may come back: keep trying at the same pace
    }
    scheduleAlive();
  }

  // ---- start ----

  function boot() {
    rootEl = document.getElementById('ov-root');
    if (!rootEl) {
      rootEl = make('div');
      rootEl.id = 'ov-root';
      document.body.append(rootEl);
    }
    const data = bootData();
    sessionId = String(data.session || '');
    for (const key of ['error', 'retry', 'restored']) {
      if (data.recovery && typeof data.recovery[key] === 'string') recovery[key] = data.recovery[key];
    }
    addMaskAliases();
    keepRefusedKeysUnderNewMasks();
    listen();
    aliveSeconds = Number(data.alive) || 0;
    scheduleAlive();
    if (data.batch) receive(data.batch);
    postScreen(true);
  }

  if (document.readyState === 'complete') boot();
  else document.addEventListener('DOMContentLoaded', boot);
})();
