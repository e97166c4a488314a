// When a premove may be entered, and what becomes of a pending one after the board was resynchronised. Pure.

import type { PlayPart } from '../parts/engine_parts';
import type { PositionPart } from '../parts/game_parts';
import { currentKey, nodeKey } from './view_parts';

// The core decides when a premove may be entered.
export function premovePermitted(play: PlayPart | undefined): boolean {
  return play?.mayPremove === true;
}

export type PremoveStep = 'cancel' | 'keep' | 'play';

// `base` is the key of the position at which the premove was set, or null when none is pending.
export function premoveStep(permitted: boolean, base: string | null, position: PositionPart): PremoveStep {
  if (!permitted || base === null) return 'cancel';
  if (!position.canUserMove) return base === currentKey(position) ? 'keep' : 'cancel';
  // The user may move again: the premove was made for the position before the reply that was just played.
  if (position.parent !== null && nodeKey(position.gameId, position.parent) === base) return 'play';
  return 'cancel';
}

// The base of a premove entered while the board showed the user's own move ahead of the core: the position that
// move led to, once the core shows it (`position` is its child of `moveBase`); null when the core shows anything
// else, such as the old position after a refusal.
export function echoedBase(moveBase: string, position: PositionPart | undefined): string | null {
  if (!position || position.parent === null) return null;
  return nodeKey(position.gameId, position.parent) === moveBase ? currentKey(position) : null;
}
