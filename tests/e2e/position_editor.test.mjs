// The position editor's dialog: its board drawn in the board colours, its buttons in view at every window
// size with the board shrinking first, and castling boxes that offer only what the board allows.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, waitValue, withApp } from './support/browser.mjs';
import { playTwoPlayers, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

async function openEditor(page) {
  await selectTab(page, 'Mosse');
  await page.getByRole('button', { name: 'Editor posizione…', exact: true }).click();
  // The core has sent the current position's fields.
  await waitValue(page, () => document.querySelectorAll('#position-editor cg-board piece').length, null, 32, 'pieces');
  return page.locator('#position-editor');
}

// Runs in the page: the editor's board and buttons against the dialog's visible box and the window.
function editorLayout() {
  const dialog = document.getElementById('position-editor').getBoundingClientRect();
  const board = document.querySelector('#position-editor cg-board');
  const inView = (element) => {
    const box = element.getBoundingClientRect();
    return box.top >= dialog.top && box.bottom <= dialog.bottom && box.bottom <= window.innerHeight && box.height > 0;
  };
  return {
    board: Math.round(board.getBoundingClientRect().width),
    squares: getComputedStyle(board).backgroundImage.startsWith('url('),
    buttons: ['editor-cancel', 'editor-use'].every((id) => inView(document.getElementById(id))),
  };
}

test(
  'the editor board shows its squares and the buttons stay in view, the board shrinking first',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await openEditor(page);
    const sizes = [
      [1600, 1000, 400],
      [1280, 860, 400],
      [1024, 600, 180],
      [420, 600, 120],
    ];
    for (const [width, height, smallestBoard] of sizes) {
      await page.setViewportSize({ width, height });
      const layout = await page.evaluate(editorLayout);
      assert.equal(layout.squares, true, `light and dark squares at ${width}×${height}`);
      assert.equal(layout.buttons, true, `buttons in view at ${width}×${height}`);
      assert.ok(layout.board >= smallestBoard, `board of ${layout.board} px at ${width}×${height}`);
    }
  }),
);

test(
  'a king off its square has no castling box to tick, and the game stays standard unless Chess960 is chosen',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    const editor = await openEditor(page);
    await editor.getByRole('button', { name: 'Svuota', exact: true }).click();
    await editor.getByRole('button', { name: 'Usa questa posizione', exact: true }).click();
    await waitValue(page, () => document.getElementById('editor-message')?.textContent, null, 'FEN non valida: manca il re bianco.', 'refusal');

    const place = async (label, square) => {
      await editor.getByRole('button', { name: label, exact: true }).click();
      const point = await page.evaluate((sq) => {
        const board = document.querySelector('#position-editor cg-board').getBoundingClientRect();
        const side = board.width / 8;
        return { x: board.left + (sq.charCodeAt(0) - 97 + 0.5) * side, y: board.top + (8 - Number(sq[1]) + 0.5) * side };
      }, square);
      await page.mouse.click(point.x, point.y);
    };
    await place('white king', 'g1');
    await place('white rook', 'a1');
    await place('black king', 'e8');
    const boxes = () => ['wk', 'wq', 'bk', 'bq'].map((id) => document.getElementById(`editor-castle-${id}`).disabled);
    await waitValue(page, boxes, null, [true, true, true, true], 'no castling allowed');
    await editor.locator('#editor-chess960').check();
    await waitValue(page, boxes, null, [true, false, true, true], 'the a1 rook castles in Chess960');
    await editor.locator('#editor-castle-wq').check();
    await editor.locator('#editor-chess960').uncheck();
    await waitValue(page, boxes, null, [true, true, true, true], 'standard again');
    await editor.getByRole('button', { name: 'Usa questa posizione', exact: true }).click();
    await waitValue(page, () => document.getElementById('position-editor')?.open, null, false, 'editor closed');
    await waitValue(page, () => document.querySelector('#fen-field')?.value, null, '4k3/8/8/8/8/8/8/R5K1 w - - 0 1', 'FEN');
  }),
);
