// What the board widget is given on every resynchronisation. Pure.

import type { Config } from 'chessground/config';
import type { Key } from 'chessground/types';
import type { PositionPart } from '../parts/game_parts';
import { currentKey, sideColour } from './view_parts';

export function destsMap(dests: Record<string, string[]>): Map<Key, Key[]> {
  const map = new Map<Key, Key[]>();
  for (const [from, targets] of Object.entries(dests)) map.set(from as Key, targets as Key[]);
  return map;
}

export function placementOf(fen: string): string {
  return fen.split(' ')[0] ?? '';
}

// `shownPlacement` is the widget's own placement; the position is only handed over when it differs, so that a
// resynchronisation that changes nothing on the board keeps the user's drawn shapes.
export function positionConfig(position: PositionPart, shownPlacement: string): Config {
  const config: Config = {
    orientation: position.orientation,
    turnColor: sideColour(position.turn),
    check: position.check,
    lastMove: position.lastMove ? (position.lastMove as Key[]) : undefined,
    movable: {
      color: position.movable,
      dests: destsMap(position.canUserMove ? position.dests : {}),
    },
  };
  if (placementOf(position.fen) !== shownPlacement) config.fen = position.fen;
  return config;
}

// Whether `next` leaves the board as `shown` set it up for a move: same node, placement, view and permission.
// The core also sends an unchanged position after a settings change.
export function sameMoveSetting(shown: PositionPart, next: PositionPart | undefined): boolean {
  return (
    next !== undefined &&
    currentKey(next) === currentKey(shown) &&
    next.fen === shown.fen &&
    next.orientation === shown.orientation &&
    next.canUserMove === shown.canUserMove &&
    next.movable === shown.movable
  );
}
