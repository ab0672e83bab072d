/*
 * ov-chart-keys.js: the dashboards' charts by keys. An ApexCharts chart's
 * menu button (Download SVG / PNG / CSV) is a stop whose menu works as a
 * pop-up menu does; a Chart.js chart whose legend hides a data set or a
 * slice on a click gets a row of toggle buttons beside it that do the same,
 * out of sight until the keys reach them. Both hook into every chart the
 * libraries draw: the charts' scripts need nothing of their own.
 */
(() => {
  'use strict';

  // In view too: a phone shows the curve's menu at the foot of the screen.
  const giveFocus = (el) => {
    ov.kit.giveTo(el);
    el.scrollIntoView({ block: 'nearest' });
  };

  // ---- ApexCharts: the toolbar's menu ----

  const menuParts = (chart) => {
    const icon = chart.querySelector('.apexcharts-menu-icon');
    const menu = chart.querySelector('.apexcharts-menu');
    return icon && menu ? { icon, menu, items: [...menu.querySelectorAll('.apexcharts-menu-item')] } : null;
  };

  // The library draws its toolbar anew on every update: the roles again.
  function markMenu(chart) {
    const parts = menuParts(chart);
    if (!parts) return;
    const { icon, menu, items } = parts;
    Object.entries({ role: 'button', tabindex: '0', 'aria-haspopup': 'menu', 'aria-label': icon.title || 'Menu' })
      .forEach(([k, v]) => icon.setAttribute(k, v));
    icon.setAttribute('aria-expanded', String(menu.classList.contains('apexcharts-menu-open')));
    menu.setAttribute('role', 'menu');
    for (const item of items) {
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
    }
    if (chart.dataset.ovKeys) return;
    chart.dataset.ovKeys = '1';
    chart.addEventListener('keydown', (e) => onChartKey(chart, e));
  }

  function showMenu(parts, open) {
    parts.menu.classList.toggle('apexcharts-menu-open', open);
    parts.icon.setAttribute('aria-expanded', String(open));
  }

  // The item ArrowUp, ArrowDown (round), Home or End moves to.
  function stepTo(items, at, key) {
    const n = items.length;
    return { ArrowDown: items[(at + 1) % n], ArrowUp: items[(at - 1 + n) % n], Home: items[0], End: items[n - 1] }[key];
  }

  function onChartKey(chart, e) {
    const parts = menuParts(chart);
    if (!parts || e.altKey || e.ctrlKey || e.metaKey) return;
    const { icon, items } = parts;
    const press = e.key === 'Enter' || e.key === ' ';
    if (e.target === icon) {
      if (!press && e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
      e.preventDefault();
      showMenu(parts, true);
      giveFocus(e.key === 'ArrowUp' ? items.at(-1) : items[0]);
      return;
    }
    const at = items.indexOf(e.target);
    if (at < 0) return;
    if (e.key === 'Tab') {
      // Closed, the focus back on its button: Tab goes on from there.
      showMenu(parts, false);
      giveFocus(icon);
      return;
    }
    const to = stepTo(items, at, e.key);
    if (!to && !press && e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    if (to) {
      giveFocus(to);
      return;
    }
    if (press && !e.repeat) e.target.click();
    showMenu(parts, false);
    giveFocus(icon);
  }

  if (window.ApexCharts) {
    // Every chart's, through the library's global options.
    const apex = (window.Apex = window.Apex || {});
    apex.chart = apex.chart || {};
    const events = (apex.chart.events = apex.chart.events || {});
    for (const when of ['mounted', 'updated']) {
      const own = events[when];
      events[when] = (ctx, config) => {
        if (ctx?.el) markMenu(ctx.el);
        if (own) own(ctx, config);
      };
    }
  }

  // ---- Chart.js: what a click on the legend does ----

  // One toggle per legend entry, pressed while its data set or slice shows.
  function legendKeys(chart) {
    const legend = chart.legend;
    const onClick = chart.options.legend?.onClick;
    const canvas = chart.canvas;
    let bar = chart.ovLegendKeys;
    const entries = legend && chart.options.legend.display !== false && onClick ? legend.legendItems || [] : [];
    if (!entries.length || !canvas?.parentNode) {
      bar?.remove();
      chart.ovLegendKeys = null;
      return;
    }
    if (!bar || !bar.isConnected) {
      bar = chart.ovLegendKeys = document.createElement('div');
      bar.className = 'ov-chart-legend-keys';
      bar.setAttribute('role', 'group');
      canvas.after(bar);
    }
    while (bar.children.length > entries.length) bar.lastChild.remove();
    entries.forEach((entry, i) => {
      let button = bar.children[i];
      if (!button) {
        button = document.createElement('button');
        button.type = 'button';
        button.addEventListener('click', (e) => {
          const now = chart.legend.legendItems?.[i];
          if (now) chart.options.legend.onClick.call(chart.legend, e, now);
        });
        bar.append(button);
      }
      button.textContent = entry.text ?? '';
      button.setAttribute('aria-pressed', String(!entry.hidden));
    });
  }

  if (window.Chart?.plugins?.register) {
    window.Chart.plugins.register({
      afterUpdate: (chart) => legendKeys(chart),
      destroy: (chart) => chart.ovLegendKeys?.remove(),
    });
  }
})();
