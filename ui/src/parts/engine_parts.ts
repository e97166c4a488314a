// The view-state parts of the engine, its analysis, the game clock, the stored evaluations and the play
// panel's guards, as the core sends them. Every text, range and "may do" flag in them is the core's.

import type { Side } from './game_parts';

export type EnginePhase = 'loading' | 'ready' | 'error';
export type Brush = 'green' | 'paleBlue';

export interface EngineTexts {
  pill: string;
  status: string;
  // Whether a spinner goes before `status`.
  spinner: boolean;
  note: string;
  // Only while the engine failed.
  alert: string | null;
}

export interface EngineLimits {
  hashMin: number;
  hashMax: number;
  threadsSupported: boolean;
  threadsMax: number;
  eloMin: number | null;
  eloMax: number | null;
  limitStrength: boolean;
}

export interface EnginePart {
  phase: EnginePhase;
  message: string | null;
  build: string | null;
  fallbackFrom: string | null;
  // "Quorvel" for the built-in engine, else the name the chosen engine announced.
  name: string;
  builtIn: boolean;
  busy: boolean;
  thinking: { kind: 'review' | 'move' | 'analysis'; depth: number; nps: number; done: boolean } | null;
  limits: EngineLimits;
  texts: EngineTexts;
  mayRestart: boolean;
  choice: EngineChoice;
}

// The settings' "Motore": which engine runs, and whether the user may choose another here (only the window
// can ask for an executable; a browser page never can).
export type EngineKind = 'builtin' | 'other';

export interface EngineChoice {
  value: EngineKind;
  choices: ReadonlyArray<{ value: EngineKind; label: string }>;
  path: string | null;
  mayChoose: boolean;
  mayPick: boolean;
  note: string;
}

export interface ScorePart {
  kind: 'cp' | 'mate';
  cp?: number;
  mate?: number;
  winner?: Side;
  text: string;
  sign: -1 | 0 | 1;
}

export interface LineMove {
  san: string;
  uci: string;
  numberLabel: string;
}

export interface AnalysisLine {
  multipv: number;
  depth: number;
  score: ScorePart;
  moves: LineMove[];
}

export interface Arrow {
  from: string;
  to: string;
  brush: Brush;
}

export interface EvalBarPart {
  // White's share of the bar's height, 0 to 1.
  whiteFraction: number;
  label: string;
  tooltip: string;
  whiteAhead: boolean;
}

export interface AnalysisPart {
  // The position the lines were built for.
  fen: string;
  lines: AnalysisLine[];
  // Set instead of lines: why there are none.
  note: string | null;
  noteIsError: boolean;
  arrows: Arrow[];
  bar: EvalBarPart;
  multiPvChoices: number[];
}

export interface ClockSide {
  ms: number;
  text: string;
  name: string;
  running: boolean;
  flagged: boolean;
  low: boolean;
}

export interface ClockPart {
  live: boolean;
  running: Side | null;
  flagged: Side | null;
  white: ClockSide;
  black: ClockSide;
}

export interface NodeEval {
  score: ScorePart;
  depth: number;
  winPercent: number;
  bestUci?: string;
  second?: ScorePart;
}

export interface EvalsPart {
  gameId: string;
  nodes: Record<string, NodeEval>;
}

export interface PlayPart {
  mayUndo: boolean;
  mayResign: boolean;
  showResign: boolean;
  // Whether a premove may be entered now.
  mayPremove: boolean;
}
