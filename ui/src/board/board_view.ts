// The board: draws the position the core sends, turns the user's moves into calls, and hosts the keyboard
// cursor, the spoken announcements and the promotion chooser.

import 'chessground/assets/chessground.cburnett.css';
import { Chessground } from 'chessground';
import type { Key } from 'chessground/types';
import type { Store } from '../store';
import { arrowShapes } from './analysis_arrows';
import { attachReviewBadge } from './review_badge';
import { createAnnouncer } from './announcer';
import { createBoardAppearance } from './board_appearance';
import { creationConfig } from './board_config';
import { positionConfig, sameMoveSetting } from './board_sync';
import { attachKeyboardCursor } from './keyboard_cursor';
import { createMoveAnnouncements } from './move_announcement';
import { echoedBase, premovePermitted, premoveStep } from './premove';
import { createPromotionChooser } from './promotion_chooser';
import type { PromotionLetter } from '../parts/game_parts';
import { watchReducedMotion } from './reduced_motion';
import { trainingPosition, type TrainingRunPart } from '../parts/training_parts';
import { trainingShapes } from './training_shapes';
import type { Orientation, PositionPart } from '../parts/game_parts';
import { currentKey, sideColour, type BoardParts } from './view_parts';

export interface BoardView {
  promotionOpen(): boolean;
  sync(): void;
  focus(): void;
}

const emptyBoard = '8/8/8/8/8/8/8/8 w - - 0 1';

