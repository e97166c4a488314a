// The board widget's options at creation.

import type { Config } from 'chessground/config';
import type { DrawBrushes } from 'chessground/draw';

export const animationMs = 180;

export const brushes: DrawBrushes = {
  green: { key: 'g', color: '#15781B', opacity: 1, lineWidth: 10 },
  paleBlue: { key: 'pb', color: '#003088', opacity: 0.4, lineWidth: 15 },
  red: { key: 'r', color: '#882020', opacity: 1, lineWidth: 10 },
  blue: { key: 'b', color: '#003088', opacity: 1, lineWidth: 10 },
  yellow: { key: 'y', color: '#e68f00', opacity: 1, lineWidth: 10 },
};

// The after-move handler is not among them: it is bound at every resynchronisation, with the position shown.
export interface BoardHandlers {
  premoveSet(): void;
  premoveUnset(): void;
}

// `sized` gets the widget's square grid as the CSS variables ---cg-width and ---cg-height.
export function creationConfig(fen: string, animate: boolean, sized: HTMLElement, handlers: BoardHandlers): Config {
  return {
    fen,
    addDimensionsCssVarsTo: sized,
    coordinates: true,
    highlight: { lastMove: true, check: true },
    animation: { enabled: animate, duration: animationMs },
    draggable: { enabled: true, showGhost: true },
    selectable: { enabled: true },
    premovable: {
      enabled: false,
      showDests: true,
      events: { set: handlers.premoveSet, unset: handlers.premoveUnset },
    },
    movable: {
      free: false,
      showDests: true,
    },
    drawable: { enabled: true, visible: true, autoShapes: [], brushes },
  };
}
