// The full game review end to end with the real engine at a small depth: a short game with an obvious
// blunder is reviewed from the game-over card and from the analysis tab; the progress, the summary, the
// chart, the accuracy bars, the feedback line and the badge on the board all show it.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { clickMove, playMoves, waitMainLine } from './support/board.mjs';
import { launchBrowser, waitText, waitValue, withApp } from './support/browser.mjs';
import { playTwoPlayers, selectTab, selectedTab } from './support/panels.mjs';

// The real engine loads and searches in a few seconds at most on a busy machine.
const ENGINE_MS = 30000;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

function waitLong(page, predicate, arg, message) {
  return page.waitForFunction(predicate, arg, { timeout: ENGINE_MS }).catch((error) => {
    throw new Error(`${message}: ${error.message}`);
  });
}

// Runs in the page: the summary table as rows of cell texts.
function readSummary() {
  return [...document.querySelectorAll('#review-summary-table tr')].map((row) =>
    [...row.children].map((cell) => cell.textContent),
  );
}

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? 4. Qxf7#
const SCHOLARS_MATE = [
  ['e2', 'e4'], ['e7', 'e5'], ['d1', 'h5'], ['b8', 'c6'], ['f1', 'c4'], ['g8', 'f6'], ['h5', 'f7'],
];

test(
  'the full review shows its progress, summary, chart, accuracy bars, feedback line and badge',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Analisi');
    const depth = page.locator('#setting-fullDepth');
    await depth.fill('6');
    await depth.press('Enter');
    await depth.blur();
    await waitValue(page, () => document.querySelector('#setting-fullDepth')?.value, null, '6', 'review depth');
    await waitLong(page, () => !document.querySelector('#review-run')?.disabled, null, 'engine ready for the review');

    await playTwoPlayers(page);
    await playMoves(page, SCHOLARS_MATE, clickMove);
    await waitMainLine(page, ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);

    // The game-over card's "Analizza partita" shows the analysis tab and runs the review.
    const card = page.locator('#game-over');
    await card.waitFor({ state: 'visible' });
    await card.getByRole('button', { name: 'Analizza partita', exact: true }).click();
    assert.equal(await selectedTab(page), 'Analisi');
    await waitLong(page, () => document.querySelector('#review-summary-table') !== null, null, 'summary after the card');
    assert.equal(await card.isHidden(), true);

    // Again from the panel's button, watching the progress bar's label as it counts.
    await page.evaluate(() => {
      window.reviewProgress = [];
      const label = document.querySelector('.review-progress-label');
      new MutationObserver(() => window.reviewProgress.push(label.textContent)).observe(label, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    const run = page.locator('#review-run');
    assert.equal(await run.textContent(), 'Analizza partita intera');
    await run.click();
    await waitLong(page, () => window.reviewProgress.length > 0, null, 'progress shown');
    await waitLong(page, () => document.querySelector('#review-run')?.textContent === 'Analizza partita intera', null, 'review over');
    // The page draws the progress once a frame: counts that came within one frame are drawn as the last.
    const progress = await page.evaluate(() => window.reviewProgress);
    const counts = progress.map((label) => Number(/^(\d)\/8$/.exec(label)?.[1]));
    assert.ok(
      counts.every((count, i) => count >= 0 && count <= 8 && (i === 0 || count > counts[i - 1])),
      `progress counted up to 8: ${progress.join(' ')}`,
    );
    assert.equal(await page.locator('#review-progress').isHidden(), true);

    const summary = await page.evaluate(readSummary);
    assert.deepEqual(summary[0], ['', 'Bianco', 'Nero']);
    assert.equal(summary[1][0], 'Accuratezza');
    assert.match(summary[1][1], /^\d+\.\d%$/);
    assert.equal(summary[2][0], 'Perdita media');
    const blunders = summary.find((row) => row[0] === 'Svista');
    assert.deepEqual(blunders, ['Svista', '0', '1']);

    // The chart: a line through eight points, the blunder marked, the marker on the last move.
    assert.equal(await page.locator('#eval-chart polyline.chart-line').count(), 1);
    const points = await page.locator('#eval-chart polyline.chart-line').getAttribute('points');
    assert.equal(points.trim().split(' ').length, 8);
    assert.ok((await page.locator('#eval-chart circle.chart-mark').count()) >= 1);
    assert.equal(await page.locator('#eval-chart line.chart-current').count(), 1);

    // The accuracy bars show both sides' figures at the end of the game.
    const white = await page.locator('#accuracy-white .accuracy-value').textContent();
    const black = await page.locator('#accuracy-black .accuracy-value').textContent();
    assert.match(white, /^\d+\.\d$/);
    assert.match(black, /^\d+\.\d$/);
    assert.ok(Number(white) > Number(black), `White ${white} played better than Black ${black}`);

    // A click on the chart at the blunder's place goes there.
    const box = await page.locator('#eval-chart').boundingBox();
    const width = await page.evaluate(() => document.querySelector('#eval-chart').clientWidth);
    const x = 6 + ((width - 12) * 6) / 7;
    await page.locator('#eval-chart').click({ position: { x: x + 1, y: 60 } });
    assert.ok(box.width > 0);
    await waitValue(page, () => document.querySelector('#review-line .review-move')?.textContent, null, '3... Nf6', 'feedback move');
    const line = await page.locator('#review-line').textContent();
    assert.match(line, /^\?\?3\.\.\. Nf6 — Svista \(−\d+ cp( · meglio era \S+)?\)$/);
    const badge = page.locator('#review-badge');
    assert.equal(await badge.isVisible(), true);
    assert.equal(await badge.textContent(), '??');
    assert.equal(await badge.getAttribute('data-square'), 'f6');
    assert.equal(await badge.getAttribute('title'), 'Svista');

    // Back at the start nothing is counted yet.
    await page.keyboard.press('Home');
    await waitText(page, '#accuracy-white .accuracy-value', '–');
    assert.equal(await badge.isHidden(), true);
  }),
);
