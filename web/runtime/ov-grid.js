/*
 * ov-grid.js: renderers of the data grid (DBGrid), the data navigator
 * (DBNavigator) and the data-aware controls, added to ov-runtime.js through
 * ov.defineControl. PROTOCOL.md lists their properties and events.
 *
 * The data-aware controls look and behave like their plain twins (DBEdit is
 * drawn as an Edit, ...); the server decides what their values mean. The
 * grid shows the page of rows the server sends: cell texts go in as text,
 * except in columns the server declares HTML. A click on a row records it as
 * the grid's value `row` and posts the grid's own event; paging, sorting and
 * loading are events the server answers with new rows.
 *
 * A grid that is not paged (pageSize 0) is one scrolling list of every row,
 * but the server sends only a window of them (`rowStart` is the first one's
 * row): padding around the table stands for the rest, so the scroll bar
 * spans the whole list, and scrolling near the window's edge asks for the
 * rows around the view.
 */
(() => {
  'use strict';

  const { make, num, classList, fontFamily, alive, later, runClientEvent, recordChange, queueEvent, fire, TEXT_ALIGN, COMMON } = ov.kit;

  // ---- data-aware controls: the plain renderers under their own names ----

  for (const [cls, base] of [['DBEdit', 'Edit'], ['DBMemo', 'Memo'], ['DBText', 'Label'],
    ['DBCheckBox', 'CheckBox'], ['DBDateTimePicker', 'DateTimePicker']]) {
    const renderer = ov.renderer(base);
    if (renderer) ov.defineControl(cls, renderer);
  }

  // A select cannot be read-only: it is disabled while the server says so.
  function lockChoice(ctl) {
    COMMON.enabled(ctl, ctl.config.enabled);
    const locked = !!ctl.config.readOnly;
    if (locked) ctl.inputEl.disabled = true;
    ctl.el.classList.toggle('ov-readonly', locked);
  }

  // The combo box may make its input again (another style): lock it after.
  const combo = ov.renderer('ComboBox');
  if (combo) {
    const after = new Map();
    const props = {};
    for (const [key, setter] of Object.entries(combo.props || {})) {
      if (!after.has(setter)) after.set(setter, (ctl, v) => { setter(ctl, v); lockChoice(ctl); });
      props[key] = after.get(setter);
    }
    const lockable = { ...combo, props: { ...props, readOnly: lockChoice, enabled: lockChoice } };
    ov.defineControl('DBComboBox', lockable);
    ov.defineControl('DBLookupComboBox', lockable);
  }

  // ---- data grid ----

  const masked = new Set();

  function showMask(ctl) {
    if (!ctl.config.loadMask) return;
    ctl._maskText.textContent = ctl.config.loadMaskMessage ?? '';
    ctl._mask.hidden = false;
    masked.add(ctl);
  }

  // Whatever the answer was, the grid shows it once every post is answered.
  document.addEventListener('ov:idle', () => {
    for (const ctl of masked) if (ctl._mask) ctl._mask.hidden = true;
    masked.clear();
  });

  function loadPage(ctl, n) {
    const page = Math.trunc(Number(n));
    if (!Number.isFinite(page) || page < 1) return;
    showMask(ctl);
    queueEvent(ctl.id, 'page', { page });
  }

  // <grid>.store, as the server's scripts use it.
  function makeStore(ctl) {
    return {
      loadPage: (n) => loadPage(ctl, n),
      reload: () => loadPage(ctl, ctl.config.page || 1),
      get currentPage() { return ctl.config.page || 1; },
      get pageSize() { return ctl.config.pageSize || 0; },
      get totalCount() { return ctl.config.total || 0; },
    };
  }

  function barButton(text, label, go) {
    const b = make('button', 'ov-dbgrid-page-button');
    b.type = 'button';
    b.textContent = text;
    b.title = label;
    b.setAttribute('aria-label', label);
    b.dataset.go = go;
    return b;
  }

  function buildPagingBar(ctl) {
    const bar = make('div', 'ov-dbgrid-pagingbar');
    const input = make('input', 'ov-dbgrid-page-input');
    input.type = 'text';
    input.inputMode = 'numeric';
    input.setAttribute('aria-label', 'Page');
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      e.stopPropagation();
      loadPage(ctl, input.value);
    });
    const word = Object.assign(make('span'), { textContent: 'Page' });
    const of = make('span', 'ov-dbgrid-page-count');
    const info = make('span', 'ov-dbgrid-page-info');
    bar.append(barButton('\u00AB', 'First page', 'first'), barButton('\u25C0', 'Previous page', 'prior'),
      word, input, of,
      barButton('\u25B6', 'Next page', 'next'), barButton('\u00BB', 'Last page', 'last'),
      barButton('\u21BB', 'Refresh', 'refresh'), info);
    bar.addEventListener('click', (e) => {
      const b = e.target.closest('button');
      if (!b || b.disabled) return;
      const { page = 1, pageCount = 1 } = ctl.config;
      const target = { first: 1, prior: page - 1, next: page + 1, last: pageCount, refresh: page }[b.dataset.go];
      if (target) loadPage(ctl, target);
    });
    Object.assign(ctl, { _pageWord: word, _pageInput: input, _pageCount: of, _pageInfo: info });
    return bar;
  }

  function refreshBar(ctl) {
    const c = ctl.config;
    const page = num(c.page, 1);
    const pages = num(c.pageCount, 1);
    const size = num(c.pageSize);
    // A client script may hide the bar: "pagingBar.beforeInit" gets {hidden}.
    const config = { hidden: !c.pagingBar };
    runClientEvent(ctl, 'pagingBar.beforeInit', config);
    ctl._bar.hidden = !!config.hidden;
    ctl._pageInput.value = String(page);
    ctl._pageWord.textContent = c.pageWord ?? 'Page';
    ctl._pageCount.textContent = `${c.ofWord ?? 'of'} ${pages}`;
    const total = num(c.total);
    const first = total ? (page - 1) * size + 1 : 0;
    const last = size ? Math.min(total, page * size) : total;
    ctl._pageInfo.textContent = total ? `${first} - ${last} ${c.ofWord ?? 'of'} ${total}` : c.noRowsWord ?? 'No records';
    for (const b of ctl._bar.querySelectorAll('button')) {
      const go = b.dataset.go;
      b.disabled = (go === 'first' || go === 'prior') ? page <= 1 : (go === 'next' || go === 'last') ? page >= pages : false;
    }
  }

  function buildGrid(ctl) {
    const el = make('div', 'ov-dbgrid');
    const scroll = make('div', 'ov-dbgrid-scroll');
    const table = make('table', 'ov-dbgrid-table');
    ctl._cols = make('colgroup');
    ctl._head = make('thead');
    ctl._body = make('tbody');
    ctl._foot = make('tfoot');
    table.append(ctl._cols, ctl._head, ctl._body, ctl._foot);
    ctl._window = make('div', 'ov-dbgrid-window');
    ctl._window.append(table);
    scroll.append(ctl._window);
    ctl._mask = make('div', 'ov-dbgrid-mask');
    ctl._maskText = make('span', 'ov-dbgrid-mask-text');
    ctl._mask.append(ctl._maskText);
    ctl._mask.hidden = true;
    ctl._bar = buildPagingBar(ctl);
    ctl._title = make('div', 'ov-dbgrid-title');
    ctl._title.hidden = true;
    el.append(ctl._title, scroll, ctl._bar, ctl._mask);
    Object.assign(ctl, { _scroll: scroll, _table: table, store: makeStore(ctl) });
    scroll.addEventListener('scroll', () => watchWindow(ctl), { passive: true });
    ctl._body.addEventListener('click', (e) => onCellClick(ctl, e));
    ctl._head.addEventListener('click', (e) => onTitleClick(ctl, e));
    el.addEventListener('keydown', (e) => onGridKey(ctl, e));
    if (window.ResizeObserver) {
      const watch = new ResizeObserver(() => {
        if (!alive(ctl)) return watch.disconnect();
        fitColumns(ctl);
        watchWindow(ctl);
      });
      watch.observe(el);
    }
    return el;
  }

  const columnsOf = (ctl) => ctl.config.columns || [];
  const sameField = (a, b) => String(a || '').toLowerCase() === String(b || '').toLowerCase();

  function refreshColumns(ctl) {
    const { sortField, sortDesc, titles } = ctl.config;
    const cols = columnsOf(ctl);
    ctl._cols.replaceChildren(...cols.map(() => make('col')));
    const tr = make('tr');
    for (const col of cols) {
      const th = make('th');
      th.dataset.col = String(col.index);
      th.textContent = col.title ?? '';
      th.style.textAlign = TEXT_ALIGN[col.titleAlign] || '';
      th.classList.toggle('ov-dbgrid-locked', !!col.locked);
      th.classList.toggle('ov-dbgrid-sortable', !!col.sortable);
      if (sortField && sameField(sortField, col.field)) th.classList.add(sortDesc ? 'ov-sort-desc' : 'ov-sort-asc');
      tr.append(th);
    }
    ctl._head.replaceChildren(tr);
    ctl._head.hidden = titles === false;
    rowsToDraw(ctl);
    refreshSummary(ctl);
  }

  function makeCell(col, cell) {
    const td = make('td');
    td.dataset.col = String(col.index);
    const attrs = cell !== null && typeof cell === 'object' ? cell : null;
    const v = attrs ? attrs.v : cell;
    td.style.textAlign = TEXT_ALIGN[col.align] || '';
    if (col.check) {
      const box = make('input');
      box.type = 'checkbox';
      box.disabled = true;
      box.tabIndex = -1;
      box.checked = v === true;
      td.append(box);
      const shown = col.check[v === true ? 0 : 1];
      if (shown) {
        const span = make('span', 'ov-dbgrid-check-text');
        span.innerHTML = shown; // the application's own texts, declared HTML
        td.append(span);
      }
    } else if (col.html) {
      td.innerHTML = v ?? '';
    } else {
      td.textContent = v ?? '';
    }
    td.classList.toggle('ov-dbgrid-memo', !!col.memo);
    td.classList.toggle('ov-dbgrid-locked', !!col.locked);
    if (attrs) {
      const s = td.style;
      if (attrs.cls) td.classList.add(...classList(attrs.cls));
      if (attrs.color) s.color = attrs.color;
      if (attrs.bg) s.backgroundColor = attrs.bg;
      if (attrs.bold) s.fontWeight = 'bold';
      if (attrs.italic) s.fontStyle = 'italic';
      if (attrs.underline) s.textDecoration = 'underline';
      if (attrs.font) s.fontFamily = fontFamily(attrs.font);
      if (attrs.size) s.fontSize = `${attrs.size}pt`;
    }
    return td;
  }

  const windowed = (ctl) => num(ctl.config.pageSize) === 0;
  const rowsOf = (ctl) => (Array.isArray(ctl.config.rows) ? ctl.config.rows : []);
  const ROW_HEIGHT = 24; // until a drawn row tells

  // The rows not drawn, above and below the table, as tall as they would be.
  function sizeSpacers(ctl) {
    const on = windowed(ctl);
    const h = ctl._rowH || ROW_HEIGHT;
    const start = on ? num(ctl.config.rowStart) : 0;
    const below = on ? Math.max(0, num(ctl.config.total) - start - rowsOf(ctl).length) : 0;
    ctl._window.style.paddingTop = start ? `${start * h}px` : '';
    ctl._window.style.paddingBottom = below ? `${below * h}px` : '';
  }

  // Props that change the rows mark them; they are drawn once every prop of
  // the update is in and the answer's controls are placed (afterProps, then
  // the answer's deferred work), so that an answer that brings a screen with
  // its grid's columns, rows and page size lays the page out once.
  function rowsToDraw(ctl) {
    ctl._rowsStale = true;
  }

  function drawStaleRows(ctl) {
    if (!ctl._rowsStale && !ctl._fitStale) return;
    later(() => {
      const [rows, fit] = [ctl._rowsStale, ctl._fitStale];
      ctl._rowsStale = ctl._fitStale = false;
      if (!alive(ctl)) return;
      if (rows) refreshRows(ctl);
      else if (fit) fitColumns(ctl);
    });
  }

  function refreshRows(ctl) {
    const cols = columnsOf(ctl);
    const start = num(ctl.config.rowStart);
    const trs = rowsOf(ctl).map((row, r) => {
      const tr = make('tr', 'ov-dbgrid-row');
      tr.dataset.row = String(start + r);
      cols.forEach((col, i) => tr.append(makeCell(col, Array.isArray(row) ? row[i] : '')));
      return tr;
    });
    ctl._body.replaceChildren(...trs);
    ctl._asked = null; // the answer to the last ask is in
    ctl._sel = num(ctl.config.selected, -1);
    markSelected(ctl);
    // Every size is read before anything is written: one layout, not three
    // (a row's height does not follow the column widths: cells do not wrap).
    // A hidden grid has no sizes: reading them would only lay the page out.
    // The columns are fitted to the view's expected width first, so that the
    // one layout is of the table as it stays; fitted again only when the
    // view turns out another width.
    const hidden = ctl.config.visible === false;
    const expected = hidden ? null : expectedViewWidth(ctl);
    if (expected != null) fitColumns(ctl, expected);
    const sizes = hidden ? NO_SIZES : readSizes(ctl);
    if (!hidden) learnFrameWidth(ctl, sizes.width);
    if (sizes.width !== expected) fitColumns(ctl, sizes.width);
    if (sizes.rowHeight > 0) ctl._rowH = sizes.rowHeight;
    sizeSpacers(ctl);
    watchWindow(ctl, sizes);
  }

  const NO_SIZES = { rowHeight: 0, width: 0, height: 0, top: 0, head: 0 };

  // What a grid's frame (borders, scroll bar) takes of the width it is
  // placed at, as last measured: every grid has the same frame, so the view
  // of a grid just placed is that much narrower, known before any layout.
  let frameWidth = null;
  const placedWidth = (ctl) => parseFloat(ctl.el.style.width);

  function expectedViewWidth(ctl) {
    const placed = placedWidth(ctl);
    return frameWidth != null && Number.isFinite(placed) && placed > frameWidth ? placed - frameWidth : null;
  }

  function learnFrameWidth(ctl, viewWidth) {
    const placed = placedWidth(ctl);
    if (viewWidth > 0 && Number.isFinite(placed)) frameWidth = placed - viewWidth;
  }
  const drawnRowHeight = (ctl) => (ctl._body.rows[0] ? ctl._body.rows[0].offsetHeight : 0);

  function readSizes(ctl) {
    const s = ctl._scroll;
    return {
      rowHeight: drawnRowHeight(ctl), width: s.clientWidth, height: s.clientHeight, top: s.scrollTop,
      head: ctl._head.hidden ? 0 : ctl._head.offsetHeight,
    };
  }

  // A drawn row's height, once the grid is on the page; the spacers follow it.
  function measureRow(ctl) {
    const h = drawnRowHeight(ctl);
    if (h > 0 && h !== ctl._rowH) {
      ctl._rowH = h;
      sizeSpacers(ctl);
    }
  }

  // The rows the view shows (from, to), by the drawn rows' height.
  function viewRows(ctl, { top, head, height }) {
    const h = ctl._rowH || ROW_HEIGHT;
    const from = Math.floor(Math.max(0, top - head) / h);
    return [from, from + Math.ceil(height / h)];
  }

  // Asks for the rows around the view when it comes near the window's edge:
  // a view's height of rows above it and two below. `sizes` are the view's,
  // read by the caller with the drawn row's height; else they are read here.
  function watchWindow(ctl, sizes) {
    if (!windowed(ctl)) return;
    if (!sizes) {
      measureRow(ctl);
      sizes = readSizes(ctl);
    }
    if (!sizes.height) return;
    const total = num(ctl.config.total);
    const start = num(ctl.config.rowStart);
    const end = start + rowsOf(ctl).length;
    const [from, to] = viewRows(ctl, sizes);
    const margin = Math.ceil((to - from) / 2);
    const short = (start > 0 && from - margin < start) || (end < total && to + margin > end);
    if (!short) return;
    const view = to - from;
    const ask = { start: Math.max(0, from - view), count: Math.min(500, view * 4) };
    if (ctl._asked && ctl._asked.start === ask.start && ctl._asked.count === ask.count) return;
    ctl._asked = ask;
    queueEvent(ctl.id, 'rows', ask);
  }

  // A row the keyboard moved to out of the drawn ones: the view goes there.
  function showSelected(ctl) {
    const row = ctl._sel;
    if (!windowed(ctl) || row < 0 || ctl._body.querySelector(`tr[data-row="${row}"]`)) return;
    ctl._scroll.scrollTop = row * (ctl._rowH || ROW_HEIGHT);
    watchWindow(ctl);
  }

  function refreshSummary(ctl) {
    const summary = ctl.config.summary || [];
    if (!summary.length) {
      ctl._foot.replaceChildren();
      return;
    }
    const tr = make('tr', 'ov-dbgrid-summary');
    columnsOf(ctl).forEach((col, i) => {
      const td = make('td');
      td.textContent = summary[i] ?? '';
      td.style.textAlign = TEXT_ALIGN[col.align] || '';
      td.classList.toggle('ov-dbgrid-locked', !!col.locked);
      tr.append(td);
    });
    ctl._foot.replaceChildren(tr);
    fitColumns(ctl);
  }

  function markSelected(ctl) {
    for (const tr of ctl._body.rows) {
      const on = Number(tr.dataset.row) === ctl._sel;
      tr.classList.toggle('ov-dbgrid-selected', on);
      tr.setAttribute('aria-selected', String(on));
    }
  }

  // Widths: as designed; flexed columns share what the others leave; with
  // forceFit every column scales to fill the grid. Locked columns stick left.
  function fitColumns(ctl, width) {
    const cols = columnsOf(ctl);
    if (!cols.length || !ctl._cols.children.length) return;
    const avail = width ?? ctl._scroll.clientWidth;
    let widths = cols.map((c) => Math.max(num(c.width), num(c.minWidth)));
    const flexTotal = cols.reduce((t, c) => t + Math.max(0, num(c.flex)), 0);
    if (avail > 0 && flexTotal > 0) {
      // A flexed column whose share is below its minimum keeps the minimum,
      // and the others share what is left, so that the grid fits when the
      // minimums do.
      const flexed = new Set(cols.map((c, i) => i).filter((i) => num(cols[i].flex) > 0));
      for (let settled = false; !settled;) {
        settled = true;
        const fixed = widths.reduce((t, w, i) => t + (flexed.has(i) ? 0 : w), 0);
        const rest = Math.max(0, avail - fixed);
        const shares = [...flexed].reduce((t, i) => t + num(cols[i].flex), 0);
        for (const i of flexed) {
          const share = Math.floor((rest * num(cols[i].flex)) / shares);
          if (share < num(cols[i].minWidth)) {
            widths[i] = num(cols[i].minWidth);
            flexed.delete(i);
            settled = false;
            break;
          }
        }
        if (settled) for (const i of flexed) widths[i] = Math.floor((rest * num(cols[i].flex)) / shares);
      }
    } else if (avail > 0 && ctl.config.forceFit) {
      const total = widths.reduce((t, w) => t + w, 0);
      if (total > 0) widths = widths.map((w, i) => Math.max(num(cols[i].minWidth), Math.floor((w * avail) / total)));
    }
    [...ctl._cols.children].forEach((col, i) => { col.style.width = `${widths[i]}px`; });
    ctl._table.style.width = `${widths.reduce((t, w) => t + w, 0)}px`;
    let left = 0;
    const offsets = new Map();
    cols.forEach((c, i) => {
      if (!c.locked) return;
      offsets.set(String(c.index), left);
      left += widths[i];
    });
    for (const cell of ctl._table.querySelectorAll('.ov-dbgrid-locked')) {
      const at = offsets.get(cell.dataset.col);
      cell.style.left = at == null ? '' : `${at}px`;
    }
  }

  function onCellClick(ctl, e) {
    const td = e.target.closest('td');
    const tr = td && td.closest('tr.ov-dbgrid-row');
    if (!tr || tr.parentNode !== ctl._body) return;
    const row = Number(tr.dataset.row);
    const col = Number(td.dataset.col);
    const column = columnsOf(ctl).find((c) => c.index === col);
    selectRow(ctl, row);
    queueEvent(ctl.id, 'cellclick', {
      col, field: column ? column.field : '', row, x: Math.round(e.clientX), y: Math.round(e.clientY),
    });
  }

  // The row is the grid's value; the server moves the dataset there.
  function selectRow(ctl, row) {
    recordChange(ctl, { row });
    ctl._sel = row;
    markSelected(ctl);
  }

  function onTitleClick(ctl, e) {
    const th = e.target.closest('th');
    if (!th) return;
    const column = columnsOf(ctl).find((c) => String(c.index) === th.dataset.col);
    if (!column || !column.sortable) return;
    const { sortField, sortDesc } = ctl.config;
    const direction = sameField(sortField, column.field) && !sortDesc ? 'DESC' : 'ASC';
    showMask(ctl);
    // A sorted list starts at its top, as a paged one on page 1.
    if (windowed(ctl)) ctl._scroll.scrollTop = 0;
    queueEvent(ctl.id, 'sort', { field: column.field, direction });
  }

  // Enter and Space on the grid itself (not its paging bar) act on the
  // selected row as a double click does (a search window chooses it).
  function pressRow(ctl, e) {
    if (e.target !== ctl.el || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    if (!(ctl.config.events || []).includes('dblclick') || ctl._sel < 0 || !ctl._body.rows.length) return;
    e.preventDefault();
    if (!e.repeat) fire(ctl, 'dblclick', e, { keys: true });
  }

  function onGridKey(ctl, e) {
    if (e.key === 'Enter' || e.key === ' ') {
      pressRow(ctl, e);
      return;
    }
    if (e.target === ctl._pageInput || (e.key !== 'ArrowDown' && e.key !== 'ArrowUp')) return;
    const count = windowed(ctl) ? num(ctl.config.total) : ctl._body.rows.length;
    if (!count) return;
    e.preventDefault();
    const from = ctl._sel >= 0 ? ctl._sel : -1;
    const row = Math.min(count - 1, Math.max(0, from + (e.key === 'ArrowDown' ? 1 : -1)));
    if (row === from) return;
    selectRow(ctl, row);
    const tr = ctl._body.querySelector(`tr[data-row="${row}"]`);
    if (tr) tr.scrollIntoView({ block: 'nearest' });
    else showSelected(ctl);
    queueEvent(ctl.id, 'select', { row });
  }

  // A load made on the server: the browser confirms it has the rows, and the
  // server then reports the record count.
  function onLoad(ctl, v) {
    const load = num(v);
    if (load <= num(ctl._loadSeen)) return;
    // A new result starts at its top.
    if (ctl._loadSeen !== undefined && windowed(ctl)) ctl._scroll.scrollTop = 0;
    ctl._loadSeen = load;
    queueEvent(ctl.id, 'loaded', { load });
  }

  ov.defineControl('DBGrid', {
    build: buildGrid,
    // After the grid's own stop, the buttons of its chosen row (a record's
    // actions) and of its paging bar.
    innerStops: (ctl) => [[...ctl._body.rows].find((tr) => Number(tr.dataset.row) === ctl._sel), ctl._bar],
    props: {
      columns: refreshColumns,
      sortField: refreshColumns,
      sortDesc: refreshColumns,
      titles: refreshColumns,
      rows: rowsToDraw,
      rowStart: rowsToDraw,
      summary: refreshSummary,
      selected: (ctl, v) => { ctl._sel = num(v, -1); markSelected(ctl); },
      page: refreshBar,
      pageCount: refreshBar,
      total: (ctl) => { refreshBar(ctl); sizeSpacers(ctl); },
      pageSize: (ctl) => { refreshBar(ctl); rowsToDraw(ctl); },
      pagingBar: refreshBar,
      pageWord: refreshBar,
      ofWord: refreshBar,
      noRowsWord: refreshBar,
      clientEvents: refreshBar,
      forceFit: (ctl) => { ctl._fitStale = true; },
      title: (ctl, v) => { ctl._title.textContent = v ?? ''; ctl._title.hidden = !v; },
      colLines: (ctl, v) => ctl.el.classList.toggle('ov-dbgrid-collines', !!v),
      rowLines: (ctl, v) => ctl.el.classList.toggle('ov-dbgrid-rowlines', !!v),
      load: onLoad,
    },
    afterProps: drawStaleRows,
    ownClick: true,
  });

  // ---- data navigator ----

  const NAV_SYMBOLS = {
    first: '\u00AB', prior: '\u25C0', next: '\u25B6', last: '\u00BB', insert: '+',
    delete: '\u2212', edit: '\u270E', post: '\u2713', cancel: '\u2715', refresh: '\u21BB',
  };

  function buildNavigator(ctl) {
    const el = make('div', 'ov-dbnavigator');
    el.setAttribute('role', 'toolbar');
    el.addEventListener('click', (e) => {
      const b = e.target.closest('button');
      if (!b || b.disabled || !el.contains(b)) return;
      const name = b.dataset.btn;
      const question = ctl.config.confirmDelete;
      if (name === 'delete' && question && !window.confirm(question)) return;
      queueEvent(ctl.id, 'nav', { button: name });
    });
    return el;
  }

  function refreshNavigator(ctl) {
    const buttons = ctl.config.buttons || [];
    ctl.el.replaceChildren(...buttons.map((b) => {
      const button = make('button', 'ov-dbnavigator-button');
      button.type = 'button';
      button.dataset.btn = b.name;
      button.textContent = NAV_SYMBOLS[b.name] || b.name;
      button.title = b.hint ?? '';
      button.setAttribute('aria-label', b.hint ?? b.name);
      button.disabled = !b.enabled;
      return button;
    }));
  }

  // Its buttons are stops, in their order.
  ov.defineControl('DBNavigator', {
    build: buildNavigator, props: { buttons: refreshNavigator }, innerStops: (ctl) => [ctl.el], ownClick: true,
  });
})();