export function createBoardView(area: HTMLElement, store: Store): BoardView {
  const doc = area.ownerDocument;
  const parts = (): BoardParts => store.state;
  // While a training run is open the board shows its puzzle instead of the game.
  const trainingRun = (): TrainingRunPart | null => store.state.training?.run ?? null;
  const shownPosition = (): PositionPart | undefined => {
    const run = trainingRun();
    return run ? trainingPosition(run.board) : parts().position;
  };

  const frame = doc.createElement('div');
  frame.id = 'board-frame';
  frame.className = 'board-frame';
  const boardElement = doc.createElement('div');
  boardElement.id = 'board';
  boardElement.className = 'cg-wrap';
  frame.appendChild(boardElement);
  // Sized by the widget to its squares, so that the cursor and the chooser stand on them at every size.
  const overlay = doc.createElement('div');
  overlay.className = 'board-overlay';
  frame.appendChild(overlay);
  area.appendChild(frame);
  const announcer = createAnnouncer(doc);
  area.appendChild(announcer.element);

  const chooser = createPromotionChooser(overlay, frame);
  const badge = attachReviewBadge(overlay);
  const drawBadge = () => badge.draw(store.state.review?.badge);
  const appearance = createBoardAppearance(frame);
  const announcements = createMoveAnnouncements(announcer.say);

  // The core's position the widget was last set to, counted so that a move reported after a later
  // resynchronisation (the widget reports moves a moment after the gesture) is known as overtaken.
  let shown: PositionPart | undefined;
  let syncCount = 0;
  // Set while the widget shows a move of the user's that the core has not shown back yet: the key of the
  // position it was made from.
  let localMoveBase: string | null = null;
  // The position the chooser was opened on.
  let chooserBase: PositionPart | null = null;
  // The key of the position a pending premove was made from; a premove entered on top of the user's unconfirmed
  // move waits for the core to show that move.
  let premoveBase: string | null = null;
  let premoveAwaitsEcho = false;

  const orientation = (): Orientation => shownPosition()?.orientation ?? 'white';

  const sendMove = (from: Key, to: Key, promotion?: PromotionLetter): void => {
    const args = promotion ? { from, to, promotion } : { from, to };
    store.call(trainingRun() ? 'trainingMove' : 'userMove', args).then(
      (played) => {
        if (played !== true) sync();
      },
      () => sync(),
    );
  };

  // `base` is the position the move was made on.
  const afterMove = (base: PositionPart, from: Key, to: Key): void => {
    localMoveBase = currentKey(base);
    if (base.promotions?.[from]?.includes(to) !== true) {
      sendMove(from, to);
      return;
    }
    chooserBase = base;
    chooser.open({
      destination: to,
      orientation: base.orientation,
      colour: sideColour(base.turn),
      done: (letter) => (letter ? sendMove(from, to, letter) : sync()),
    });
  };

  const bindMoves = (position: PositionPart | undefined): void => {
    const count = syncCount;
    const after = (from: Key, to: Key): void => {
      if (count === syncCount && position) afterMove(position, from, to);
    };
    board.set({ movable: { events: { after } } });
  };

  const motion = watchReducedMotion(doc.defaultView, (reduced) => board.set({ animation: { enabled: !reduced } }));
  const board = Chessground(
    boardElement,
    creationConfig(shownPosition()?.fen ?? emptyBoard, !motion.reduced, frame, {
      premoveSet: () => {
        premoveAwaitsEcho = localMoveBase !== null;
        premoveBase = shown && !premoveAwaitsEcho ? currentKey(shown) : null;
      },
      premoveUnset: () => {
        premoveBase = null;
        premoveAwaitsEcho = false;
      },
    }),
  );

  const forgetPremove = (): void => {
    board.cancelPremove();
    premoveBase = null;
    premoveAwaitsEcho = false;
  };

  // Switches premove on or off; a premove no longer permitted is dropped.
  const applyPremovePermission = (): boolean => {
    const permitted = premovePermitted(parts().play);
    board.set({ premovable: { enabled: permitted } });
    if (!permitted) forgetPremove();
    return permitted;
  };

  const applyPremove = (position: PositionPart): void => {
    if (premoveAwaitsEcho && localMoveBase !== null) {
      premoveAwaitsEcho = false;
      premoveBase = echoedBase(localMoveBase, position);
    }
    const step = premoveStep(applyPremovePermission(), premoveBase, position);
    if (step === 'keep') return;
    if (step === 'play' && board.playPremove()) return;
    forgetPremove();
  };

  const cursor = attachKeyboardCursor({
    frame,
    overlay,
    board,
    say: announcer.say,
    orientation,
    promotionOpen: chooser.isOpen,
  });

  // The analysis arrows the widget was last given, by key: analysis updates arrive many times a second.
  let arrowKey = '';
  const applyArrows = (): void => {
    // A board without a size (hidden, not laid out yet) draws nothing; arrows come back with its size.
    if (board.state.dom.bounds().width === 0) {
      board.state.dom.bounds.clear();
      if (arrowKey !== '') board.setAutoShapes([]);
      arrowKey = '';
      return;
    }
    const run = trainingRun();
    const arrows = run ? trainingShapes(run.board.shapes) : arrowShapes(parts().analysis?.arrows);
    if (arrows.key === arrowKey) return;
    arrowKey = arrows.key;
    board.setAutoShapes(arrows.shapes);
  };
  let arrowFrame = 0;
  new ResizeObserver(() => {
    arrowKey = '\u0000';
    cancelAnimationFrame(arrowFrame);
    arrowFrame = requestAnimationFrame(applyArrows);
  }).observe(frame);

  function sync(): void {
    chooser.close();
    chooserBase = null;
    syncCount += 1;
    if (board.state.dom.bounds().width === 0) board.state.dom.bounds.clear();
    appearance.apply(parts().appearance);
    const position = shownPosition();
    shown = position;
    bindMoves(position);
    if (position) {
      board.set(positionConfig(position, board.getFen()));
      applyPremove(position);
    } else {
      applyPremovePermission();
    }
    localMoveBase = null;
    cursor.place();
    applyArrows();
    drawBadge();
  }

  // What a settings change alters on the board; an open chooser stays open.
  const applySettings = (): void => {
    appearance.apply(parts().appearance);
    applyPremovePermission();
    applyArrows();
  };

  const discardGeometry = (): void => {
    board.state.dom.bounds.clear();
    requestAnimationFrame(() => board.state.dom.bounds.clear());
  };

  // A new position resynchronises the board, unless the chooser is open on a position that only came again
  // (the core also sends an unchanged position after a settings change); a settings change alone leaves an
  // open chooser open.
  store.on(['snapshot', 'position', 'training', 'settings', 'analysis', 'review', 'engine'], ({ events }) => {
    if (events.has('engine')) discardGeometry();
    if (events.has('snapshot')) {
      sync();
      announcements.settle(parts());
      return;
    }
    const chooserStays =
      !events.has('training') && chooserBase !== null && chooser.isOpen() && sameMoveSetting(chooserBase, shownPosition());
    if (events.has('training') || (events.has('position') && !chooserStays)) {
      sync();
      if (events.has('position')) announcements.announce(parts());
      return;
    }
    if (events.has('position') || events.has('settings')) applySettings();
    else if (events.has('analysis')) applyArrows();
    if (events.has('review')) drawBadge();
  });

  announcements.settle(parts());
  sync();
  return { promotionOpen: chooser.isOpen, sync, focus: () => frame.focus({ preventScroll: true }) };
}
