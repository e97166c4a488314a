// The board: draws the position the core sends, turns the user's moves into calls, and hosts the keyboard
// cursor, the spoken announcements and the promotion chooser.

import 'chessground/assets/chessground.cburnett.css';
import { Chessground } from 'chessground';
import type { Key } from 'chessground/types';
import type { Store } from '../store';
import { createAnnouncer } from './announcer';
import { createBoardAppearance } from './board_appearance';
import { creationConfig } from './board_config';
import { positionConfig } from './board_sync';
import { attachKeyboardCursor } from './keyboard_cursor';
import { createMoveAnnouncements } from './move_announcement';
import { premoveKey, premovePermitted, premoveStep } from './premove';
import { createPromotionChooser } from './promotion_chooser';
import type { PromotionLetter } from './promotion_layout';
import { watchReducedMotion } from './reduced_motion';
import { sideColour, type BoardParts, type Orientation } from './view_parts';

export interface BoardView {
  promotionOpen(): boolean;
  sync(): void;
}

const emptyBoard = '8/8/8/8/8/8/8/8 w - - 0 1';

export function createBoardView(area: HTMLElement, store: Store): BoardView {
  const doc = area.ownerDocument;
  const parts = (): BoardParts => store.state as BoardParts;

  const frame = doc.createElement('div');
  frame.id = 'board-frame';
  frame.className = 'board-frame';
  const boardElement = doc.createElement('div');
  boardElement.id = 'board';
  boardElement.className = 'cg-wrap';
  frame.appendChild(boardElement);
  area.appendChild(frame);
  const announcer = createAnnouncer(doc);
  area.appendChild(announcer.element);

  const chooser = createPromotionChooser(frame, frame);
  const appearance = createBoardAppearance(frame);
  const announcements = createMoveAnnouncements(announcer.say);
  let premoveBase: string | null = null;

  const orientation = (): Orientation => parts().position?.orientation ?? 'white';

  const sendMove = (from: Key, to: Key, promotion?: PromotionLetter): void => {
    const args: Record<string, unknown> = promotion ? { from, to, promotion } : { from, to };
    store.call<boolean>('userMove', args).then(
      (played) => {
        if (played !== true) sync();
      },
      () => sync(),
    );
  };

  const afterMove = (from: Key, to: Key): void => {
    // The widget accepts only listed destinations, so a pawn on the last rank is a legal promotion.
    const moved = board.state.pieces.get(to);
    if (moved?.role !== 'pawn' || (to[1] !== '8' && to[1] !== '1')) {
      sendMove(from, to);
      return;
    }
    chooser.open({
      destination: to,
      orientation: orientation(),
      colour: sideColour(parts().position?.turn ?? 'w'),
      done: (letter) => (letter ? sendMove(from, to, letter) : sync()),
    });
  };

  const motion = watchReducedMotion(doc.defaultView, (reduced) => board.set({ animation: { enabled: !reduced } }));
  const board = Chessground(
    boardElement,
    creationConfig(parts().position?.fen ?? emptyBoard, !motion.reduced, {
      afterMove,
      premoveSet: () => {
        const position = parts().position;
        premoveBase = position ? premoveKey(position.gameId, position.current) : null;
      },
      premoveUnset: () => {
        premoveBase = null;
      },
    }),
  );

  const applyPremove = (): void => {
    const { position, settings } = parts();
    const permitted = premovePermitted(settings, position, false);
    board.set({ premovable: { enabled: permitted } });
    if (!position) return;
    const step = premoveStep(permitted, premoveBase, position);
    if (step === 'keep') return;
    if (step === 'play' && board.playPremove()) return;
    board.cancelPremove();
    premoveBase = null;
  };

  const cursor = attachKeyboardCursor({
    frame,
    board,
    say: announcer.say,
    orientation,
    promotionOpen: chooser.isOpen,
  });

  function sync(): void {
    chooser.close();
    if (board.state.dom.bounds().width === 0) board.state.dom.bounds.clear();
    appearance.apply(parts().appearance);
    const position = parts().position;
    if (position) board.set(positionConfig(position, board.getFen()));
    applyPremove();
    cursor.place();
  }

  const discardGeometry = (): void => {
    board.state.dom.bounds.clear();
    requestAnimationFrame(() => board.state.dom.bounds.clear());
  };

  store.on('snapshot', () => {
    sync();
    announcements.settle(parts());
  });
  store.on('position', () => {
    sync();
    announcements.announce(parts());
  });
  store.on('settings', sync);
  store.on('training', sync);
  store.on('engine', discardGeometry);

  announcements.settle(parts());
  sync();
  return { promotionOpen: chooser.isOpen, sync };
}
