// Where the promotion chooser stands and in which order it lists the pieces. Pure.

import type { Orientation, PromotionLetter } from '../parts/game_parts';

export interface PromotionPiece {
  letter: PromotionLetter;
  role: 'queen' | 'rook' | 'bishop' | 'knight';
  title: string;
}

export const promotionPieces: readonly PromotionPiece[] = [
  { letter: 'q', role: 'queen', title: 'Donna' },
  { letter: 'r', role: 'rook', title: 'Torre' },
  { letter: 'b', role: 'bishop', title: 'Alfiere' },
  { letter: 'n', role: 'knight', title: 'Cavallo' },
];

export interface ChooserPlacement {
  column: number; // 0..7 from the left of the board as seen
  fromTop: boolean; // the column hangs from the top edge, else it stands on the bottom edge
  pieces: PromotionPiece[]; // top to bottom; the queen is always next to the promotion square
}

export function chooserPlacement(destination: string, orientation: Orientation): ChooserPlacement {
  const file = destination.charCodeAt(0) - 97;
  const rank = Number(destination[1]);
  const column = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 8 - rank : rank - 1;
  const fromTop = row === 0;
  const pieces = fromTop ? [...promotionPieces] : [...promotionPieces].reverse();
  return { column, fromTop, pieces };
}

export function promotionLabel(piece: PromotionPiece): string {
  return `Promuovi a ${piece.title.toLowerCase()}`;
}
