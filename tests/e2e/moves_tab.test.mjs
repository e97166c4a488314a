// The "Mosse" tab: the opening bar and book, the move context menu, annotations, the PGN box, the
// archive and the position editor.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { clickMove, playMoves, squarePoint, waitCurrentMove, waitMainLine, waitPiece } from './support/board.mjs';
import { launchBrowser, statusText, waitText, waitValue, withApp } from './support/browser.mjs';
import { playTwoPlayers, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const VARIATION_MOVES = '#moves-move-list .variation-line button.move';

function readTexts(selector) {
  return [...document.querySelectorAll(selector)].map((element) => element.firstChild?.textContent ?? '');
}

function waitVariation(page, sans) {
  return waitValue(page, readTexts, VARIATION_MOVES, sans, 'variation moves');
}

function boxValue(selector) {
  return document.querySelector(selector)?.value ?? null;
}

async function moveButton(page, san, where = '#moves-move-list') {
  return page.locator(`${where} button.move`).filter({ hasText: new RegExp(`^${san.replace(/[+]/g, '\\+')}`) }).first();
}

async function menuItem(page, name) {
  return page.locator('#move-menu').getByRole('menuitem', { name, exact: true });
}

test(
  'the opening bar and book follow the game; a variation, a glyph and a comment reach the PGN and read back',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await selectTab(page, 'Mosse');
    // The book is there from the start position, ordered as the user's language orders the moves.
    await waitValue(page, () => document.querySelector('#book-moves button')?.dataset.san ?? null, null, 'a3', 'first book move');

    await playMoves(page, [['e2', 'e4'], ['e7', 'e5']]);
    await waitText(page, '#opening-bar', 'C20 · King\'s Pawn Game');
    // A book button plays its move.
    await page.locator('#book-moves button[data-san="Nf3"]').click();
    await waitMainLine(page, ['e4', 'e5', 'Nf3']);
    await waitText(page, '#opening-bar', 'C40 · King\'s Knight Opening');

    // Back to 1... e5 and another second move: a variation.
    await (await moveButton(page, 'e5')).click();
    await waitCurrentMove(page, 'e5');
    await clickMove(page, 'b1', 'c3');
    await waitVariation(page, ['Nc3']);
    await waitText(page, '#opening-bar', 'C25 · Vienna Game');
    assert.equal(await page.locator('#variation-row').isVisible(), true);

    // A glyph and a comment for the variation move.
    await page.locator('#annotation-box').getByRole('button', { name: 'Mossa interessante' }).click();
    await page.locator('#move-comment').fill('la Viennese');
    await page.locator('#move-comment').blur();
    await waitValue(page, () => document.querySelector('#moves-move-list .variation-line .move-comment') !== null, null, true, 'comment mark');

    // The context menu on the main-line move offers no variation actions; on the variation it does.
    await (await moveButton(page, 'Nf3')).click({ button: 'right' });
    assert.equal(await (await menuItem(page, 'Promuovi a linea principale')).isDisabled(), true);
    assert.equal(await (await menuItem(page, 'Elimina da qui')).isDisabled(), false);
    await page.keyboard.press('Escape');
    await waitValue(page, () => document.getElementById('move-menu') === null, null, true, 'menu closed');

    // The live review's evaluations, when they came in first, are kept in the PGN beside the moves and the
    // comment; the lines are wrapped wherever a blank falls.
    const pgn = await waitValue(page, boxValue, '#pgn-box',
      /2\.\s+Nf3\s+(\{\[%eval\s+[^\]]+\]\}\s+)?\(2\.\s+Nc3\s+\$5\s+\{(\[%eval\s+[^\]]+\]\s+)?la\s+Viennese\}\)/, 'exported PGN');

    // Promote the variation from the context menu: Nc3 becomes the main line.
    await (await moveButton(page, 'Nc3')).click({ button: 'right' });
    await (await menuItem(page, 'Promuovi a linea principale')).click();
    await waitMainLine(page, ['e4', 'e5', 'Nc3']);
    await waitVariation(page, ['Nf3']);

    // The text exported before reads back into the same game.
    await page.locator('#pgn-box').fill(pgn);
    await page.getByRole('button', { name: 'Importa PGN', exact: true }).click();
    await waitText(page, '#pgn-message', 'PGN importato.');
    await waitMainLine(page, ['e4', 'e5', 'Nf3']);
    await waitVariation(page, ['Nc3']);
  }),
);

