// The settings as the core keeps them (every key, already repaired), the form the page draws them with and the
// appearance the core derives from them.

import type { GameMode, Side } from './game_parts';

export type ClockPresetName = 'custom' | '1+0' | '3+2' | '5+0' | '10+5';

export interface SettingsPart {
  theme: 'dark' | 'light';
  pieceSet: string;
  boardTheme: string;
  sound: boolean;
  // 0 to 1.
  volume: number;
  showArrow: boolean;
  mode: GameMode;
  playerColor: 'white' | 'black' | 'random';
  variant: 'standard' | 'chess960';
  chess960Random: boolean;
  chess960Id: number;
  skill: number;
  limitStrength: boolean;
  elo: number;
  moveMode: 'time' | 'depth';
  moveTime: number;
  moveDepth: number;
  clockOn: boolean;
  premove: boolean;
  clockPreset: ClockPresetName;
  clockBase: number;
  clockInc: number;
  analysisOn: boolean;
  multiPv: number;
  maxDepth: number;
  hash: number;
  threads: number;
  fullDepth: number;
  liveReview: boolean;
  reviewDepth: number;
}

export type SettingKey = keyof SettingsPart;

// The keys whose values are of type `V`.
export type SettingKeyOf<V> = { [K in SettingKey]: SettingsPart[K] extends V ? K : never }[SettingKey];

// One setting with a value of its own type, as `setSetting` takes it.
export type SettingWrite = { [K in SettingKey]: { key: K; value: SettingsPart[K] } }[SettingKey];

// TypeScript cannot see that a key and a value of that key's type make a `SettingWrite`.
export function settingWrite<K extends SettingKey>(key: K, value: SettingsPart[K]): SettingWrite {
  return { key, value } as SettingWrite;
}

// One setting's control as the core's settings table describes it: whether it is shown and enabled, its
// choices (a choice setting) or its range (a number setting).
export interface SettingField<V = unknown> {
  shown: boolean;
  enabled: boolean;
  choices?: Array<{ value: V; label: string; tooltip?: string }>;
  min?: number;
  max?: number;
  step?: number;
}

export type SettingsFormPart = { [K in SettingKey]: SettingField<SettingsPart[K]> };

export interface PieceImagePart {
  colour: Side;
  letter: string;
  path: string;
}

export interface AppearancePart {
  theme: string;
  pieceSet: string;
  boardTheme: string;
  light: string;
  dark: string;
  pieceImages: PieceImagePart[];
}
