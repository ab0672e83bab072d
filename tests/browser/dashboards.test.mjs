// The four dashboards on the product's build over the embedded Firebird, as
// a person sees them after the log-in: the e-commerce dashboard in the first
// tab, CRM, Hospital and School from the "DashBoards" menu group; their
// charts from the chart table, the people lists from the users (every user,
// names and photos escaped), and cards that do not overlap at a desktop and
// a phone size.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from './lib/timed-test.mjs';
import { freePort, launchBrowserContexts, startServer } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';
import { copyFixtures } from './lib/fixtures.mjs';
import { WAIT_MS, enterMainScreen, messageShown, messageText, openMenuEntry } from './lib/main_screen.mjs';

let browsers;
before(async () => {
  browsers = await launchBrowserContexts();
});
after(async () => {
  await browsers?.close();
});

const failedRequests = (page) => page.responses.filter((r) => r.status() >= 400).map((r) => `${r.status()} ${r.url()}`);

// The product's server on the embedded database it makes, with the test
// fixtures (a second company, so the log-in asks for one); `sql` then runs
// on that database, before the server starts (the engine opens its file for
// one process at a time).
async function startDashboardServer(sql = null) {
  const port = await freePort();
  return startServer({
    config: () => `[App]\r\napp_port=${port}\r\nsession_log=1\r\nlanguage=pt_BR\r\n[Layout]\r\nmenu_type=3\r\n`,
    prepare: (home) => {
      copyFixtures('firebird', home);
      if (sql) execFileSync('isql-fb', ['-q', '-user', 'SYSDBA', join(home, 'files', 'database', 'ov_db.fdb')],
        { input: sql, timeout: 60_000 });
    },
  });
}

// The dashboard frame's element: its control name starts with the class's.
const frameKey = (page, name) => page.evaluate((n) => Object.keys(window).find((k) =>
  window[k]?.config?.name?.startsWith(n) && window[k].el && window.MainForm.pgGeneral.el.contains(window[k].el)), name);

// Waits for the dashboard's blocks to be laid out and its charts drawn.
async function waitForDashboard(page, name, charts) {
  await page.waitForFunction((n) => Object.keys(window).some((k) => window[k]?.config?.name?.startsWith(n)),
    name, { timeout: WAIT_MS });
  await page.waitForFunction((ids) => window.Chart && ids.every((id) =>
    Object.values(window.Chart.instances).some((c) => c.canvas && c.canvas.id === id)), charts, { timeout: WAIT_MS });
  await page.waitForLoadState('networkidle');
}

// The Chart.js chart drawn in the canvas of that id: labels and data sets.
const chartData = (page, id) => page.evaluate((i) => {
  const chart = Object.values(window.Chart.instances).find((c) => c.canvas.id === i);
  return chart && { labels: chart.data.labels, datasets: chart.data.datasets.map((d) => ({ label: d.label, data: d.data })) };
}, id);

// Overlapping pairs among the shown blocks of the dashboard that share a
// container, by their rectangles on the page.
function blockOverlaps(k) {
  const frame = window[k].el;
  const blocks = Object.keys(window).filter((n) => /^ovBlock\d+$/.test(window[n]?.config?.name ?? '') &&
    window[n].el && frame.contains(window[n].el)).map((n) => ({ name: window[n].config.name, el: window[n].el }));
  const shown = blocks.map((b) => ({ ...b, r: b.el.getBoundingClientRect() }))
    .filter((b) => b.r.width > 1 && b.r.height > 1 && b.el.offsetParent !== null);
  const found = [];
  for (let i = 0; i < shown.length; i++)
    for (let j = i + 1; j < shown.length; j++) {
      const a = shown[i], b = shown[j];
      if (a.el.parentElement !== b.el.parentElement) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (w > 1 && h > 1) found.push(`${a.name} and ${b.name}`);
    }
  return { count: shown.length, found };
}
const overlappingBlocks = (page, key) => page.evaluate(blockOverlaps, key);