test(
  'a header edit reaches the PGN; the PGN box keeps typed text until "Ripristina"; bad input gets its message',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await selectTab(page, 'Mosse');
    const white = page.getByRole('textbox', { name: 'Bianco', exact: true });
    await white.fill('Anna Bianchi');
    await white.blur();
    await waitValue(page, boxValue, '#pgn-box', /\[White "Anna Bianchi"\]/, 'White header in the PGN');

    await page.locator('#pgn-box').fill('testo mio');
    await playMoves(page, [['e2', 'e4']]);
    assert.equal(await page.evaluate(boxValue, '#pgn-box'), 'testo mio');
    await page.getByRole('button', { name: 'Importa PGN', exact: true }).click();
    await waitValue(page, () => document.getElementById('pgn-message')?.classList.contains('error'), null, true, 'import error');
    assert.equal(await page.evaluate(boxValue, '#pgn-box'), 'testo mio');
    await page.getByRole('button', { name: 'Ripristina', exact: true }).click();
    await waitValue(page, boxValue, '#pgn-box', /1\. e4/, 'restored PGN');

    await page.locator('#pgn-box').fill('   ');
    await page.getByRole('button', { name: 'Importa PGN', exact: true }).click();
    await waitText(page, '#pgn-message', 'Incolla prima un PGN.');

    await page.locator('#fen-field').fill('8/8/8/8/8/8/8/8 w - - 0 1\u0000\u00ff');
    await page.getByRole('button', { name: 'Carica FEN', exact: true }).click();
    await waitValue(page, () => document.getElementById('fen-message')?.classList.contains('error'), null, true, 'FEN error');
    await waitMainLine(page, ['e4']);
  }),
);

test(
  'a saved game reopens from the archive, and a filter finds it by player',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await playMoves(page, [['d2', 'd4'], ['d7', 'd5']]);
    await selectTab(page, 'Mosse');
    await page.getByRole('button', { name: 'Salva partita corrente', exact: true }).click();
    await waitValue(page, () => document.querySelectorAll('.archive-item').length, null, 1, 'archived games');

    await selectTab(page, 'Gioca');
    await page.locator('#play-new-game').click();
    await selectTab(page, 'Mosse');
    await waitMainLine(page, []);

    await page.locator('#archive-search').fill('nessuno-con-questo-nome');
    await waitValue(page, () => document.querySelectorAll('.archive-item').length, null, 0, 'filtered out');
    assert.equal(await page.locator('.archive-none').isVisible(), true);
    await page.locator('#archive-search').fill('Giocatore');
    await waitValue(page, () => document.querySelectorAll('.archive-item').length, null, 1, 'found by player');
    await page.locator('#archive-search').fill('');
    await page.locator('.archive-item').getByRole('button', { name: 'Riapri', exact: true }).click();
    await waitMainLine(page, ['d4', 'd5']);
    await waitText(page, '#opening-bar', /^D00 · /);
  }),
);

test(
  'the position editor refuses an empty board and starts a game from a set-up position',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await selectTab(page, 'Mosse');
    await page.getByRole('button', { name: 'Editor posizione…', exact: true }).click();
    const editor = page.locator('#position-editor');
    await editor.getByRole('button', { name: 'Svuota', exact: true }).click();
    await editor.getByRole('button', { name: 'Usa questa posizione', exact: true }).click();
    await waitValue(page, () => document.getElementById('editor-message')?.textContent ?? '', null, 'FEN non valida: manca il re bianco.', 'editor message');

    const place = async (label, square) => {
      await editor.getByRole('button', { name: label, exact: true }).click();
      const box = await page.evaluate((sq) => {
        const board = document.querySelector('#position-editor cg-board').getBoundingClientRect();
        const side = board.width / 8;
        return { x: board.left + (sq.charCodeAt(0) - 97 + 0.5) * side, y: board.top + (8 - Number(sq[1]) + 0.5) * side };
      }, square);
      await page.mouse.click(box.x, box.y);
    };
    await place('white king', 'e1');
    await place('white rook', 'h1');
    await place('black king', 'e8');
    await editor.locator('#editor-castle-wk').check();
    await editor.getByRole('button', { name: 'Usa questa posizione', exact: true }).click();
    await waitValue(page, () => document.getElementById('position-editor')?.open, null, false, 'editor closed');
    await waitValue(page, boxValue, '#fen-field', '4k3/8/8/8/8/8/8/4K2R w K - 0 1', 'FEN of the new game');
    await waitPiece(page, 'h1', 'white rook');
    assert.match(await statusText(page), /Tocca al Bianco/);
  }),
);
