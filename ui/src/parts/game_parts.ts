// The view-state parts of the game: its whole tree (`game`) and the node the board shows (`position`), as
// the core sends them.

export type Side = 'w' | 'b';
export type Orientation = 'white' | 'black';
export type GameMode = 'play' | 'two' | 'analysis';
export type PromotionLetter = 'q' | 'r' | 'b' | 'n';

export interface GameOverPart {
  key: string;
  result: string;
  reason: string | null;
  winner: Side | null;
  message: string;
}

export interface PositionPart {
  gameId: string;
  fen: string;
  orientation: Orientation;
  turn: Side;
  mode: GameMode;
  humanColor: Side;
  canUserMove: boolean;
  movable: Orientation | 'both';
  dests: Record<string, string[]>;
  // The destinations that promote, by origin.
  promotions: Record<string, string[]>;
  current: number;
  parent: number | null;
  hasNext: boolean;
  atMainlineEnd: boolean;
  lastMove: [string, string] | null;
  check: boolean;
  checkSquare: string | null;
  statusText: string;
  gameOver: GameOverPart | null;
}

// A score as the game stores it (the evaluations of the analysis lines carry their texts besides).
export interface StoredScore {
  kind: 'cp' | 'mate';
  cp?: number;
  mate?: number;
  winner?: Side;
}

export interface StoredEvaluation {
  score: StoredScore;
  depth: number;
  best?: string;
  second?: StoredScore;
}

// The root has only the fields up to `fen`; every move has the rest up to `castle`, and the optional ones
// as far as it carries them.
export interface GameNodePart {
  id: number;
  parent: number | null;
  children: number[];
  ply: number;
  fen: string;
  san?: string;
  uci?: string;
  from?: string;
  to?: string;
  promotion?: string;
  color?: Side;
  moveNumber?: number;
  capture?: boolean;
  check?: boolean;
  checkmate?: boolean;
  castle?: boolean;
  comment?: string;
  nags?: number[];
  // The review's classification of the move ("best", "blunder", …).
  category?: string;
  cpLoss?: number;
  accuracy?: number;
  eval?: StoredEvaluation;
  // The clock after the move, in milliseconds.
  clk?: number;
}

export interface GamePart {
  // Rises with every change of the tree (header edits excepted).
  version: number;
  gameId: string;
  headers: Record<string, string>;
  chess960: boolean;
  mainlineResult: string;
  // The root first.
  nodes: GameNodePart[];
}

// The arguments of a move call for a move the core listed (a book or explorer move).
export function moveArgs(move: { from: string; to: string; promotion?: PromotionLetter }): {
  from: string;
  to: string;
  promotion?: PromotionLetter;
} {
  return move.promotion ? { from: move.from, to: move.to, promotion: move.promotion } : { from: move.from, to: move.to };
}
