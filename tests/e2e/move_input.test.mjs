// Moves by drag and by keyboard, and the spoken texts of the keyboard board.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  BoardKeys,
  dragMove,
  keyboardMove,
  playMoves,
  waitCurrentMove,
  waitMainLine,
  waitPiece,
  waitSpoken,
} from './support/board.mjs';
import { launchBrowser, statusText, waitText, withApp } from './support/browser.mjs';
import { playTwoPlayers } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

test(
  "scholar's mate by dragging the pieces ends the game with 1-0",
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    const opening = [['e2', 'e4'], ['e7', 'e5'], ['f1', 'c4'], ['b8', 'c6'], ['d1', 'h5'], ['g8', 'f6']];
    await playMoves(page, opening, dragMove);
    await waitPiece(page, 'c4', 'white bishop');
    await waitPiece(page, 'f1', null);
    await playMoves(page, [['h5', 'f7']], dragMove);
    await waitMainLine(page, ['e4', 'e5', 'Bc4', 'Nc6', 'Qh5', 'Nf6', 'Qxf7#']);
    await waitText(page, '#status-left', 'Scacco matto! Vince il Bianco.');
    await waitText(page, '#game-over-result', '1-0');
    await waitPiece(page, 'f7', 'white queen');
  }),
);

test(
  'the board is played from the keyboard and every step is spoken',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    const keys = new BoardKeys(page);
    await keys.focus();
    await waitSpoken(page, 'e2, Pedone bianco');

    await keys.goTo('f2');
    await waitSpoken(page, 'f2, Pedone bianco');
    await page.keyboard.press('Enter');
    await waitSpoken(page, 'Selezionato. 2 mosse possibili. f2, Pedone bianco');
    await page.keyboard.press('Escape');
    await waitSpoken(page, 'Selezione annullata');
    // The cursor stops at the edge and says where it is again.
    await keys.goTo('f1');
    await page.keyboard.press('ArrowDown');
    await waitSpoken(page, 'f1, Alfiere bianco');
    await keys.goTo('f3');
    await waitSpoken(page, 'f3, vuota');

    // A piece of the side not to move can be picked up but has nowhere to go.
    await keys.pick('e7');
    await waitSpoken(page, 'Selezionato, nessuna mossa. e7, Pedone nero');
    await page.keyboard.press('Escape');

    await keyboardMove(keys, 'f2', 'f3');
    await waitSpoken(page, 'Bianco: Pedone f3');
    assert.equal(await statusText(page), 'Tocca al Nero');
    await keyboardMove(keys, 'e7', 'e5');
    await waitSpoken(page, 'Nero: Pedone e5');
    await keyboardMove(keys, 'g2', 'g4');
    await waitSpoken(page, 'Bianco: Pedone g4');
    await keyboardMove(keys, 'd8', 'h4');
    await waitSpoken(page, 'Nero: Donna h4, scacco matto. Scacco matto! Vince il Nero.');
    await waitMainLine(page, ['f3', 'e5', 'g4', 'Qh4#']);

    // While the board has the focus the arrows move the cursor, not the game; away from it they do.
    await page.keyboard.press('ArrowLeft');
    await waitSpoken(page, 'g4, Pedone bianco');
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('ArrowLeft');
    await waitCurrentMove(page, 'g4');
    await waitSpoken(page, 'Bianco: Pedone g4');
  }),
);
