/*
 * ov-controls-more.js: renderers of the further controls (page control and
 * tab sheets, tree menu, popup menu and items, timer, date and time picker,
 * spin edit, string grid, status bar), added to ov-runtime.js through
 * ov.defineControl. PROTOCOL.md lists their properties and events.
 *
 * The server decides: a click records the value the user chose (the active
 * page, the selected node or cell) and posts the control's own event; what
 * the server makes of it comes back in the answer. Texts that are not HTML
 * go in as textContent.
 */
(() => {
  'use strict';

  const {
    make, withDom, alive, buildBox, buildField, recordChange, choose, fire, queueEvent, unfinished, giveTo, PANEL,
  } = ov.kit;

  // ---- page control ----

  function buildPageControl(ctl) {
    const el = make('div', 'ov-pagecontrol');
    ctl._bar = make('div', 'ov-tabbar');
    ctl._bar.setAttribute('role', 'tablist');
    ctl.bodyEl = make('div', 'ov-client ov-pages');
    el.append(ctl._bar, ctl.bodyEl);
    ctl._bar.addEventListener('click', (e) => onTabClick(ctl, e));
    ctl._bar.addEventListener('keydown', (e) => onTabBarKey(ctl, e));
    return el;
  }

  // The chosen tab is the page control's Tab stop; the arrow keys choose
  // its neighbours, as in a desktop's tab bar.
  const chosenTab = (ctl) => (ctl._bar.hidden ? null : ctl._bar.querySelector('.ov-tab-active:not([hidden])'));

  function onTabBarKey(ctl, e) {
    const step = { ArrowLeft: -1, ArrowRight: 1 }[e.key];
    if (!step || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    e.preventDefault();
    const open = (ctl.config.tabs || []).filter((t) => t.visible !== false && t.enabled !== false);
    const at = open.findIndex((t) => t.id === ctl.config.activePage);
    const next = open[at + step];
    if (next) choose(ctl, { activePage: next.id }, 'tabchange', { page: next.id });
  }

  function refreshTabs(ctl) {
    const { tabs = [], activePage } = ctl.config;
    const focusHeld = ctl._bar.contains(document.activeElement);
    ctl._bar.replaceChildren(...tabs.map((t) => {
      const tab = make('div', 'ov-tab');
      tab.dataset.page = String(t.id);
      tab.setAttribute('role', 'tab');
      tab.hidden = t.visible === false;
      const active = t.id === activePage;
      tab.classList.toggle('ov-tab-active', active);
      tab.classList.toggle('ov-tab-disabled', t.enabled === false);
      tab.setAttribute('aria-selected', String(active));
      tab.tabIndex = active ? 0 : -1;
      const caption = make('span', 'ov-tab-caption');
      caption.innerHTML = t.caption ?? '';
      tab.append(caption);
      if (t.closable) {
        const close = make('button', 'ov-tab-close');
        close.type = 'button';
        close.textContent = '\u00d7';
        close.title = 'Close';
        close.setAttribute('aria-label', 'Close');
        tab.append(close);
      }
      return tab;
    }));
    if (focusHeld) chosenTab(ctl)?.focus();
  }

  function onTabClick(ctl, e) {
    const tab = e.target.closest('.ov-tab');
    if (!tab || tab.parentNode !== ctl._bar) return;
    const id = Number(tab.dataset.page);
    const t = (ctl.config.tabs || []).find((x) => x.id === id);
    if (!t || t.enabled === false || t.visible === false) return;
    if (e.target.closest('.ov-tab-close')) {
      queueEvent(ctl.id, 'tabclose', { page: id });
      return;
    }
    if (id === ctl.config.activePage) return;
    // The server takes the value and answers with the page to show.
    choose(ctl, { activePage: id }, 'tabchange', { page: id });
  }

  ov.defineControl('PageControl', {
    build: buildPageControl,
    props: {
      tabs: refreshTabs,
      activePage: refreshTabs,
      tabBarVisible: (ctl, v) => { ctl._bar.hidden = v === false; },
    },
    focusTarget: chosenTab,
    // The chosen tab's close button comes after it.
    innerStops: (ctl) => [chosenTab(ctl)],
    ownClick: true,
  });
  ov.defineControl('TabSheet', PANEL);

  // ---- tree menu ----

  // The tree is one Tab stop, its current row: the one the keys or a press
  // last went to, else the selected one, else the first. The arrow keys go
  // from row to row, Right and Left open and close a group (Left on a child
  // goes to its parent), Home and End go to the first and last row, and
  // Enter and Space press the row, as a click does.
  function buildTree(ctl) {
    const el = make('div', 'ov-treemenu');
    el.setAttribute('role', 'tree');
    ctl._nodes = new Map();
    el.addEventListener('click', (e) => onNodeClick(ctl, e));
    el.addEventListener('keydown', (e) => onTreeKey(ctl, e));
    el.addEventListener('focusin', (e) => {
      const row = e.target.closest('.ov-tree-row');
      if (row) markCurrent(ctl, Number(row.dataset.node));
    });
    // The focus the tree itself gets (the server's, a press on its bare
    // part) goes on to its current row.
    el.addEventListener('focus', () => currentRow(ctl)?.focus({ preventScroll: true }));
    el.addEventListener('mouseleave', () => el.classList.remove('ov-tree-open'));
    return el;
  }

  // The first letter of a node's text, for a rail node without an icon.
  function firstLetter(html) {
    const probe = document.createElement('template');
    probe.innerHTML = html ?? '';
    const text = (probe.content.textContent || '').trim();
    return text ? [...text][0].toUpperCase() : '';
  }

  function refreshTree(ctl) {
    const focused = ctl.el.contains(document.activeElement);
    const nodes = ctl.config.nodes || [];
    const lists = new Map(); // node id -> the list of its children
    const root = make('ul', 'ov-tree-list');
    lists.set(0, root);
    ctl._nodes = new Map(nodes.map((n) => [n.id, n]));
    for (const n of nodes) {
      const li = make('li', 'ov-tree-node');
      li.hidden = n.visible === false;
      const row = make('div', 'ov-tree-row');
      row.dataset.node = String(n.id);
      row.setAttribute('role', 'treeitem');
      row.tabIndex = -1;
      row.classList.toggle('ov-tree-disabled', n.enabled === false);
      if (n.enabled === false) row.setAttribute('aria-disabled', 'true');
      const icon = make('span', 'ov-tree-icon');
      if (n.icon) icon.append(make('i', n.icon));
      else icon.append(Object.assign(make('span', 'ov-tree-letter'), { textContent: firstLetter(n.text) }));
      const text = make('span', 'ov-tree-text');
      text.innerHTML = n.text ?? '';
      row.append(icon, text);
      const kids = make('ul', 'ov-tree-list');
      kids.setAttribute('role', 'group');
      kids.hidden = !n.expanded;
      li.append(row, kids);
      lists.set(n.id, kids);
      (lists.get(n.parent) || root).append(li);
    }
    for (const [id, list] of lists) {
      if (!id || !list.children.length) continue;
      const row = list.previousSibling;
      row.classList.add('ov-tree-parent');
      row.setAttribute('aria-expanded', String(!list.hidden));
      row.append(make('span', 'ov-tree-expander'));
    }
    ctl.el.replaceChildren(root);
    markSelectedNode(ctl);
    // The focus stays on the row it was on (a group opened by keys).
    if (focused) giveTo(currentRow(ctl) || ctl.el);
  }

  function markSelectedNode(ctl) {
    for (const row of ctl.el.querySelectorAll('.ov-tree-row')) {
      const on = Number(row.dataset.node) === ctl.config.selected;
      row.classList.toggle('ov-tree-selected', on);
      row.setAttribute('aria-selected', String(on));
    }
    markCurrent(ctl, ctl._current);
  }

  const nodeUsable = (ctl, id) => {
    for (let n = ctl._nodes.get(id); n; n = ctl._nodes.get(n.parent))
      if (n.enabled === false || n.visible === false) return false;
    return ctl._nodes.has(id);
  };

  // The rows a person can go to: usable, in groups that are open.
  function openRows(ctl) {
    const shown = (row) => {
      for (let n = row.parentElement; n && n !== ctl.el; n = n.parentElement) if (n.hidden) return false;
      return true;
    };
    return [...ctl.el.querySelectorAll('.ov-tree-row')].filter((row) =>
      shown(row) && nodeUsable(ctl, Number(row.dataset.node)));
  }

  function currentRow(ctl) {
    const rows = openRows(ctl);
    const row = (id) => rows.find((r) => Number(r.dataset.node) === id);
    return row(ctl._current) || row(ctl.config.selected) || rows[0] || null;
  }

  // Makes the row of node `id` (when a person can go to it) the current one,
  // the tree's stop when it is one.
  function markCurrent(ctl, id) {
    ctl._current = id;
    const current = currentRow(ctl);
    const stop = ctl.config.tabStop === true;
    for (const row of ctl.el.querySelectorAll('.ov-tree-row')) row.tabIndex = stop && row === current ? 0 : -1;
  }

  // A press by keys says so: the screen it opens takes the focus.
  function pressNode(ctl, id, byKeys = false) {
    if (!nodeUsable(ctl, id)) return;
    choose(ctl, { selected: id }, 'nodeclick', byKeys ? { node: id, keys: true } : { node: id });
  }

  function onNodeClick(ctl, e) {
    const el = ctl.el;
    // A rail opens at the first touch where the pointer cannot hover.
    if (ctl.config.microMode && !el.matches(':hover') && !el.classList.contains('ov-tree-open')) {
      el.classList.add('ov-tree-open');
      return;
    }
    const row = e.target.closest('.ov-tree-row');
    if (!row || !el.contains(row)) return;
    pressNode(ctl, Number(row.dataset.node));
  }

  function onTreeKey(ctl, e) {
    const row = e.target.closest('.ov-tree-row');
    if (!row || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const rows = openRows(ctl);
    const at = rows.indexOf(row);
    const id = Number(row.dataset.node);
    const group = row.classList.contains('ov-tree-parent');
    const open = row.getAttribute('aria-expanded') === 'true';
    const rowOf = (node) => rows.find((r) => Number(r.dataset.node) === node);
    let to = null;
    switch (e.key) {
      case 'ArrowDown': to = rows[at + 1]; break;
      case 'ArrowUp': to = rows[at - 1]; break;
      case 'Home': to = rows[0]; break;
      case 'End': to = rows.at(-1); break;
      case 'ArrowRight':
        if (group && !open) pressNode(ctl, id, true);
        else if (group) to = rows.find((r) => ctl._nodes.get(Number(r.dataset.node))?.parent === id);
        break;
      case 'ArrowLeft':
        if (group && open) pressNode(ctl, id, true);
        else to = rowOf(ctl._nodes.get(id)?.parent);
        break;
      case 'Enter':
      case ' ':
        if (!e.repeat) pressNode(ctl, id, true);
        break;
      default:
        return;
    }
    e.preventDefault();
    if (to) {
      markCurrent(ctl, Number(to.dataset.node));
      to.focus();
    }
  }

  ov.defineControl('TreeMenu', {
    build: buildTree,
    props: {
      nodes: refreshTree,
      selected: markSelectedNode,
      microMode: (ctl, v) => {
        ctl.el.classList.toggle('ov-tree-micro', !!v);
        ctl.el.classList.remove('ov-tree-open');
      },
      // The tree's stop is its current row.
      tabStop: (ctl) => {
        ctl.el.tabIndex = -1;
        markCurrent(ctl, ctl._current);
      },
    },
    focusTarget: (ctl) => ctl.el.querySelector('.ov-tree-row[tabindex="0"]'),
    ownClick: true,
  });

  // ---- popup menu ----

  // By keys a menu works as a desktop's: Enter, Space or ArrowDown on the
  // button that opens it (aria-haspopup) opens it with its first item
  // focused; the arrows, Home and End move, ArrowRight opens a sub-menu and
  // ArrowLeft closes it, Enter and Space press; Escape closes it and gives
  // the focus back to the button, Tab closes it and goes on from there.
  const openMenus = new Set();
  const OPENER = '[aria-haspopup="menu"]';
  let openingByKeys = null; // the opener a key pressed, until its menu opens or the pointer is used
  let openingAtLast = false; // ArrowUp opened it: its last item takes the focus

  const submenuOf = (item) => item.querySelector(':scope > .ov-submenu');
  const hasSubmenu = (item) => !!submenuOf(item)?.querySelector(':scope > .ov-MenuItem:not(.ov-invisible)');
  // The items of one level a person can go to.
  const itemsIn = (list) => [...list.children].filter((el) => el.classList.contains('ov-MenuItem') &&
    !el.classList.contains('ov-menu-sep') && !el.classList.contains('ov-invisible') && !el.inert);

  function setExpanded(el, open) {
    if (el?.isConnected) el.setAttribute('aria-expanded', String(open));
  }

  function closeSubmenus(within) {
    for (const item of within.querySelectorAll('.ov-submenu-open')) {
      item.classList.remove('ov-submenu-open');
      setExpanded(item, false);
    }
  }

  // The opener as it is now: a grid draws its row buttons anew, under the
  // same id in every row.
  const rowOf = (el) => el.closest('tr')?.dataset.row;
  const openerOf = (ctl) => {
    const o = ctl._opener;
    if (!o || o.isConnected) return o || null;
    if (!o.id) return null;
    return [...document.querySelectorAll(`[id="${CSS.escape(o.id)}"]`)].find((el) => rowOf(el) === ctl._openerRow) || null;
  };

  function closeMenu(ctl, { refocus = false } = {}) {
    openMenus.delete(ctl);
    if (!ctl.el) return;
    const inside = ctl.el.contains(document.activeElement);
    ctl.el.classList.remove('ov-popup-open');
    closeSubmenus(ctl.el);
    const opener = openerOf(ctl);
    setExpanded(opener, false);
    if (opener && (refocus || inside)) giveTo(opener);
  }

  function focusItem(item) {
    if (!item) return;
    item.tabIndex = -1;
    giveTo(item);
  }

  function focusFirst(list) {
    const items = itemsIn(list);
    focusItem(openingAtLast ? items.at(-1) : items[0]);
    openingAtLast = false;
  }

  // Items with a sub-menu say so, closed.
  function markSubmenus(el) {
    for (const item of el.querySelectorAll('.ov-MenuItem')) {
      if (hasSubmenu(item)) {
        item.setAttribute('aria-haspopup', 'menu');
        item.setAttribute('aria-expanded', 'false');
      } else {
        item.removeAttribute('aria-haspopup');
        item.removeAttribute('aria-expanded');
      }
    }
  }

  // Sub-menus open on the right, or on the left where the window ends first.
  function sideOfSubmenus(el, x, w) {
    let widest = 0;
    for (const sub of el.querySelectorAll('.ov-submenu')) {
      sub.style.display = 'block';
      widest = Math.max(widest, sub.offsetWidth);
      sub.style.display = '';
    }
    el.classList.toggle('ov-submenus-left', x + w + widest > document.documentElement.clientWidth && x >= widest);
  }

  function openMenu(ctl) {
    const p = ctl.config.popup || {};
    let x = Number(p.x) || 0;
    let y = Number(p.y) || 0;
    const by = p.by ? ov.controls.get(p.by) : null;
    if (by) {
      const r = by.el.getBoundingClientRect();
      x = r.left;
      y = r.bottom;
    }
    const el = ctl.el;
    // Opened by keys: an opener's key, or a press by keys on what holds the focus.
    const focused = document.activeElement;
    const pressed = focused && focused !== document.body && !el.contains(focused) &&
      focused.matches(':focus-visible') && !focused.matches('input, textarea, select') ? focused : null;
    const byKeys = openingByKeys || pressed;
    ctl._opener = byKeys || (focused?.matches(OPENER) ? focused : by?.inputEl) || null;
    ctl._openerRow = ctl._opener && rowOf(ctl._opener);
    openingByKeys = null;
    closeSubmenus(el);
    markSubmenus(el);
    el.classList.add('ov-popup-open');
    // Kept inside the window.
    const w = el.offsetWidth;
    const h = el.offsetHeight;
    const view = document.documentElement;
    x = Math.max(0, Math.min(x, view.clientWidth - w));
    y = Math.max(0, Math.min(y, view.clientHeight - h));
    el.style.setProperty('--ov-x', `${Math.round(x)}px`);
    el.style.setProperty('--ov-y', `${Math.round(y)}px`);
    sideOfSubmenus(el, x, w);
    openMenus.add(ctl);
    setExpanded(openerOf(ctl), true);
    if (byKeys) focusFirst(el);
  }

  // Each Popup() on the server counts up `shown`; a new count opens the menu.
  function onPopup(ctl, v) {
    const shown = (v && v.shown) || 0;
    if (shown === ctl._shown) return;
    ctl._shown = shown;
    if (shown > 0) ov.kit.later(() => openMenu(ctl));
  }

  // The menu's buttons say that they open it.
  function markOpeners(ctl, ids) {
    ov.kit.later(() => {
      for (const id of ids || []) {
        const opener = ov.controls.get(id)?.inputEl;
        if (!opener) continue;
        opener.setAttribute('aria-haspopup', 'menu');
        opener.setAttribute('aria-expanded', String(openMenus.has(ctl) && openerOf(ctl) === opener));
      }
    });
  }

  function openSubmenu(item) {
    item.classList.add('ov-submenu-open');
    setExpanded(item, true);
    focusItem(itemsIn(submenuOf(item))[0]);
  }

  function pressItem(item) {
    if (hasSubmenu(item)) openSubmenu(item);
    else item.click();
  }

  function onMenuKey(ctl, e) {
    const item = e.target.closest('.ov-MenuItem');
    if (!item || !ctl.el.contains(item) || e.altKey || e.ctrlKey || e.metaKey) return;
    const list = item.parentElement;
    const items = itemsIn(list);
    const at = items.indexOf(item);
    const parentItem = list === ctl.el ? null : list.parentElement;
    switch (e.key) {
      case 'ArrowDown': focusItem(items[(at + 1) % items.length]); break;
      case 'ArrowUp': focusItem(items[(at - 1 + items.length) % items.length]); break;
      case 'Home': focusItem(items[0]); break;
      case 'End': focusItem(items.at(-1)); break;
      case 'ArrowRight':
        if (hasSubmenu(item)) openSubmenu(item);
        break;
      case 'ArrowLeft':
        if (!parentItem) break;
        parentItem.classList.remove('ov-submenu-open');
        setExpanded(parentItem, false);
        focusItem(parentItem);
        break;
      case 'Enter':
      case ' ':
        if (!e.repeat) pressItem(item);
        break;
      case 'Tab':
        // Closed, the focus back on its button: Tab goes on from there.
        closeMenu(ctl, { refocus: true });
        return;
      default:
        return;
    }
    e.preventDefault();
    e.stopPropagation();
  }

  function buildPopup(ctl) {
    const el = make('div', 'ov-popupmenu');
    el.setAttribute('role', 'menu');
    // A leaf item's click closes the menu; the click itself goes on to the item.
    el.addEventListener('click', (e) => {
      const item = e.target.closest('.ov-MenuItem');
      if (!item || item.classList.contains('ov-menu-sep')) return;
      if (hasSubmenu(item)) return;
      closeMenu(ctl);
    });
    el.addEventListener('keydown', (e) => onMenuKey(ctl, e));
    // The pointer on another item closes a sub-menu the keys opened.
    el.addEventListener('mouseover', (e) => {
      for (const open of el.querySelectorAll('.ov-submenu-open')) if (!open.contains(e.target)) {
        open.classList.remove('ov-submenu-open');
        setExpanded(open, false);
      }
    });
    return el;
  }

  function buildMenuItem(ctl) {
    const el = make('div', 'ov-menuitem');
    el.setAttribute('role', 'menuitem');
    const row = make('div', 'ov-menuitem-row');
    ctl._icon = make('i');
    ctl._caption = make('span', 'ov-menuitem-caption');
    row.append(ctl._icon, ctl._caption);
    ctl.bodyEl = make('div', 'ov-submenu');
    ctl.bodyEl.setAttribute('role', 'menu');
    el.append(row, ctl.bodyEl);
    return el;
  }

  function refreshMenuItem(ctl) {
    const { caption, iconCls, checked } = ctl.config;
    const sep = caption === '-';
    ctl.el.classList.toggle('ov-menu-sep', sep);
    ctl.el.setAttribute('role', sep ? 'separator' : 'menuitem');
    ctl._caption.textContent = sep ? '' : caption ?? '';
    ctl._icon.className = iconCls || (checked ? 'ov-menu-check' : '');
  }

  window.addEventListener('pointerdown', () => { openingByKeys = null; }, true);
  // The focus gone from the menu and its button to another stop (Tab from the button) closes it.
  window.addEventListener('focusout', (e) => {
    const to = e.relatedTarget;
    if (!to) return;
    const holds = (m, el) => m.el.contains(el) || el === openerOf(m);
    for (const m of [...openMenus]) if (holds(m, e.target) && !holds(m, to)) closeMenu(m);
  });
  window.addEventListener('mousedown', (e) => {
    for (const m of [...openMenus]) if (!alive(m) || !m.el.contains(e.target)) closeMenu(m);
  }, true);
  window.addEventListener('keydown', (e) => {
    // Escape closes open menus first (and nothing else with the same key press).
    if (e.key === 'Escape' && openMenus.size) {
      [...openMenus].forEach((m) => closeMenu(m));
      e.stopPropagation();
      return;
    }
    // A button that opens a menu opens it by ArrowDown (ArrowUp: at its last item) too.
    const opener = e.target.closest?.(OPENER);
    if (!opener || opener.closest('.ov-PopupMenu')) return;
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.repeat) return;
    const arrow = e.key === 'ArrowDown' || e.key === 'ArrowUp';
    if (!arrow && e.key !== 'Enter' && e.key !== ' ') return;
    openingByKeys = opener;
    openingAtLast = e.key === 'ArrowUp';
    const open = [...openMenus].find((m) => openerOf(m) === opener);
    if (open) {
      e.preventDefault();
      focusFirst(open.el);
      openingByKeys = null;
    } else if (arrow) {
      e.preventDefault();
      opener.click();
    }
  }, true);

  ov.defineControl('PopupMenu', { build: buildPopup, props: { popup: onPopup, openers: markOpeners }, ownClick: true });
  ov.defineControl('MenuItem', {
    build: buildMenuItem,
    props: { caption: refreshMenuItem, iconCls: refreshMenuItem, checked: refreshMenuItem },
  });

  // ---- timer ----

  // A timer posts only while its parent is drawn; a one-shot waits for the
  // server's answer to run again.
  function rearm(ctl) {
    clearTimeout(ctl._timer);
    ctl._timer = 0;
    const c = ctl.config;
    if (!c.armed || c.enabled === false) return;
    const wait = Math.max(10, Number(c.interval) || 0);
    const tick = () => {
      ctl._timer = 0;
      if (!alive(ctl)) return;
      const parent = ctl._parent;
      if (parent && !parent.el.getClientRects().length) {
        ctl._timer = setTimeout(tick, wait);
        return;
      }
      queueEvent(ctl.id, 'timer');
      if (!ctl.config.runOnce) ctl._timer = setTimeout(tick, wait);
    };
    ctl._timer = setTimeout(tick, wait);
  }

  ov.defineControl('Timer', {
    build: () => make('div', 'ov-timer'),
    props: { armed: rearm, enabled: rearm, interval: rearm, runOnce: rearm, restarts: rearm },
  });

  // ---- dates: the same formats as the server ----

  // Fields and literals of a format; see Pickers.h on the server.
  function tokenize(format) {
    const tokens = [];
    const lowerM = [];
    const FIELD = { y: 'y', M: 'M', d: 'd', H: 'H', h: 'H', n: 'm', m: 'm', s: 's' };
    for (let i = 0; i < format.length;) {
      const c = format[i];
      let run = 1;
      while (format[i + run] === c) run++;
      const field = FIELD[c];
      if (!field) {
        for (let k = 0; k < run; k++) tokens.push({ literal: c });
      } else {
        const t = { field: field === 'y' ? (run >= 3 ? 'yyyy' : 'yy') : field, pad: run >= 2 };
        if (c === 'm') lowerM.push(tokens.length);
        tokens.push(t);
      }
      i += run;
    }
    for (const at of lowerM) {
      const before = tokens.slice(0, at).reverse().find((t) => t.field);
      const after = tokens.slice(at + 1).find((t) => t.field);
      if ((!before || before.field !== 'H') && (!after || after.field !== 's')) tokens[at].field = 'M';
    }
    return tokens;
  }

  const KEYS = { yyyy: 'year', yy: 'year', M: 'month', d: 'day', H: 'hour', m: 'minute', s: 'second' };
  const pad = (n, width) => String(n).padStart(width, '0');

  function formatParts(p, format) {
    return tokenize(format).map((t) => {
      if (!t.field) return t.literal;
      if (t.field === 'yyyy') return pad(p.year, 4);
      if (t.field === 'yy') return pad(p.year % 100, 2);
      return pad(p[KEYS[t.field]], t.pad ? 2 : 1);
    }).join('');
  }

  const leap = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
  const monthDays = (y, m) => [31, leap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
  const validParts = (p) => p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
    p.day <= monthDays(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59;

  // Parts of a text in a format, or null when it does not fit or is no date.
  function parseParts(text, format) {
    const s = String(text).trim();
    const p = { year: 1899, month: 12, day: 30, hour: 0, minute: 0, second: 0 };
    let pos = 0;
    for (const t of tokenize(format)) {
      if (!t.field) {
        if (s[pos] !== t.literal) return null;
        pos++;
        continue;
      }
      const least = t.field === 'yyyy' ? 4 : t.field === 'yy' ? 2 : 1;
      const most = t.field === 'yyyy' ? 4 : 2;
      const digits = /^\d+/.exec(s.slice(pos, pos + most));
      if (!digits || digits[0].length < least) return null;
      pos += digits[0].length;
      const n = Number(digits[0]);
      p[KEYS[t.field]] = t.field === 'yy' ? (n < 50 ? 2000 + n : 1900 + n) : n;
    }
    return pos === s.length && validParts(p) ? p : null;
  }

  // The native pickers speak ISO: "2024-03-15", "13:45", "2024-03-15T13:45".
  const NATIVE = { tUniDate: 'date', tUniTime: 'time', tUniDateTime: 'datetime-local' };

  function toIso(p, kind) {
    const date = `${pad(p.year, 4)}-${pad(p.month, 2)}-${pad(p.day, 2)}`;
    const time = `${pad(p.hour, 2)}:${pad(p.minute, 2)}`;
    return kind === 'tUniTime' ? time : kind === 'tUniDateTime' ? `${date}T${time}` : date;
  }

  function fromIso(value) {
    const m = /^(?:(\d{4})-(\d{2})-(\d{2}))?T?(?:(\d{2}):(\d{2})(?::(\d{2}))?)?/.exec(value || '');
    if (!m || !value) return null;
    const n = (i, dflt) => (m[i] === undefined ? dflt : Number(m[i]));
    return { year: n(1, 1899), month: n(2, 12), day: n(3, 30), hour: n(4, 0), minute: n(5, 0), second: n(6, 0) };
  }

  // ---- date and time picker ----

  // The input mask of a format whose fields are all written in full: a digit
  // for each place, the literals as they are ("dd/MM/yyyy" is 99/99/9999,
  // whatever the order of day and month). Null for one the mask cannot hold.
  function maskOf(format) {
    const tokens = tokenize(format);
    if (!tokens.some((t) => t.field) || tokens.some((t) => t.field && !t.pad && t.field !== 'yyyy' && t.field !== 'yy')) return null;
    return tokens.map((t) => (t.field ? '9'.repeat(t.field === 'yyyy' ? 4 : 2) : `\\${t.literal}`)).join('');
  }

  // Typed digits fill the format's mask, as a masked date edit does, and the
  // server hears the text once it is a whole date (or empty), or when the
  // field is left: a date half typed is no date it could take.
  function refreshPickerMask(ctl) {
    const $ = window.jQuery;
    if (!$ || !$.fn.inputmask) return;
    const mask = maskOf(ctl.config.format || '');
    if (mask === ctl._mask) return;
    ctl._mask = mask;
    if (mask) $(ctl.inputEl).inputmask(mask);
    else if (ctl.inputEl.inputmask) $(ctl.inputEl).inputmask('remove');
  }

  function markPickerText(ctl, leaving) {
    const input = ctl.inputEl;
    const value = input.value;
    const wrong = !!value && (leaving || !unfinished(input)) && !parseParts(value, ctl.config.format || '');
    input.classList.toggle('ov-invalid', wrong);
  }

  function pickerTyped(ctl) {
    if (ctl._startingOver) return;
    ctl._leftWith = null;
    markPickerText(ctl, false);
    if (!unfinished(ctl.inputEl)) recordChange(ctl, { dateTime: ctl.inputEl.value });
  }

  // Digits typed or put over a whole date start a new one: the mask, full,
  // would take no more, and a person typing there means another date (the
  // mask itself makes nonsense of a date with its slashes put over a
  // selected one).
  function startOver(ctl, text) {
    const input = ctl.inputEl;
    const mask = input.inputmask;
    if (!mask || input.readOnly || !/\d/.test(text || '')) return;
    const collapsed = input.selectionStart === input.selectionEnd;
    const whole = input.selectionStart === 0 && input.selectionEnd === input.value.length;
    if (!(collapsed || whole) || !mask.isComplete()) return;
    ctl._startingOver = true;
    try {
      mask.setValue('');
    } finally {
      ctl._startingOver = false;
    }
    input.setSelectionRange(0, 0);
  }

  function buildPicker(ctl) {
    const el = buildField(ctl, make('input'));
    ctl.inputEl.type = 'text';
    ctl.inputEl.autocomplete = 'off';
    // Before the mask's own keys (added later), and heard through jQuery,
    // which is how the mask tells of the text it writes.
    ctl.inputEl.addEventListener('keydown', (e) => {
      if (e.key.length === 1 && !(e.ctrlKey || e.metaKey || e.altKey)) startOver(ctl, e.key);
    });
    ctl.inputEl.addEventListener('beforeinput', (e) => {
      if (/^insert/.test(e.inputType)) startOver(ctl, e.data ?? e.dataTransfer?.getData('text/plain'));
    });
    if (window.jQuery) {
      window.jQuery(ctl.inputEl).on('input change', (e) => {
        if (e.originalEvent) return;
        if (e.type === 'input') pickerTyped(ctl);
        else pickerLeft(ctl, e);
      });
    }
    const button = make('button', 'ov-dtp-button');
    button.type = 'button';
    button.tabIndex = -1;
    button.title = 'Choose';
    button.setAttribute('aria-label', 'Choose');
    ctl._native = withDom(make('input', 'ov-dtp-native'));
    ctl._native.tabIndex = -1;
    ctl._native.setAttribute('aria-hidden', 'true');
    button.addEventListener('click', () => {
      if (ctl.config.readOnly || ctl.config.enabled === false) return;
      const p = parseParts(ctl.inputEl.value, ctl.config.format || '');
      ctl._native.value = p ? toIso(p, ctl.config.kind) : '';
      ov.kit.safely('date picker', () => ctl._native.showPicker());
    });
    el.append(button, ctl._native);
    return el;
  }

  function showPickerText(ctl, v) {
    const text = v ?? '';
    if (ctl.inputEl.value !== text) ctl.inputEl.value = text;
    ctl.inputEl.classList.remove('ov-invalid');
  }

  function onPickerInput(ctl, e) {
    if (e.target === ctl.inputEl) pickerTyped(ctl);
  }

  function onPickerChange(ctl, e) {
    if (e.target === ctl._native) {
      const p = fromIso(ctl._native.value);
      if (!p) return;
      ctl.inputEl.value = formatParts(p, ctl.config.format || '');
      ctl.inputEl.classList.remove('ov-invalid');
    } else if (e.target === ctl.inputEl) {
      pickerLeft(ctl, e);
      return;
    } else {
      return;
    }
    recordChange(ctl, { dateTime: ctl.inputEl.value });
    fire(ctl, 'change', e);
  }

  // The field was left with its text changed. The mask tells it through
  // jQuery, the browser too when the text was typed without the mask's help:
  // the server hears it once.
  function pickerLeft(ctl, e) {
    const value = ctl.inputEl.value;
    if (ctl._leftWith === value) return;
    ctl._leftWith = value;
    markPickerText(ctl, true);
    recordChange(ctl, { dateTime: value });
    fire(ctl, 'change', e);
  }

  ov.defineControl('DateTimePicker', {
    build: buildPicker,
    props: {
      dateTime: showPickerText,
      kind: (ctl, v) => { ctl._native.type = NATIVE[v] || 'date'; },
      format: (ctl, v) => {
        ctl.inputEl.placeholder = v || '';
        refreshPickerMask(ctl);
      },
      readOnly: (ctl, v) => { ctl.inputEl.readOnly = !!v; },
    },
    onInput: onPickerInput,
    onChange: onPickerChange,
  });

  // ---- spin edit ----

  function clampSpin(ctl, n) {
    const { minValue = 0, maxValue = 0 } = ctl.config;
    return minValue < maxValue ? Math.min(maxValue, Math.max(minValue, n)) : n;
  }

  function refreshSpinLimits(ctl) {
    const { minValue = 0, maxValue = 0, increment = 1 } = ctl.config;
    const input = ctl.inputEl;
    if (minValue < maxValue) {
      input.min = String(minValue);
      input.max = String(maxValue);
    } else {
      input.removeAttribute('min');
      input.removeAttribute('max');
    }
    input.step = String(increment || 1);
  }

  const typedNumber = (input) => {
    const n = Math.trunc(Number(input.value));
    return input.value.trim() !== '' && Number.isFinite(n) ? n : null;
  };

  ov.defineControl('SpinEdit', {
    build: (ctl) => {
      const el = buildField(ctl, make('input'));
      ctl.inputEl.type = 'number';
      return el;
    },
    props: {
      value: (ctl, v) => { if (typedNumber(ctl.inputEl) !== v) ctl.inputEl.value = String(v ?? 0); },
      minValue: refreshSpinLimits,
      maxValue: refreshSpinLimits,
      increment: refreshSpinLimits,
      readOnly: (ctl, v) => { ctl.inputEl.readOnly = !!v; },
    },
    // While typing the number is taken as it is; on change it is clamped here
    // as the server will clamp it.
    onInput: (ctl) => {
      const n = typedNumber(ctl.inputEl);
      if (n !== null) recordChange(ctl, { value: n });
    },
    onChange: (ctl, e) => {
      const typed = typedNumber(ctl.inputEl);
      const n = clampSpin(ctl, typed ?? ctl.config.value ?? 0);
      ctl.inputEl.value = String(n);
      recordChange(ctl, { value: n });
      fire(ctl, 'change', e);
    },
  });

  // ---- string grid ----

  function buildGrid(ctl) {
    const el = make('div', 'ov-stringgrid');
    ctl._table = make('table', 'ov-grid-table');
    el.append(ctl._table);
    el.addEventListener('click', (e) => {
      const cell = e.target.closest('td');
      if (!cell || !ctl._table.contains(cell)) return;
      const col = Number(cell.dataset.col);
      const row = Number(cell.dataset.row);
      choose(ctl, { row, col }, 'cellselect', { col, row });
    });
    return el;
  }

  function refreshGrid(ctl) {
    const { cells = [], colWidths = [], fixedRows = 0, fixedCols = 0 } = ctl.config;
    const colgroup = make('colgroup');
    for (const w of colWidths) colgroup.append(Object.assign(make('col'), { style: `width:${Number(w) || 0}px` }));
    const head = make('thead');
    const body = make('tbody');
    cells.forEach((line, r) => {
      const tr = make('tr');
      tr.dataset.row = String(r);
      line.forEach((text, c) => {
        const fixed = r < fixedRows || c < fixedCols;
        const cell = make(fixed ? 'th' : 'td');
        cell.textContent = text ?? '';
        cell.dataset.col = String(c);
        cell.dataset.row = String(r);
        tr.append(cell);
      });
      (r < fixedRows ? head : body).append(tr);
    });
    ctl._table.replaceChildren(colgroup, head, body);
    markGridSelection(ctl);
  }

  function markGridSelection(ctl) {
    const { row, col, rowSelect } = ctl.config;
    for (const old of ctl._table.querySelectorAll('.ov-grid-selected')) old.classList.remove('ov-grid-selected');
    const tr = ctl._table.querySelector(`tr[data-row="${Number(row)}"]`);
    if (!tr) return;
    if (rowSelect) tr.classList.add('ov-grid-selected');
    else {
      const td = tr.querySelector(`td[data-col="${Number(col)}"]`);
      if (td) td.classList.add('ov-grid-selected');
    }
  }

  ov.defineControl('StringGrid', {
    build: buildGrid,
    props: {
      cells: refreshGrid, colWidths: refreshGrid, fixedRows: refreshGrid, fixedCols: refreshGrid,
      row: markGridSelection, col: markGridSelection, rowSelect: markGridSelection,
    },
    ownClick: true,
  });

  // ---- status bar ----

  function refreshStatus(ctl) {
    const { panels = [], simpleText } = ctl.config;
    const parts = panels.length ? panels : [{ text: simpleText }];
    ctl.el.replaceChildren(...parts.map((p, i) => {
      const span = make('span', 'ov-status-panel');
      span.textContent = p.text ?? '';
      if (panels.length && i < panels.length - 1) span.style.width = `${Number(p.width) || 0}px`;
      else span.classList.add('ov-status-last');
      return span;
    }));
  }

  ov.defineControl('StatusBar', {
    build: () => make('div', 'ov-statusbar'),
    props: { panels: refreshStatus, simpleText: refreshStatus },
  });
})();
