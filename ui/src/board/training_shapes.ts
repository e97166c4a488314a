// The training's shapes as the board widget's automatic shapes: a red arrow along a wrong answer, a green
// ring on the piece to move after a hint, a green arrow along the solution. Pure.

import type { Key } from 'chessground/types';
import type { TrainingShape } from '../parts/training_parts';
import type { ArrowShapes } from './analysis_arrows';

export function trainingShapes(shapes: readonly TrainingShape[]): ArrowShapes {
  return {
    key: 'training:' + shapes.map((shape) => `${shape.from}${shape.to ?? ''}${shape.brush}`).join(','),
    shapes: shapes.map((shape) =>
      shape.to
        ? { orig: shape.from as Key, dest: shape.to as Key, brush: shape.brush }
        : { orig: shape.from as Key, brush: shape.brush },
    ),
  };
}