describe('dashboards over the embedded Firebird', () => {
  let server;
  before(async () => {
    server = await startDashboardServer();
  });
  after(async () => {
    await server?.stop();
    server?.cleanup();
  });

  test('after the log-in the first tab shows the e-commerce dashboard with its charts and libraries', async (t) => {
    const page = await enterMainScreen(browsers, t, server);
    await waitForDashboard(page, 'frmDashboardECOMMERCE', ['chart-vendas_ps_db']);
    const bars = await chartData(page, 'chart-vendas_ps_db');
    assert.deepEqual(bars.labels, ['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', 'NOV', 'DEZ']);
    assert.deepEqual(bars.datasets.map((d) => d.label), ['Produtos', 'Serviços']);
    assert.deepEqual(bars.datasets[0].data.slice(0, 2), [1547, 1894]);
    // The area chart and the featured products' pictures.
    await page.waitForSelector('#chart_db .apexcharts-canvas', { timeout: WAIT_MS });
    await page.waitForFunction(() => [...document.querySelectorAll('img.ov-dashboard-thumb, img.ov-dashboard-product')]
      .every((img) => img.complete && img.naturalWidth > 0), null, { timeout: WAIT_MS });
    // The dashboard lives in the first tab: still the one tab.
    assert.equal(await page.evaluate(() => window.MainForm.pgGeneral.config.tabs.length), 1);
    assert.deepEqual(failedRequests(page), []);
    assert.deepEqual(page.errors, []);
    // A product's search icon tells the main screen which product.
    await clickAsPerson(page, 'table.table-valign-middle tbody tr:nth-child(3) a .fa-search');
    await messageShown(page);
    assert.match(await messageText(page), /prod3/);
  });

  test('the sales curve follows its frame\'s width, and a resize after the dashboard left the page draws nothing', async (t) => {
    const page = await enterMainScreen(browsers, t, server);
    await page.waitForSelector('#chart_db svg.apexcharts-svg', { timeout: WAIT_MS });
    const width = () => page.evaluate(() => Number(document.querySelector('#chart_db svg.apexcharts-svg').getAttribute('width')));
    const before = await width();
    await page.evaluate(() => { document.getElementById('chart_db').parentElement.style.width = '400px'; });
    await page.waitForFunction((w) => Number(document.querySelector('#chart_db svg.apexcharts-svg')
      .getAttribute('width')) < w, before, { timeout: WAIT_MS });
    assert.ok(await width() <= 400, String(await width()));

    // The timers the page sets from here on, until they have run or been cleared.
    await page.evaluate(() => {
      const pending = (window.testPendingTimers = new Set());
      const set = window.setTimeout;
      const clear = window.clearTimeout;
      window.setTimeout = (fn, ms, ...args) => {
        const id = set(() => {
          pending.delete(id);
          if (typeof fn === 'function') fn(...args);
        }, ms);
        pending.add(id);
        return id;
      };
      window.clearTimeout = (id) => {
        pending.delete(id);
        clear(id);
      };
    });
    // A resize, then the dashboard leaves the page (as when the main screen
    // closes): whatever the resize started runs on an element out of the page,
    // and must not draw there.
    await page.evaluate(() => {
      const chart = document.getElementById('chart_db');
      window.testDrawnAfterRemoval = [];
      new MutationObserver((records) => window.testDrawnAfterRemoval.push(...records.map((r) =>
        `${r.type} ${r.attributeName ?? ''} on ${r.target.nodeName}`)))
        .observe(chart, { subtree: true, childList: true, attributes: true, characterData: true });
      window.dispatchEvent(new Event('resize'));
      chart.parentElement.remove();
      window.testTimersAtRemoval = [...window.testPendingTimers];
    });
    await page.waitForFunction(() => window.testTimersAtRemoval.every((id) => !window.testPendingTimers.has(id)),
      null, { timeout: WAIT_MS });
    assert.deepEqual(await page.evaluate(() => window.testDrawnAfterRemoval), [], 'nothing drawn after the removal');
    assert.deepEqual(page.errors, []);
  });

  // The sales curve's menu (Download SVG / PNG / CSV) is a stop that works
  // as a pop-up menu by keys; the bars' legend, which hides a data set on a
  // click, has a toggle per data set on the Tab road beside the chart.
  test('by keys: the sales curve\'s menu downloads its CSV, the bars\' legend toggles hide and show a data set', async (t) => {
    const page = await enterMainScreen(browsers, t, server);
    await waitForDashboard(page, 'frmDashboardECOMMERCE', ['chart-vendas_ps_db']);
    const icon = '#chart_db .apexcharts-menu-icon';
    await page.waitForSelector(`${icon}[tabindex="0"]`, { timeout: WAIT_MS });
    const toggles = page.locator('#canvas-vendas_ps_db .ov-chart-legend-keys button');
    assert.deepEqual(await toggles.allTextContents(), ['Produtos', 'Serviços']);
    const focusedText = () => page.evaluate(() => document.activeElement.textContent.trim());
    const focusOn = (selector) => page.waitForFunction((s) => document.activeElement === document.querySelector(s),
      selector, { timeout: WAIT_MS });

    // The toggles and then the menu button are stops of the Tab road.
    await toggles.first().focus();
    assert.ok(await toggles.first().evaluate((b) => b.getBoundingClientRect().width > 20), 'seen once focused');
    const hidden = () => page.evaluate(() => Object.values(window.Chart.instances)
      .find((c) => c.canvas.id === 'chart-vendas_ps_db').getDatasetMeta(0).hidden);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.getAttribute('aria-pressed') === 'false', null, { timeout: WAIT_MS });
    assert.equal(await hidden(), true, 'Enter hides Produtos as a click on its legend does');
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.activeElement.getAttribute('aria-pressed') === 'true', null, { timeout: WAIT_MS });
    assert.ok(!(await hidden()), 'and shows it again');
    await page.keyboard.press('Tab');
    assert.equal(await focusedText(), 'Serviços');
    await page.keyboard.press('Tab');
    await focusOn(icon);
    assert.equal(await page.getAttribute(icon, 'aria-haspopup'), 'menu');

    // ArrowDown opens the menu on its first item, Escape closes it back to its button.
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.activeElement.textContent === 'Download SVG', null, { timeout: WAIT_MS });
    assert.equal(await page.getAttribute(icon, 'aria-expanded'), 'true');
    await page.keyboard.press('Escape');
    await focusOn(icon);
    assert.ok(!(await page.locator('#chart_db .apexcharts-menu').evaluate((m) => m.classList.contains('apexcharts-menu-open'))));
    // Enter opens it, End goes to the CSV, Enter downloads it.
    await page.keyboard.press('Enter');
    await page.keyboard.press('End');
    assert.equal(await focusedText(), 'Download CSV');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), page.keyboard.press('Enter')]);
    assert.match(readFileSync(await download.path(), 'utf8'), /CURVA ABC/);
    await focusOn(icon);
    assert.deepEqual(page.errors, []);
  });

  test('CRM: four gauges with their figures and one doughnut per quarter with its legend', async (t) => {
    const page = await enterMainScreen(browsers, t, server);
    await openMenuEntry(page, 'CRM');
    const doughnuts = [1, 2, 3, 4].map((k) => `chart-doughnutprojects${k}`);
    await waitForDashboard(page, 'frmDashboardCRM', doughnuts);
    for (const [id, value, label] of [['opentsk', 7, 'Open Task'], ['completetsk', 5, 'Complete Task'],
      ['pendtsk', 7, 'Pending Task'], ['exptsk', 6, 'Expired Task']])
      await page.waitForFunction(([i, v, l]) => {
        const texts = [...document.querySelectorAll(`#ov_${i} svg text`)].map((e) => e.textContent);
        return texts.includes(String(v)) && texts.includes(l);
      }, [id, value, label], { timeout: WAIT_MS });
    const quarters = [['JAN', 'FEV', 'MAR'], ['ABR', 'MAI', 'JUN'], ['JUL', 'AGO', 'SET'], ['OUT', 'NOV', 'DEZ']];
    for (const [k, months] of quarters.entries()) {
      assert.deepEqual((await chartData(page, doughnuts[k])).labels, months);
      // The legend under the doughnut: the same captions in the slices' colours.
      const legend = await page.evaluate((suffix) => [1, 2, 3].map((i) => {
        const key = Object.keys(window).find((n) => window[n]?.config?.name === `ovLabel_proj${suffix}${i}`);
        const square = Object.keys(window).find((n) => window[n]?.config?.name === `ovContainer_legendsProj${suffix}${i}`);
        return key && square && [window[key].el.textContent.trim(), getComputedStyle(window[square].el).backgroundColor];
      }), k === 0 ? '' : String(k + 1));
      assert.deepEqual(legend, months.map((m, i) => [m, ['rgb(34, 140, 73)', 'rgb(55, 162, 102)', 'rgb(78, 180, 133)'][i]]));
    }
    // The progress bars are as wide as their percentages.
    const bars = await page.evaluate(() => [182, 185, 188].map((n) => {
      const key = Object.keys(window).find((k) => window[k]?.config?.name === `ovContainer_pgbar_${n}`);
      return Math.round(window[key].el.getBoundingClientRect().width);
    }));
    assert.deepEqual(bars, [100, 69, 45]);
    assert.deepEqual(failedRequests(page), []);
  });

  test('School: the doughnut of the first five rows with the teachers\' legend, a row per user', async (t) => {
    const page = await enterMainScreen(browsers, t, server);
    await openMenuEntry(page, 'School');
    await waitForDashboard(page, 'frmDashboardSCHOOL', ['chart-doughnutbestteachers']);
    assert.deepEqual((await chartData(page, 'chart-doughnutbestteachers')).labels, ['JAN', 'FEV', 'MAR', 'ABR', 'MAI']);
    const legend = await page.evaluate(() => [1, 2, 3, 4, 5].map((i) => {
      const key = Object.keys(window).find((n) => window[n]?.config?.name === `ovLabel_teacher${i}`);
      return key && window[key].el.textContent.trim();
    }));
    assert.deepEqual(legend.map((text) => text.replace(/^.* \[/, '[')), ['[JAN]', '[FEV]', '[MAR]', '[ABR]', '[MAI]']);
    // Every user of the entered company: the seed's five with their own
    // photos and the fixtures' one linked to it, whose photo is missing, with
    // ours. The users of company 2 alone are not listed.
    await page.waitForFunction(() => {
      const photos = [...document.querySelectorAll('img.mini-avatar')];
      return photos.length === 6 && photos.every((img) => img.complete && img.naturalWidth > 0);
    }, null, { timeout: WAIT_MS });
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('img.mini-avatar')].map((i) => i.getAttribute('src'))),
      [...[1, 2, 3, 4, 5].map((n) => `uploads/usuarios/avatar_${n}.png`), 'files/images/user.svg']);
    assert.deepEqual(failedRequests(page), []);
  });

  // Each dashboard at a desktop and a phone size; the screenshots stay in a
  // temporary folder for a person to look at.
  const shots = mkdtempSync(join(tmpdir(), 'ov-dashboard-shots-'));
  const screens = [['frmDashboardECOMMERCE', null, ['chart-vendas_ps_db']],
    ['frmDashboardCRM', 'CRM', ['chart-doughnutprojects4']],
    ['frmDashboardHOSPITAL', 'Hospital', ['chart-hospital_ps']],
    ['frmDashboardSCHOOL', 'School', ['chart-doughnutbestteachers']]];
  for (const viewport of [{ width: 1366, height: 768 }, { width: 390, height: 844 }])
    for (const [name, entry, charts] of screens)
      test(`${name} at ${viewport.width}x${viewport.height}: no two cards overlap`, async (t) => {
        const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport } });
        if (entry) await openMenuEntry(page, entry);
        await waitForDashboard(page, name, charts);
        const key = await frameKey(page, name);
        const { count, found } = await overlappingBlocks(page, key);
        assert.ok(count >= 6, `${count} blocks shown`);
        assert.deepEqual(found, []);
        // No card reaches past the screen's right edge.
        const right = await page.evaluate((k) => Math.max(...[...window[k].el.querySelectorAll('*')]
          .filter((e) => /ovBlock\d+_id$/.test(e.id) && e.offsetParent)
          .map((e) => e.getBoundingClientRect().right)), key);
        assert.ok(right <= viewport.width, `cards reach ${right}`);
        const file = join(shots, `${name}-${viewport.width}x${viewport.height}`);
        await page.screenshot({ path: `${file}.png` });
        // And scrolled to its end.
        await page.evaluate((k) => [...window[k].el.querySelectorAll('*')].filter((e) => e.scrollHeight > e.clientHeight + 4 &&
          getComputedStyle(e).overflowY !== 'visible').forEach((e) => { e.scrollTop = e.scrollHeight; }), key);
        await page.screenshot({ path: `${file}-end.png` });
        t.diagnostic(file);
      });

  // A window resized after the dashboard was drawn: its cards follow the
  // new width, to a phone's and back.
  for (const [name, entry, charts] of [screens[0], screens[2]])
    // (Two layouts more than the other tests: more time on a busy machine.)
    test(`${name} follows a window resized from 1366 to 390 wide and back`, { timeout: 180_000 }, async (t) => {
      const page = await enterMainScreen(browsers, t, server, { contextOptions: { viewport: { width: 1366, height: 768 } } });
      if (entry) await openMenuEntry(page, entry);
      await waitForDashboard(page, name, charts);
      const key = await frameKey(page, name);
      const widest = (k) => page.evaluate((f) => Math.max(...[...window[f].el.querySelectorAll('*')]
        .filter((e) => /ovBlock\d+_id$/.test(e.id) && e.offsetParent).map((e) => e.getBoundingClientRect().right)), k);
      const wideRight = await widest(key);
      for (const viewport of [{ width: 390, height: 844 }, { width: 1366, height: 768 }]) {
        // The runtime tells the server the new size a moment after the
        // resize; its answer lays the screen out again.
        const told = page.waitForResponse((r) => r.url().endsWith('/ov/event') &&
          /"screen"/.test(r.request().postData() ?? ''), { timeout: WAIT_MS });
        await page.setViewportSize(viewport);
        // Its answer streams the new places; they are all in once it ends.
        await Promise.race([(await told).finished(), new Promise((resolve) => setTimeout(resolve, WAIT_MS))]);
        // The blocks glide to their new places: wait until they are there
        // (a layout that leaves cards overlapping never gets there): within
        // the phone's width, or spread over the desktop's again.
        const placed = viewport.width < 1000 ? `<= ${viewport.width}` : `>= ${wideRight - 20}`;
        await page.waitForFunction(`(${blockOverlaps})(${JSON.stringify(key)}).found.length === 0 && ` +
          `Math.max(...[...window[${JSON.stringify(key)}].el.querySelectorAll('*')].filter((e) => ` +
          `/ovBlock\\d+_id$/.test(e.id) && e.offsetParent).map((e) => e.getBoundingClientRect().right)) ${placed} && ` +
          `!document.getAnimations().some((a) => a instanceof CSSTransition && a.playState === 'running')`,
        null, { timeout: WAIT_MS }).catch(() => {});
        const { count, found } = await overlappingBlocks(page, key);
        assert.ok(count >= 6, `${count} blocks shown at ${viewport.width}`);
        assert.deepEqual(found, [], `at ${viewport.width}`);
        if (viewport.width < 1000) assert.ok(await widest(key) <= viewport.width, `the cards fit ${viewport.width}`);
      }
      // Back at the desktop width the cards spread out again.
      assert.ok(await widest(key) >= wideRight - 20, 'the cards use the desktop width again');
      assert.deepEqual(page.errors, []);
    });
});

