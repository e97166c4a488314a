// The engine's best-move arrows as the board widget's automatic shapes. Pure.

import type { DrawShape } from 'chessground/draw';
import type { Key } from 'chessground/types';
import type { Arrow } from '../parts/engine_parts';

export interface ArrowShapes {
  // Origin, destination and brush of each arrow, arrows joined by commas: what was last handed over.
  key: string;
  shapes: DrawShape[];
}

export function arrowShapes(arrows: readonly Arrow[] | undefined): ArrowShapes {
  const list = arrows ?? [];
  return {
    key: list.map((arrow) => `${arrow.from}${arrow.to}${arrow.brush}`).join(','),
    shapes: list.map((arrow) => ({ orig: arrow.from as Key, dest: arrow.to as Key, brush: arrow.brush })),
  };
}
