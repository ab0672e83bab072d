// Callouts: a speech bubble with an arrow beside a target element, shown by
// the server's scripts as
//   Ext.widget('callout', {cls, width, html, calloutArrowLocation, target,
//     relativePosition, relativeOffsets, fadeInDuration, fadeOutDuration,
//     dismissDelay}).show();
// cls is the colour theme (ov-callout-<cls>), calloutArrowLocation the side
// of the bubble the arrow sits on ("top", "right-top", ...), and
// relativePosition "<bubble point>-<target point>" with the points c, t, b,
// l, r, tl, tr, bl, br: "t-b" puts the bubble's top at the target's bottom.
// The bubble fades in, and after dismissDelay ms (0: on a click) fades out.
(() => {
  'use strict';

  // A point of a rectangle as fractions of its width and height.
  const POINTS = {
    c: [0.5, 0.5], t: [0.5, 0], b: [0.5, 1], l: [0, 0.5], r: [1, 0.5],
    tl: [0, 0], tr: [1, 0], bl: [0, 1], br: [1, 1],
  };
  const point = (name) => POINTS[name] || POINTS.c;

  function callout(config = {}) {
    const el = document.createElement('div');
    el.className = `ov-callout ov-callout-${String(config.cls || 'default')}`;
    el.setAttribute('role', 'tooltip');
    const body = document.createElement('div');
    body.className = 'ov-callout-body';
    body.innerHTML = config.html == null ? '' : String(config.html);
    const arrow = document.createElement('div');
    arrow.className = `ov-callout-arrow ov-callout-arrow-${String(config.calloutArrowLocation || 'top')}`;
    el.append(body, arrow);
    const width = Number(config.width);
    if (width > 0) el.style.width = `${width}px`;
    const fadeIn = Math.max(0, Number(config.fadeInDuration) || 0);
    const fadeOut = Math.max(0, Number(config.fadeOutDuration) || 0);
    const delay = Math.max(0, Number(config.dismissDelay) || 0);
    let timer = 0;

    const target = () => {
      const t = config.target;
      if (t instanceof Element) return t;
      return typeof t === 'string' ? document.getElementById(t.replace(/^#/, '')) : null;
    };

    function place() {
      const t = target();
      if (!t) return;
      const r = t.getBoundingClientRect();
      const [own, of] = String(config.relativePosition || 'c-c').split('-');
      const [ox, oy] = point(own);
      const [tx, ty] = point(of);
      const [dx, dy] = Array.isArray(config.relativeOffsets) ? config.relativeOffsets.map(Number) : [0, 0];
      const x = r.left + tx * r.width - ox * el.offsetWidth + (dx || 0);
      const y = r.top + ty * r.height - oy * el.offsetHeight + (dy || 0);
      el.style.left = `${Math.round(x + window.scrollX)}px`;
      el.style.top = `${Math.round(y + window.scrollY)}px`;
    }

    const api = {
      el,
      show() {
        if (!target()) {
          console.warn('ov: callout target not found', config.target);
          return api;
        }
        el.style.opacity = '0';
        el.style.transition = `opacity ${fadeIn}ms`;
        document.body.append(el);
        place();
        requestAnimationFrame(() => { el.style.opacity = '1'; });
        if (delay > 0) timer = setTimeout(api.hide, fadeIn + delay);
        else el.addEventListener('click', api.hide, { once: true });
        return api;
      },
      hide() {
        clearTimeout(timer);
        el.style.transition = `opacity ${fadeOut}ms`;
        el.style.opacity = '0';
        setTimeout(api.destroy, fadeOut);
      },
      destroy() {
        clearTimeout(timer);
        el.remove();
      },
    };
    return api;
  }

  const Ext = window.Ext || (window.Ext = {});
  const previous = Ext.widget;
  Ext.widget = (type, config) => {
    if (type === 'callout') return callout(config);
    return previous ? previous(type, config) : null;
  };
})();
