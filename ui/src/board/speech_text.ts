// Spoken texts of the board: square descriptions and move announcements. Pure functions.

import type { GameNodePart, Side } from '../parts/game_parts';

export type PieceRole = 'king' | 'queen' | 'rook' | 'bishop' | 'knight' | 'pawn';
export type PieceColour = 'white' | 'black';

const roleNames: Record<PieceRole, string> = {
  king: 'Re',
  queen: 'Donna',
  rook: 'Torre',
  bishop: 'Alfiere',
  knight: 'Cavallo',
  pawn: 'Pedone',
};

const sanLetterNames: Record<string, string> = {
  K: 'Re',
  Q: 'Donna',
  R: 'Torre',
  B: 'Alfiere',
  N: 'Cavallo',
};

const promotionNames: Record<string, string> = {
  q: 'donna',
  r: 'torre',
  b: 'alfiere',
  n: 'cavallo',
};

export function squareDescription(square: string, piece?: { role: PieceRole; color: PieceColour }): string {
  if (!piece) return `${square}, vuota`;
  return `${square}, ${roleNames[piece.role]} ${piece.color === 'white' ? 'bianco' : 'nero'}`;
}

export function selectionText(destinationCount: number, description: string): string {
  return destinationCount > 0
    ? `Selezionato. ${destinationCount} ${destinationCount === 1 ? 'mossa possibile' : 'mosse possibili'}. ${description}`
    : `Selezionato, nessuna mossa. ${description}`;
}

const sanPattern = /^([KQRBN])?[a-h]?[1-8]?(x)?([a-h][1-8])/;

export type SpokenMoveNode = Pick<GameNodePart, 'san' | 'castle' | 'promotion' | 'check' | 'checkmate'>;

export function spokenMove(node: SpokenMoveNode): string {
  const san = node.san ?? '';
  let text: string;
  if (node.castle) {
    text = san.startsWith('O-O-O') || san.startsWith('0-0-0') ? 'Arrocco lungo' : 'Arrocco corto';
  } else {
    const match = sanPattern.exec(san);
    if (!match) {
      text = san;
    } else {
      text = match[1] ? sanLetterNames[match[1]] : 'Pedone';
      if (match[2]) text += ' prende';
      text += ` ${match[3]}`;
      if (node.promotion) text += `, promozione a ${promotionNames[node.promotion] ?? node.promotion}`;
    }
  }
  if (node.checkmate) text += ', scacco matto';
  else if (node.check) text += ', scacco';
  return text;
}

// What is said when the board comes to a node: "Posizione iniziale" at the root, else the side and its move,
// followed by the game-over message when the game ended there.
export function moveAnnouncement(node: GameNodePart, gameOverMessage: string | null): string {
  if (node.parent === null || node.parent === undefined) return 'Posizione iniziale';
  const side: Side = node.color ?? 'w';
  let text = `${side === 'w' ? 'Bianco' : 'Nero'}: ${spokenMove(node)}`;
  if (gameOverMessage !== null) text += `. ${gameOverMessage}`;
  return text;
}
