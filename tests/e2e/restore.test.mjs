// The game, the move shown and the selected tab come back after a reload and after a restart.

import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { playMoves, waitCurrentMove, waitMainLine, waitPiece } from './support/board.mjs';
import { launchBrowser, openPage, reload, statusText, withApp } from './support/browser.mjs';
import { playTwoPlayers, selectedTab, selectTab } from './support/panels.mjs';
import { newDataHome, startServer } from './support/server.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const MOVES = ['e4', 'e5', 'Nf3'];

async function expectRestored(page) {
  await waitMainLine(page, MOVES);
  await waitCurrentMove(page, 'e5');
  await waitPiece(page, 'e5', 'black pawn');
  await waitPiece(page, 'g1', 'white knight');
  assert.equal(await statusText(page), 'Tocca al Bianco');
  assert.equal(await selectedTab(page), 'Mosse');
  assert.equal(await page.locator('#panel-moves').isVisible(), true);
}

async function playAndLeave(page) {
  await playTwoPlayers(page);
  await playMoves(page, [['e2', 'e4'], ['e7', 'e5'], ['g1', 'f3']]);
  await page.locator('#nav-bar').getByRole('button', { name: 'Mossa precedente (←)' }).click();
  await waitCurrentMove(page, 'e5');
  await selectTab(page, 'Mosse');
  // The moves tab was hidden while the moves were made: its list is drawn when it is shown.
  await waitMainLine(page, MOVES);
  await waitCurrentMove(page, 'e5');
}

test(
  'a reload shows the same game, move and tab',
  withApp(() => browser, async ({ page }) => {
    await playAndLeave(page);
    await reload(page);
    await expectRestored(page);
  }),
);

test('a restarted program shows the same game, move, tab and mode', async () => {
  const dataHome = await newDataHome();
  try {
    const first = await startServer({ dataHome });
    try {
      const { page, context, errors } = await openPage(browser, first);
      await playAndLeave(page);
      await context.close();
      assert.deepEqual(errors, []);
    } finally {
      assert.deepEqual(await first.stop(), { code: 0, signal: null });
    }

    const second = await startServer({ dataHome });
    let opened = null;
    try {
      opened = await openPage(browser, second);
      const { page, errors } = opened;
      await expectRestored(page);
      await selectTab(page, 'Gioca');
      const mode = page.getByRole('group', { name: 'Modalità', exact: true });
      assert.equal(await mode.getByRole('button', { name: 'Due giocatori' }).getAttribute('aria-pressed'), 'true');
      assert.deepEqual(errors, []);
    } finally {
      await opened?.context.close();
      await second.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});
