// Serve mode with several tabs of one browser: each tab's visibility counts for itself, so closing a second
// tab leaves the analysis running in the first; and a copied share link, which never holds the run's key,
// opens its game in a new tab by the cookie the keyed address set.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { playMoves, waitMainLine } from './support/board.mjs';
import { launchBrowser, pageReady, waitValue, withApp } from './support/browser.mjs';
import { chooseSegment, selectTab } from './support/panels.mjs';

// The real engine loads and searches in a few seconds at most on a busy machine.
const ENGINE_MS = 30000;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

// Lines shown whose first move has the number `number` ("1." with White to move at the start).
function waitLinesNumbered(page, number) {
  return page
    .waitForFunction(
      (wanted) => {
        const lines = document.querySelectorAll('#analysis-lines .analysis-line:not([hidden])');
        return lines.length > 0 && lines[0].querySelector('.move-number')?.textContent === wanted;
      },
      number,
      { timeout: ENGINE_MS },
    )
    .catch(async (error) => {
      const note = await page.locator('#analysis-panel, #analysis-lines').first().textContent();
      throw new Error(`analysis lines from move ${number}: ${error.message} (shown: "${note}")`);
    });
}

test(
  'closing a second tab of the same address leaves the analysis running in the first',
  withApp(() => browser, async ({ page, server }) => {
    await selectTab(page, 'Gioca');
    await chooseSegment(page, 'Modalità', 'Analisi libera');
    await playMoves(page, [['e2', 'e4']]);
    await selectTab(page, 'Analisi');
    await waitValue(page, () => document.querySelector('#setting-analysisOn')?.checked, null, true, 'analysis on');
    await waitLinesNumbered(page, '1...');

    const second = await page.context().newPage();
    await second.goto(server.url);
    await pageReady(second);
    // Closing a tab reports it hidden first; give that report time to reach the core before the first
    // tab moves (with one visibility for all pages, it would pause the analysis for good).
    await second.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await second.waitForTimeout(1000);
    await second.close();

    await page.locator('#nav-back').click();
    await waitLinesNumbered(page, '1.');
  }),
);

test(
  'a copied link holds no key and opens its game in a new tab of the same browser',
  withApp(
    () => browser,
    async ({ page, server }) => {
      const cookies = await page.context().cookies();
      const cookie = cookies.find((entry) => entry.name === `quorvel-key-${server.port}`);
      assert.ok(cookie, `the keyed address set the run's cookie: ${JSON.stringify(cookies)}`);
      assert.equal(cookie.httpOnly, true);
      assert.equal(cookie.sameSite, 'Strict');
      assert.equal(cookie.domain, '127.0.0.1');

      await selectTab(page, 'Gioca');
      await chooseSegment(page, 'Modalità', 'Due giocatori');
      await playMoves(page, [['e2', 'e4'], ['e7', 'e5']]);
      await selectTab(page, 'Mosse');
      await page.locator('#pgn-link').click();
      const link = await waitValue(page, () => window.copiedText ?? null, null, /#g=/, 'copied link');
      assert.ok(link.startsWith(`${server.origin}/#g=`), link);
      assert.ok(!link.includes(server.key), 'the key stays out of the link');

      // The game goes on here (and goes to the archive when the link is opened), so the new tab must bring
      // back the copied game.
      await selectTab(page, 'Gioca');
      await playMoves(page, [['g1', 'f3']]);
      await waitMainLine(page, ['e4', 'e5', 'Nf3']);

      const opened = await page.context().newPage();
      const errors = [];
      opened.on('pageerror', (error) => errors.push(error.message));
      await opened.goto(link);
      await pageReady(opened);
      assert.equal(await opened.locator('#connection-alert').isHidden(), true);
      await waitMainLine(opened, ['e4', 'e5']);
      assert.deepEqual(errors, []);
    },
    {
      prepare: (context) =>
        context.addInitScript(() => {
          Object.defineProperty(navigator, 'clipboard', {
            value: { writeText: async (text) => void (window.copiedText = text) },
          });
        }),
    },
  ),
);
