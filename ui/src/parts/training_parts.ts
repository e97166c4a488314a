// The view-state part of the training, as the core sends it. Every text, flag and board setting in it is
// the core's; the page only draws them.

import type { Orientation, PositionPart, Side } from './game_parts';

export type TrainingBrush = 'green' | 'red';

export interface TrainingShape {
  from: string;
  // Absent for a ring around `from`.
  to?: string;
  brush: TrainingBrush;
}

export interface TrainingBoard {
  // Changes whenever another puzzle or another run is shown.
  key: string;
  fen: string;
  orientation: Orientation;
  turn: Side;
  mover: Side;
  movable: Orientation;
  canMove: boolean;
  dests: Record<string, string[]>;
  promotions: Record<string, string[]>;
  lastMove: [string, string] | null;
  check: boolean;
  shapes: TrainingShape[];
}

export interface TrainingDot {
  label: string;
  name: string;
  state: 'solved' | 'failed' | 'todo';
  current: boolean;
  tooltip: string;
}

export interface TrainingMessage {
  kind: 'checking' | 'solved' | 'revealed' | 'wrong' | 'prompt';
  spinner: boolean;
  strong: string;
  text: string;
  hint: string | null;
}

export interface TrainingRunPart {
  title: string;
  counter: string;
  score: string;
  scoreTooltip: string;
  dots: TrainingDot[];
  message: TrainingMessage;
  context: string;
  source: string | null;
  completed: string | null;
  mayHint: boolean;
  mayReveal: boolean;
  mayNext: boolean;
  board: TrainingBoard;
}

export interface TrainingEntry {
  visible: boolean;
  label: string;
  primary: boolean;
  enabled: boolean;
  note: string | null;
  allVisible: boolean;
  allLabel: string;
  allEnabled: boolean;
}

export interface TrainingPart {
  active: boolean;
  entry: TrainingEntry;
  run: TrainingRunPart | null;
}

// The shown puzzle as the board's position: the board then draws and moves it like the game, with the
// training's own move call. Premoves never apply (mode `analysis`).
export function trainingPosition(board: TrainingBoard): PositionPart {
  return {
    gameId: board.key,
    fen: board.fen,
    orientation: board.orientation,
    turn: board.turn,
    mode: 'analysis',
    humanColor: board.mover,
    canUserMove: board.canMove,
    movable: board.movable,
    dests: board.dests,
    promotions: board.promotions,
    current: 0,
    parent: null,
    hasNext: false,
    atMainlineEnd: true,
    lastMove: board.lastMove,
    check: board.check,
    checkSquare: null,
    statusText: '',
    gameOver: null,
  };
}
