// Speaks the move of every node the board comes to, once per node of each game.

import { moveAnnouncement } from './speech_text';
import { currentKey, type BoardParts } from './view_parts';

export interface MoveAnnouncements {
  // Takes the current node as already spoken (at start and on a new snapshot).
  settle(parts: BoardParts): void;
  announce(parts: BoardParts): void;
}

export function createMoveAnnouncements(say: (text: string) => void): MoveAnnouncements {
  let announced: string | null = null;
  return {
    settle(parts) {
      if (parts.position) announced = currentKey(parts.position);
    },
    announce(parts) {
      const { position, game } = parts;
      if (!position || currentKey(position) === announced || game?.gameId !== position.gameId) return;
      const node = game.nodes.find((candidate) => candidate.id === position.current);
      if (!node) return;
      announced = currentKey(position);
      const gameOver = position.gameOver !== null && position.atMainlineEnd ? position.gameOver.message : null;
      say(moveAnnouncement(node, gameOver));
    },
  };
}
