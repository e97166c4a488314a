// The explorer's part: the sources, the player filter, the reading of a database and the moves from the
// board's position (only where the program has the explorer).

import type { PromotionLetter } from './game_parts';

export type PlayerSide = 'either' | 'white' | 'black';

export interface ExplorerSource {
  id: string;
  name: string;
  games: number;
  removable: boolean;
}

export interface ExplorerMove {
  san: string;
  uci: string;
  from: string;
  to: string;
  promotion?: PromotionLetter;
  games: number;
  white: number;
  draws: number;
  black: number;
  // Whole percentages that add up to 100.
  whitePercent: number;
  drawsPercent: number;
  blackPercent: number;
  // The date of the latest game with the move.
  last: string;
}

export interface ExplorerPart {
  sources: ExplorerSource[];
  selected: string;
  player: { name: string; side: PlayerSide };
  playerChoices: string[];
  sideChoices: Array<{ value: PlayerSide; label: string }>;
  mayChooseFile: boolean;
  reading: { name: string; percent: number; games: number; skipped: number } | null;
  lastImport: { name: string; games: number; skipped: number; messages: string[] } | null;
  status: 'ready' | 'noGames' | 'notReached' | 'reading' | 'unavailable';
  message: string;
  canMove: boolean;
  moves: ExplorerMove[];
}

// A game through the position, as `explorerGames` lists them.
export interface GameThrough {
  id: number;
  white: string;
  black: string;
  date: string;
  result: string;
  event: string;
  ply: number;
}
