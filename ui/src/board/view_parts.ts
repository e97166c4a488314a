// The view-state parts the board reads, as the core sends them.

import type { AnalysisPart } from '../parts/engine_parts';

export type Side = 'w' | 'b';
export type Orientation = 'white' | 'black';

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
  mode: 'play' | 'two' | 'analysis';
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

export interface GameNodePart {
  id: number;
  parent: number | null;
  san?: string;
  color?: Side;
  promotion?: string;
  check?: boolean;
  checkmate?: boolean;
  castle?: boolean;
}

export interface GamePart {
  gameId: string;
  nodes: GameNodePart[];
}

export interface PieceImagePart {
  colour: Side;
  letter: string;
  path: string;
}

export interface AppearancePart {
  theme: string;
  pieceSet: string;
  boardTheme: string;
  light: string;
  dark: string;
  pieceImages: PieceImagePart[];
}

export interface SettingsPart {
  mode: 'play' | 'two' | 'analysis';
  premove: boolean;
  [key: string]: unknown;
}

export interface BoardParts {
  position?: PositionPart;
  analysis?: AnalysisPart | null;
  game?: GamePart;
  appearance?: AppearancePart;
  settings?: SettingsPart;
}

export function sideColour(side: Side): Orientation {
  return side === 'w' ? 'white' : 'black';
}

// Node ids start again in every game, so a node is named by its game and id together.
export function nodeKey(gameId: string, node: number): string {
  return `${gameId}|${node}`;
}

export function currentKey(position: PositionPart): string {
  return nodeKey(position.gameId, position.current);
}
