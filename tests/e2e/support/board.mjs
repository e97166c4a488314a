// The board as the user sees it: squares as screen points (from the board's box and orientation), moves by
// click, drag and keyboard, the pieces shown, the move list and the spoken texts.

import { waitValue } from './browser.mjs';

// Runs in the page: the centre of `square` on screen, from the drawn board and its orientation.
function squareCentreInPage(square) {
  const wrap = document.getElementById('board');
  const box = wrap.querySelector('cg-board').getBoundingClientRect();
  const white = !wrap.classList.contains('orientation-black');
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = white ? file : 7 - file;
  const row = white ? 7 - rank : rank;
  const side = box.width / 8;
  return { x: box.left + (column + 0.5) * side, y: box.top + (row + 0.5) * side };
}

export function squarePoint(page, square) {
  return page.evaluate(squareCentreInPage, square);
}

export async function clickMove(page, from, to) {
  const a = await squarePoint(page, from);
  const b = await squarePoint(page, to);
  await page.mouse.click(a.x, a.y);
  await page.mouse.click(b.x, b.y);
}

export async function dragMove(page, from, to) {
  const a = await squarePoint(page, from);
  const b = await squarePoint(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

// The main line's moves in the move list of the tab shown ("Gioca" or "Mosse"; a hidden tab's list is
// drawn when the tab is shown).
const MAIN_LINE = '.tab-panel:not([hidden]) .move-list .move-grid > button.move';

// Plays `moves` ([from, to] pairs) one by one, each once the core has shown the one before (and any
// reply of Quorvel's that came with it).
export async function playMoves(page, moves, move = clickMove) {
  for (const [from, to] of moves) {
    const before = (await mainLine(page)).length;
    await move(page, from, to);
    const grew = ({ selector, count }) => document.querySelectorAll(selector).length > count;
    await waitValue(page, grew, { selector: MAIN_LINE, count: before }, true, `move ${from}-${to}`).catch(async () => {
      throw new Error(`the move ${from}-${to} was not played; moves: ${(await mainLine(page)).join(' ')}`);
    });
  }
}

// Runs in the page: the piece drawn over `point`, as "white knight", or null.
function pieceAtPoint({ x, y }) {
  const words = ['white', 'black', 'king', 'queen', 'rook', 'bishop', 'knight', 'pawn'];
  for (const piece of document.querySelectorAll('#board cg-board piece')) {
    if (piece.classList.contains('ghost') || piece.classList.contains('fading')) continue;
    const box = piece.getBoundingClientRect();
    if (x > box.left && x < box.right && y > box.top && y < box.bottom) {
      return words.filter((word) => piece.classList.contains(word)).join(' ');
    }
  }
  return null;
}

export async function waitPiece(page, square, expected) {
  return waitValue(page, pieceAtPoint, await squarePoint(page, square), expected, `piece on ${square}`);
}

function readMoves(selector) {
  return [...document.querySelectorAll(selector)].map((move) => move.firstChild?.textContent ?? '');
}

export function mainLine(page) {
  return page.evaluate(readMoves, MAIN_LINE);
}

export function waitMainLine(page, sans) {
  return waitValue(page, readMoves, MAIN_LINE, sans, 'main line');
}

// The highlighted move of the move list (its SAN), or null at the start position.
function readCurrentMove() {
  const current = document.querySelector('.tab-panel:not([hidden]) .move-list button.move[aria-current="true"]');
  return current ? current.firstChild?.textContent ?? '' : null;
}

export function waitCurrentMove(page, san) {
  return waitValue(page, readCurrentMove, null, san, 'current move');
}

export function waitSpoken(page, text) {
  const spoken = () => document.getElementById('board-announcer')?.textContent ?? null;
  return waitValue(page, spoken, null, text, 'spoken text');
}

export function orientation(page) {
  return page.evaluate(() => (document.querySelector('#board.orientation-black') ? 'black' : 'white'));
}

// Drives the keyboard cursor of the focused board; it starts on e2 and keeps its square.
export class BoardKeys {
  constructor(page, side = 'white') {
    this.page = page;
    this.side = side;
    this.cursor = 'e2';
  }

  // As a keyboard user reaches it: the cursor shows on keyboard focus, or with Enter after a click.
  async focus() {
    await this.page.getByRole('application', { name: /^Scacchiera\. Frecce/ }).focus();
    if (await this.page.locator('.board-cursor').isHidden()) await this.page.keyboard.press('Enter');
  }

  async goTo(square) {
    const sign = this.side === 'white' ? 1 : -1;
    const files = (square.charCodeAt(0) - this.cursor.charCodeAt(0)) * sign;
    const ranks = (Number(square[1]) - Number(this.cursor[1])) * sign;
    for (let i = 0; i < Math.abs(files); i++) await this.page.keyboard.press(files > 0 ? 'ArrowRight' : 'ArrowLeft');
    for (let i = 0; i < Math.abs(ranks); i++) await this.page.keyboard.press(ranks > 0 ? 'ArrowUp' : 'ArrowDown');
    this.cursor = square;
  }

  async pick(square) {
    await this.goTo(square);
    await this.page.keyboard.press('Enter');
  }
}

export async function keyboardMove(keys, from, to) {
  await keys.pick(from);
  await keys.pick(to);
}
