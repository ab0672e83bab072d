// Times one step in the browser: from running `action` until `drawn` holds
// (checked each frame), and the server's share of it (the event requests,
// from request sent to answer read). Both are function bodies run in the
// page; the answers still being read once the step is drawn are waited for
// (two seconds at most) before the requests are added up.
export function timeInPage(page, action, drawn) {
  return page.evaluate(([act, done]) => new Promise((resolve) => {
    performance.clearResourceTimings();
    const start = performance.now();
    new Function(act)();
    const check = () => {
      if (new Function(done)()) {
        const ms = performance.now() - start;
        document.addEventListener('ov:idle', () => resolve({
          ms,
          server: performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/ov/event'))
            .reduce((sum, e) => sum + (e.responseEnd - e.requestStart), 0),
        }), { once: true });
        setTimeout(() => document.dispatchEvent(new Event('ov:idle')), 2000);
      } else requestAnimationFrame(check);
    };
    check();
  }), [action, drawn]);
}
