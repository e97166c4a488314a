// The view-state parts the board reads, and how it names the nodes of a game.

import type { AnalysisPart, PlayPart } from '../parts/engine_parts';
import type { GamePart, Orientation, PositionPart, Side } from '../parts/game_parts';
import type { AppearancePart, SettingsPart } from '../parts/settings_parts';

export interface BoardParts {
  position?: PositionPart;
  analysis?: AnalysisPart | null;
  game?: GamePart;
  appearance?: AppearancePart;
  settings?: SettingsPart;
  play?: PlayPart;
}

export function sideColour(side: Side): Orientation {
  return side === 'w' ? 'white' : 'black';
}

// Node ids start again in every game, so a node is named by its game and id together.
export function nodeKey(gameId: string, node: number): string {
  return `${gameId}|${node}`;
}

export function currentKey(position: PositionPart): string {
  return nodeKey(position.gameId, position.current);
}
