// The person-like click helper itself (lib/pointer.mjs), on small pages of
// its own: what holds a click, and what a click reaches.
import assert from 'node:assert/strict';
import { after, before, test } from './lib/timed-test.mjs';
import { launchBrowser } from './lib/harness.mjs';
import { clickAsPerson } from './lib/pointer.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

test('a row drawn again while the click waits is clicked as it is shown then', async () => {
  const page = await browser.newPage();
  // The row glides in, and the list draws its rows again while it does,
  // as a long list does when the rows around the view come.
  await page.setContent(`<table><tbody id="rows"></tbody></table><script>
    window.clicks = [];
    const draw = (text) => {
      const tr = document.createElement('tr');
      tr.innerHTML = '<td>' + text + '</td>';
      tr.dataset.row = '9';
      tr.addEventListener('click', () => window.clicks.push(text));
      document.getElementById('rows').replaceChildren(tr);
      return tr;
    };
    const first = draw('first drawing');
    first.animate([{ transform: 'translateX(40px)' }, { transform: 'none' }], 300);
    setTimeout(() => draw('second drawing'), 100);
  </script>`);
  await clickAsPerson(page, 'tr[data-row="9"] td', { timeout: 5_000 });
  assert.deepEqual(await page.evaluate(() => window.clicks), ['second drawing']);
  await page.close();
});
