// A two-player game played by clicks to checkmate: status line, game-over card, archive.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { clickMove, playMoves, waitMainLine } from './support/board.mjs';
import { launchBrowser, reload, statusText, waitText, withApp } from './support/browser.mjs';
import { coreSnapshot } from './support/core_socket.mjs';
import { playTwoPlayers } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

test(
  "fool's mate by clicks ends the game with 0-1, the card closes and the game is archived",
  withApp(() => browser, async ({ page, server }) => {
    await playTwoPlayers(page);
    assert.equal(await statusText(page), 'Tocca al Bianco');

    await playMoves(page, [['f2', 'f3']], clickMove);
    assert.equal(await statusText(page), 'Tocca al Nero');
    await playMoves(page, [['e7', 'e5'], ['g2', 'g4'], ['d8', 'h4']], clickMove);
    await waitMainLine(page, ['f3', 'e5', 'g4', 'Qh4#']);
    await waitText(page, '#status-left', 'Scacco matto! Vince il Nero.');

    const card = page.locator('#game-over');
    assert.equal(await card.isVisible(), true);
    assert.equal(await card.locator('#game-over-result').textContent(), '0-1');
    assert.equal(await card.locator('#game-over-message').textContent(), 'Scacco matto! Vince il Nero.');
    const buttons = await card.getByRole('button').allTextContents();
    assert.deepEqual(buttons, ['Nuova partita', 'Analizza partita', 'Chiudi']);

    await card.getByRole('button', { name: 'Chiudi' }).click();
    await card.waitFor({ state: 'hidden' });
    // Closed with the mouse, the card leaves the focus to the window: ← steps back through the game.
    assert.notEqual(await page.evaluate(() => document.activeElement?.id), 'board-frame');
    assert.equal(await page.locator('.board-cursor').isHidden(), true);
    assert.equal(await statusText(page), 'Scacco matto! Vince il Nero.');
    await page.keyboard.press('ArrowLeft');
    await waitText(page, '#status-left', 'Tocca al Nero');
    await page.keyboard.press('ArrowRight');
    await waitText(page, '#status-left', 'Scacco matto! Vince il Nero.');

    const { archive } = await coreSnapshot(page, server.key);
    assert.equal(archive.length, 1);
    assert.equal(archive[0].result, '0-1');
    assert.equal(archive[0].plies, 4);

    // The page keeps nothing of its own: after a reload it shows the finished game again, card included.
    await reload(page);
    await waitMainLine(page, ['f3', 'e5', 'g4', 'Qh4#']);
    await card.waitFor({ state: 'visible' });
    assert.equal(await card.locator('#game-over-result').textContent(), '0-1');

    // "Nuova partita" on the card starts a new game; the finished one stays archived once.
    await card.getByRole('button', { name: 'Nuova partita' }).click();
    await waitMainLine(page, []);
    await card.waitFor({ state: 'hidden' });
    await waitText(page, '#status-left', 'Tocca al Bianco');
    assert.equal((await coreSnapshot(page, server.key)).archive.length, 1);
  }),
);
