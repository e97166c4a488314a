// Piece images per set. The default set comes with the board's style sheet; the others are bound to the pieces
// by style rules scoped by the set's class on the board, each set's rules installed once.

import { glyphPieceUrl } from './glyph_pieces';
import type { PieceColour, PieceRole } from './speech_text';
import type { PieceImagePart } from '../parts/settings_parts';

export const defaultPieceSet = 'varnet';

const roles: readonly PieceRole[] = ['king', 'queen', 'rook', 'bishop', 'knight', 'pawn'];
const colours: readonly PieceColour[] = ['white', 'black'];

const roleOfLetter: Record<string, PieceRole> = {
  K: 'king',
  Q: 'queen',
  R: 'rook',
  B: 'bishop',
  N: 'knight',
  P: 'pawn',
};

export interface PieceImage {
  role: PieceRole;
  colour: PieceColour;
  url: string;
}

export function pieceSetClass(set: string): string {
  return `pieces-${set}`;
}

// The board and the promotion chooser both draw pieces as <piece> elements inside a .cg-wrap.
export function pieceSetRules(set: string, images: readonly PieceImage[]): string {
  return images
    .map((image) => `.${pieceSetClass(set)} .cg-wrap piece.${image.role}.${image.colour}{background-image:url("${image.url}")}`)
    .join('\n');
}

export function glyphImages(): PieceImage[] {
  return colours.flatMap((colour) => roles.map((role) => ({ role, colour, url: glyphPieceUrl(role, colour) })));
}

export function fileImages(parts: readonly PieceImagePart[]): PieceImage[] {
  const images: PieceImage[] = [];
  for (const part of parts) {
    const role = roleOfLetter[part.letter];
    if (!role) continue;
    images.push({ role, colour: part.colour === 'w' ? 'white' : 'black', url: `/${part.path}` });
  }
  return images;
}

export interface PieceSets {
  // Installs the set's rules if needed and returns the class to put on the board.
  use(set: string, images: readonly PieceImagePart[]): string;
}

export function createPieceSets(doc: Document): PieceSets {
  const sheet = doc.createElement('style');
  sheet.id = 'board-piece-sets';
  doc.head.appendChild(sheet);
  const installed = new Set<string>([defaultPieceSet]);
  const install = (set: string, images: readonly PieceImage[]): void => {
    installed.add(set);
    sheet.textContent += pieceSetRules(set, images) + '\n';
  };
  install('glyph', glyphImages());
  return {
    use(set, images) {
      if (!installed.has(set)) {
        const files = fileImages(images);
        if (files.length === 0) return pieceSetClass(defaultPieceSet);
        install(set, files);
      }
      return pieceSetClass(set);
    },
  };
}
