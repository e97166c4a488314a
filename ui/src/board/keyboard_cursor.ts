// Keyboard play on the focused board: a cursor moved with the arrow keys, Enter or Space to pick up a piece and
// put it down, Escape to drop the selection; each step is spoken.

import type { Api } from 'chessground/api';
import type { Key } from 'chessground/types';
import {
  cursorPlacement,
  cursorSquareName,
  isArrowKey,
  startCursor,
  stepCursor,
  type CursorSquare,
} from './cursor_layout';
import { selectionText, squareDescription } from './speech_text';
import type { Orientation } from '../parts/game_parts';

export const boardLabel =
  'Scacchiera. Frecce per spostare il cursore, Invio o Spazio per scegliere il pezzo e poi la casa di arrivo, ' +
  'Esc per annullare.';

export interface KeyboardCursorDeps {
  frame: HTMLElement; // the focusable board area
  overlay: HTMLElement; // the layer exactly over the squares
  board: Api;
  say(text: string): void;
  orientation(): Orientation;
  promotionOpen(): boolean;
}

export interface KeyboardCursor {
  // Puts the frame back on its square after the board was turned.
  place(): void;
}

export function attachKeyboardCursor(deps: KeyboardCursorDeps): KeyboardCursor {
  const { frame, board, say } = deps;
  frame.tabIndex = 0;
  frame.setAttribute('role', 'application');
  frame.setAttribute('aria-label', boardLabel);

  const marker = frame.ownerDocument.createElement('div');
  marker.className = 'board-cursor';
  marker.hidden = true;
  deps.overlay.appendChild(marker);

  let cursor: CursorSquare = startCursor;

  const place = (): void => {
    const { left, top } = cursorPlacement(cursor, deps.orientation());
    marker.style.left = `${left}%`;
    marker.style.top = `${top}%`;
  };
  const describe = (key: Key): string => squareDescription(key, board.state.pieces.get(key));
  const showAndDescribe = (): void => {
    place();
    marker.hidden = false;
    say(describe(cursorSquareName(cursor) as Key));
  };
  const destinationCount = (key: Key): number =>
    board.state.premovable.dests?.length ?? board.state.movable.dests?.get(key)?.length ?? 0;

  const select = (): void => {
    const key = cursorSquareName(cursor) as Key;
    const before = board.state.selected;
    board.selectSquare(key);
    const after = board.state.selected;
    if (after !== undefined && after !== before) say(selectionText(destinationCount(after), describe(after)));
  };

  // The arrow keys move the cursor once it is shown (the board was reached from the keyboard, or Enter or
  // Space was pressed on it); after a click on the board they step through the game as elsewhere.
  const handle = (event: KeyboardEvent): boolean => {
    if (isArrowKey(event.key)) {
      if (marker.hidden) return false;
      cursor = stepCursor(cursor, event.key, deps.orientation());
      showAndDescribe();
      return true;
    }
    if (event.key === 'Enter' || event.key === ' ') {
      if (marker.hidden) showAndDescribe();
      else select();
      return true;
    }
    if (event.key === 'Escape' && board.state.selected !== undefined) {
      board.cancelMove();
      say('Selezione annullata');
      return true;
    }
    return false;
  };

  frame.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || deps.promotionOpen()) return;
    if (!handle(event)) return;
    event.preventDefault();
    event.stopPropagation();
  });
  frame.addEventListener('focus', () => {
    if (frame.matches(':focus-visible')) showAndDescribe();
  });
  frame.addEventListener('blur', () => {
    marker.hidden = true;
  });
  place();
  return { place };
}
