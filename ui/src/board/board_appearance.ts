// Applies the appearance part: the piece set's class on the board and the square colours of the board theme.

import { applyBoardColours } from './board_colours';
import { createPieceSets, defaultPieceSet, pieceSetClass } from './piece_sets';
import type { AppearancePart } from '../parts/settings_parts';

export interface BoardAppearance {
  apply(appearance: AppearancePart | undefined): void;
}

export function createBoardAppearance(board: HTMLElement): BoardAppearance {
  const doc = board.ownerDocument;
  const pieceSets = createPieceSets(doc);
  let pieceClass = pieceSetClass(defaultPieceSet);
  board.classList.add(pieceClass);
  let squareColours = '';
  return {
    apply(appearance) {
      if (!appearance) return;
      const nextClass = pieceSets.use(appearance.pieceSet, appearance.pieceImages ?? []);
      if (nextClass !== pieceClass) {
        board.classList.replace(pieceClass, nextClass);
        pieceClass = nextClass;
      }
      const colours = `${appearance.light} ${appearance.dark}`;
      if (colours !== squareColours) {
        squareColours = colours;
        applyBoardColours(doc.documentElement, appearance.light, appearance.dark);
      }
    },
  };
}
