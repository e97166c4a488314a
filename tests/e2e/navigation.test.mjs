// Taking a move back, stepping through the game by keys and buttons, and turning the board.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { orientation, playMoves, waitCurrentMove, waitMainLine, waitPiece, waitSpoken } from './support/board.mjs';
import { launchBrowser, statusText, waitText, waitValue, withApp } from './support/browser.mjs';
import { playTwoPlayers, selectedTab, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const NAV = [
  'Inizio (Home)',
  'Mossa precedente (←)',
  'Mossa successiva (→)',
  'Fine (End)',
  'Gira la scacchiera (F)',
];

// Which navigation buttons are enabled, in bar order.
function waitNavEnabled(page, enabled) {
  return waitValue(
    page,
    (names) => names.map((name) => !document.querySelector(`#nav-bar button[aria-label="${name}"]`).disabled),
    NAV,
    enabled,
    'enabled navigation buttons',
  );
}

async function pressOnPage(page, key) {
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press(key);
}

test(
  '"Annulla mossa" takes the last move back; keys and buttons step through the game',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    const undo = page.getByRole('button', { name: 'Annulla mossa', exact: true });
    assert.equal(await undo.isDisabled(), true);
    await waitNavEnabled(page, [false, false, false, false, true]);

    await playMoves(page, [['e2', 'e4'], ['e7', 'e5'], ['g1', 'f3'], ['b8', 'c6']]);
    await waitNavEnabled(page, [true, true, false, false, true]);
    await undo.click();
    await waitMainLine(page, ['e4', 'e5', 'Nf3']);
    await waitPiece(page, 'b8', 'black knight');
    await waitText(page, '#status-left', 'Tocca al Nero');

    await pressOnPage(page, 'ArrowLeft');
    await waitCurrentMove(page, 'e5');
    await waitSpoken(page, 'Nero: Pedone e5');
    await waitPiece(page, 'f3', null);
    await waitNavEnabled(page, [true, true, true, true, true]);
    await pressOnPage(page, 'Home');
    await waitCurrentMove(page, null);
    await waitSpoken(page, 'Posizione iniziale');
    await waitPiece(page, 'e2', 'white pawn');
    await waitNavEnabled(page, [false, false, true, true, true]);
    await pressOnPage(page, 'ArrowRight');
    await waitCurrentMove(page, 'e4');
    // A tab clicked last keeps the focus and leaves the keys to the game.
    await selectTab(page, 'Mosse');
    await page.keyboard.press('ArrowRight');
    await waitCurrentMove(page, 'e5');
    await page.keyboard.press('End');
    await waitCurrentMove(page, 'Nf3');
    assert.equal(await selectedTab(page), 'Mosse');
    await waitNavEnabled(page, [true, true, false, false, true]);

    const nav = (name) => page.locator('#nav-bar').getByRole('button', { name, exact: true });
    await nav('Inizio (Home)').click();
    await waitCurrentMove(page, null);
    await nav('Mossa successiva (→)').click();
    await waitCurrentMove(page, 'e4');
    await nav('Fine (End)').click();
    await waitCurrentMove(page, 'Nf3');
    await nav('Mossa precedente (←)').click();
    await waitCurrentMove(page, 'e5');
    // Stepping around changes nothing in the game.
    await waitMainLine(page, ['e4', 'e5', 'Nf3']);
    assert.equal(await statusText(page), 'Tocca al Bianco');
  }),
);

// Runs in the page: the file letters of the coordinates from left to right on screen.
function filesOnScreen() {
  const letters = [...document.querySelectorAll('#board coords.files coord')];
  return letters
    .map((coord) => ({ x: coord.getBoundingClientRect().left, letter: coord.textContent }))
    .sort((a, b) => a.x - b.x)
    .map((coord) => coord.letter)
    .join('');
}

test(
  '"Gira" and F turn the board; it stays silent',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await playMoves(page, [['e2', 'e4']]);
    await waitSpoken(page, 'Bianco: Pedone e4');
    assert.equal(await orientation(page), 'white');
    assert.equal(await page.evaluate(filesOnScreen), 'abcdefgh');

    await page.getByRole('button', { name: 'Gira', exact: true }).click();
    await waitValue(page, filesOnScreen, null, 'hgfedcba', 'files from left to right');
    assert.equal(await orientation(page), 'black');
    // The white king now stands at the top of the board.
    const king = await page.locator('#board piece.white.king').boundingBox();
    const board = await page.locator('#board cg-board').boundingBox();
    assert.ok(king.y < board.y + board.height / 8, 'white king at the top');
    await waitPiece(page, 'e4', 'white pawn');

    await pressOnPage(page, 'F');
    await waitValue(page, filesOnScreen, null, 'abcdefgh', 'files from left to right');
    await pressOnPage(page, 'f');
    await waitValue(page, filesOnScreen, null, 'hgfedcba', 'files from left to right');
    assert.equal(await page.locator('#board-announcer').textContent(), 'Bianco: Pedone e4');
    // Turning the board is no move.
    await waitMainLine(page, ['e4']);
  }),
);

test(
  'a new game is announced even when the old one stood at its start',
  withApp(() => browser, async ({ page }) => {
    await page.getByRole('application', { name: /^Scacchiera\. Frecce/ }).focus();
    await waitSpoken(page, 'e2, Pedone bianco');
    await page.locator('#app-header').getByRole('button', { name: 'Nuova partita' }).click();
    await waitSpoken(page, 'Posizione iniziale');
  }),
);
