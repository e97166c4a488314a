// Speaks the move of every node the board comes to, once per node.

import { moveAnnouncement } from './speech_text';
import type { BoardParts } from './view_parts';

export interface MoveAnnouncements {
  // Takes the current node as already spoken (at start and on a new snapshot).
  settle(parts: BoardParts): void;
  announce(parts: BoardParts): void;
}

export function createMoveAnnouncements(say: (text: string) => void): MoveAnnouncements {
  let announced: number | null = null;
  return {
    settle(parts) {
      if (parts.position) announced = parts.position.current;
    },
    announce(parts) {
      const { position, game } = parts;
      if (!position || position.current === announced) return;
      const node = game?.nodes.find((candidate) => candidate.id === position.current);
      if (!node) return;
      announced = position.current;
      const gameOver = position.gameOver !== null && position.atMainlineEnd ? position.gameOver.message : null;
      say(moveAnnouncement(node, gameOver));
    },
  };
}
