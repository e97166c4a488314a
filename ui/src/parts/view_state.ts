// The view state the page mirrors: every part the core sends, by name, and the events that carry them. An
// event replaces whole parts; a part the page has not been sent yet is absent.

import type { AnalysisPart, ClockPart, EnginePart, EvalsPart, PlayPart } from './engine_parts';
import type { ExplorerPart } from './explorer_part';
import type { GamePart, PositionPart } from './game_parts';
import type { OnlineImportPart, PictureExportPart } from './online_parts';
import type { OpeningsPart, RecordPart } from './record_parts';
import type { FullAnalysisPart, ReviewPart } from './review_parts';
import type { AppearancePart, SettingsFormPart, SettingsPart } from './settings_parts';
import type { ArchiveEntryPart, ConnectionPart, ImportPart, ShellPart, SoundPart, ToastPart } from './shell_parts';
import type { TrainingPart } from './training_parts';

export interface Parts {
  game: GamePart;
  position: PositionPart;
  settings: SettingsPart;
  settingsForm: SettingsFormPart;
  appearance: AppearancePart;
  // Newest first.
  archive: ArchiveEntryPart[];
  // The toasts of the event that carries them: new ones to show.
  toasts: ToastPart[];
  // The sound the core chose last; none in a snapshot.
  sound: SoundPart | null;
  import: ImportPart;
  shell: ShellPart;
  // Null while there is no engine (or, for the clock, no clock to show; for the review and the training,
  // none of theirs).
  engine: EnginePart | null;
  analysis: AnalysisPart | null;
  clock: ClockPart | null;
  evals: EvalsPart;
  play: PlayPart;
  openings: OpeningsPart;
  record: RecordPart;
  fullAnalysis: FullAnalysisPart | null;
  review: ReviewPart;
  training: TrainingPart | null;
  // Only where the program has them.
  onlineImport: OnlineImportPart;
  pictureExport: PictureExportPart;
  explorer: ExplorerPart;
  // Kept by the page itself: trouble with the connection to the program (serve mode).
  connection: ConnectionPart;
}

export type PartName = keyof Parts;

export type ViewState = { [Part in PartName]?: Parts[Part] };

// The parts of a snapshot of a program that has every section: all but the page's own.
const inSnapshot: Record<Exclude<PartName, 'connection'>, true> = {
  game: true,
  position: true,
  settings: true,
  settingsForm: true,
  appearance: true,
  archive: true,
  toasts: true,
  sound: true,
  import: true,
  shell: true,
  engine: true,
  analysis: true,
  clock: true,
  evals: true,
  play: true,
  openings: true,
  record: true,
  fullAnalysis: true,
  review: true,
  training: true,
  onlineImport: true,
  pictureExport: true,
  explorer: true,
};

export const CORE_PARTS = Object.keys(inSnapshot) as ReadonlyArray<keyof typeof inSnapshot>;

export type EventName =
  // Every part, on connecting.
  | 'snapshot'
  // The controller's events.
  | 'position'
  | 'engine'
  | 'analysis'
  | 'evals'
  | 'review'
  | 'fullAnalysis'
  | 'training'
  | 'settings'
  | 'clock'
  | 'openings'
  | 'toast'
  // What changed without a controller event: after a call, and while a PGN import runs.
  | 'changed'
  | 'import'
  // The sections that only some programs have.
  | 'onlineImport'
  | 'pictureExport'
  | 'explorer'
  // The host's own: drop the address's fragment, start over after all data was erased.
  | 'clearFragment'
  | 'reload'
  // The page's own.
  | 'connection';

