// The keyboard cursor as a board square: arrow-key steps and its place on the screen. Pure.

import type { Orientation } from '../parts/game_parts';

export interface CursorSquare {
  file: number; // 0..7, a..h
  rank: number; // 0..7, 1..8
}

export const startCursor: CursorSquare = { file: 4, rank: 1 };

export type ArrowKey = 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown';

const whiteSteps: Record<ArrowKey, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, 1],
  ArrowDown: [0, -1],
};

export function isArrowKey(key: string): key is ArrowKey {
  return key in whiteSteps;
}

const clamp = (value: number): number => Math.min(7, Math.max(0, value));

export function stepCursor(cursor: CursorSquare, key: ArrowKey, orientation: Orientation): CursorSquare {
  const [df, dr] = whiteSteps[key];
  const sign = orientation === 'white' ? 1 : -1;
  return { file: clamp(cursor.file + sign * df), rank: clamp(cursor.rank + sign * dr) };
}

export function cursorSquareName(cursor: CursorSquare): string {
  return String.fromCharCode(97 + cursor.file) + String(cursor.rank + 1);
}

// Left and top edges of the cursor frame, in percent of the board side.
export function cursorPlacement(cursor: CursorSquare, orientation: Orientation): { left: number; top: number } {
  const column = orientation === 'white' ? cursor.file : 7 - cursor.file;
  const row = orientation === 'white' ? 7 - cursor.rank : cursor.rank;
  return { left: column * 12.5, top: row * 12.5 };
}
