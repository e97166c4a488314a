// When a premove may be entered, and what becomes of a pending one after the board was resynchronised. Pure.

import type { PositionPart, SettingsPart } from './view_parts';

export function premovePermitted(
  settings: SettingsPart | undefined,
  position: PositionPart | undefined,
  training: boolean,
): boolean {
  return (
    settings?.premove === true &&
    settings.mode === 'play' &&
    !training &&
    position !== undefined &&
    position.gameOver === null &&
    position.atMainlineEnd
  );
}

export function premoveKey(gameId: string, node: number): string {
  return `${gameId}|${node}`;
}

export type PremoveStep = 'cancel' | 'keep' | 'play';

// `base` is the key of the position at which the premove was set, or null when none is pending.
export function premoveStep(permitted: boolean, base: string | null, position: PositionPart): PremoveStep {
  if (!permitted || base === null) return 'cancel';
  if (!position.canUserMove) return base === premoveKey(position.gameId, position.current) ? 'keep' : 'cancel';
  // The user may move again: the premove was made for the position before the reply that was just played.
  if (position.parent !== null && premoveKey(position.gameId, position.parent) === base) return 'play';
  return 'cancel';
}
