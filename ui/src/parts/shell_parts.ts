// The small parts of the page's frame: the remembered tab and the data folder, the toasts and the sound of
// an event, the PGN import's progress, the archive's list, and the connection (kept by the page itself).

import type { ConnectionTrouble } from '../bridge/transport';

export interface ShellPart {
  // The side tab shown last, as stored (the page checks it).
  tab: string;
  dataFolder: string;
}

export interface ToastPart {
  text: string;
  kind: 'info' | 'error';
  durationMs: number;
}

export type SoundName = 'move' | 'capture' | 'check' | 'end' | 'start' | 'error';

export interface SoundPart {
  // Rises with every sound the core chooses.
  sequence: number;
  name: SoundName;
  volume: number;
}

export interface ImportPart {
  running: boolean;
  done: number;
  total: number;
}

export interface ArchiveEntryPart {
  id: string;
  // Milliseconds since the epoch.
  savedAt: number;
  white: string;
  black: string;
  event: string;
  date: string;
  result: string;
  // Half-moves on the main line.
  plies: number;
  opening: string;
}

export interface ConnectionPart {
  trouble: ConnectionTrouble | null;
}