describe('the people lists take every user of the company, their names as text', () => {
  let server;
  before(async () => {
    // The seed's five users and a sixth of the same company whose name is
    // markup that would run a script and whose photo names a file outside the
    // pictures folder.
    server = await startDashboardServer(
      'delete from usuarios_restricoes where codiuser in (90, 91);\n' +
      'delete from usuarios_empresa where codiuser in (90, 91);\n' +
      'delete from usuarios where codigo in (90, 91);\n' +
      "insert into usuarios (codigo, codiemp, nome, email, master, avatar) values " +
      "(6, 1, '<img src=x onerror=window.__x=1>', 'sexto@example.com', 'N', '../../etc/passwd');\n" +
      'insert into usuarios_empresa (codiuser, codiemp) values (6, 1);\ncommit;\n');
  });
  after(async () => {
    await server?.stop();
    server?.cleanup();
  });

  test('Hospital: six rows, the sixth with our picture and its name shown as typed', async (t) => {
    const page = await enterMainScreen(browsers, t, server);
    await openMenuEntry(page, 'Hospital');
    await waitForDashboard(page, 'frmDashboardHOSPITAL', ['chart-hospital_ps']);
    const rows = await page.evaluate(() => [141, 144, 147, 150, 153, 156, 159].map((n) => {
      const key = Object.keys(window).find((k) => window[k]?.config?.name === `ovLabel_name${n}`);
      return key ? window[key].el.textContent.trim() : null;
    }));
    assert.deepEqual(rows, ['Dr. ADMINISTRADOR', 'Dr. ANA EXEMPLO', 'Dr. BRUNO MODELO', 'Dr. CARLA TESTE',
      'Dr. DIEGO AMOSTRA', 'Dr. <img src=x onerror=window.__x=1>', null]);
    await page.waitForFunction(() => {
      const photos = [...document.querySelectorAll('img.mini-avatar')];
      return photos.length === 6 && photos.every((img) => img.complete && img.naturalWidth > 0);
    }, null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => document.querySelectorAll('img.mini-avatar')[5].getAttribute('src')),
      'files/images/user.svg');
    // Each photo has an id of its own, none the main screen's picture's.
    const ids = await page.evaluate(() => [...document.querySelectorAll('img.mini-avatar')].map((i) => i.id));
    assert.equal(new Set(ids).size, 6);
    assert.ok(!ids.includes('userimg'));
    assert.equal(await page.evaluate(() => window.__x), undefined);
    // Past the five specialties the sixth row has none, and no score.
    const sixth = await page.evaluate(() => ['ovLabel_spec157', 'ovContainer_pgbadge_158'].map((name) =>
      Object.keys(window).some((k) => window[k]?.config?.name === name)));
    assert.deepEqual(sixth, [true, false]);
    const key = await frameKey(page, 'frmDashboardHOSPITAL');
    assert.deepEqual((await overlappingBlocks(page, key)).found, []);
    assert.deepEqual(failedRequests(page), []);
  });
});
