// Every operation the page may call on the core, with its arguments and the value of its reply. The
// core checks every argument again and refuses a call that takes anything else; a refusal reaches the
// caller as a rejected promise.

import type { EngineKind } from '../parts/engine_parts';
import type { GameThrough, PlayerSide } from '../parts/explorer_part';
import type { GameMode, PromotionLetter } from '../parts/game_parts';
import type { SettingWrite } from '../parts/settings_parts';

// A command's argument and reply types; the value is only a marker.
export interface Command<Args, Reply> {
  readonly signature?: (args: Args) => Reply;
}

function command<Args = NoArgs, Reply = null>(): Command<Args, Reply> {
  return {};
}

export type NoArgs = Record<string, never>;

// A node of the current game: node ids start again in every game, so the game is named too.
export interface NodeArgs {
  gameId: string;
  node: number;
}

export interface MoveArgs {
  from: string;
  to: string;
  promotion?: PromotionLetter;
}

// A file the core hands back for the browser to download (never in the desktop window, where the core
// saves it itself).
export interface SavedFile {
  name: string;
  type: string;
  base64: string;
}

// How saving a file went, in the core's words.
export interface SaveOutcome {
  message: string;
  error: boolean;
  file?: SavedFile;
}

export type MoveMenuEntry =
  | { separator: true }
  | (MoveMenuItem & { op: 'promoteVariation' | 'deleteNode' })
  | (MoveMenuItem & { op: 'nodeFen' | 'exportPgnUpTo'; copied: string; copyFailed: string });

interface MoveMenuItem {
  id: string;
  label: string;
  // The node the item acts on.
  node: number;
  danger: boolean;
  enabled: boolean;
}

export interface MoveMenu {
  label: string;
  items: MoveMenuEntry[];
}

// A castling box of the position editor: `right` is K, Q, k or q; `rook` the file of a Chess960 rook.
export interface CastlingBox {
  right: string;
  on: boolean;
  allowed: boolean;
  rook: string | null;
}

export interface EditorFields {
  placement: string;
  side: 'w' | 'b';
  // K, Q, k, q.
  castling: CastlingBox[];
  enPassant: string;
  chess960: boolean;
}

// The fields as the page sends them back: of each box only whether it is ticked and its rook.
export type EditedFields = Omit<EditorFields, 'castling'> & {
  castling: Array<Pick<CastlingBox, 'on' | 'rook'>>;
};

export interface EditorCheck {
  position: EditorFields;
  // The reason the position cannot be played, or else its FEN and rules.
  error?: string;
  fen?: string;
  chess960?: boolean;
}

export const commands = {
  // The page has drawn the snapshot it was sent.
  ready: command(),

  // The game.
  userMove: command<MoveArgs, boolean>(),
  undoMove: command(),
  resign: command(),
  flip: command(),
  setMode: command<{ mode: GameMode }>(),
  // Whether a new game started (the user may keep the one in progress).
  startNewGame: command<NoArgs, boolean>(),
  // Null, or why the position was not loaded.
  loadFen: command<{ fen: string }, string | null>(),
  back: command(),
  forward: command(),
  toStart: command(),
  toEnd: command(),
  goTo: command<NodeArgs>(),
  deleteNode: command<NodeArgs>(),
  promoteVariation: command<NodeArgs>(),
  setComment: command<NodeArgs & { text: string }>(),

  // Settings, the archive, PGN and share links, the page itself.
  // Whether the settings are stored.
  setSetting: command<SettingWrite, boolean>(),
  saveToArchive: command(),
  openArchived: command<{ id: string }>(),
  importPgn: command<{ text: string }, string | null>(),
  loadSharedHash: command<{ fragment: string }>(),
  shareUrl: command<NoArgs, { url: string } | { message: string }>(),
  exportPgnText: command<NoArgs, string>(),
  savePgn: command<NoArgs, SaveOutcome>(),
  exportPgnUpTo: command<NodeArgs, string>(),
  onVisibilityChange: command<{ hidden: boolean }>(),
  setTab: command<{ tab: 'play' | 'analysis' | 'moves' | 'settings' }>(),
  resetAllData: command(),

  // The engine.
  startEngine: command(),
  chooseEngine: command<{ kind: EngineKind }, boolean>(),
  // Whether the line was played: not when the position shown is no longer `fen`.
  playLine: command<{ fen: string; moves: string[] }, boolean>(),

  // The moves tab.
  moveMenu: command<NodeArgs, MoveMenu>(),
  nodeFen: command<NodeArgs, string>(),
  // `nag` 1 to 6 replaces the move's quality glyph; null removes it.
  setAnnotation: command<NodeArgs & { nag: number | null }>(),
  setHeader: command<{ tag: string; value: string }>(),
  removeArchived: command<{ id: string }>(),
  clearArchive: command(),
  exportArchivePgn: command<NoArgs, string>(),
  saveArchivePgn: command<NoArgs, { file?: SavedFile }>(),
  toast: command<{ text: string; kind: 'info' | 'error' }>(),

  // The position editor.
  editorRead: command<{ fen?: string; chess960Id?: number }, { position: EditorFields } | { error: string }>(),
  editorCheck: command<EditedFields, EditorCheck>(),
  // Null, or why no game started.
  startFromPosition: command<EditedFields, string | null>(),

  // The game review.
  runFullAnalysis: command(),
  cancelFullAnalysis: command(),

  // The training.
  startTraining: command(),
  startTrainingAll: command(),
  stopTraining: command(),
  trainingHint: command(),
  trainingReveal: command(),
  trainingNext: command(),
  trainingGoto: command<{ index: number }>(),
  trainingMove: command<MoveArgs, boolean>(),

  // The online import and the picture exports; the number fields go as the user typed them.
  downloadGames: command<{ input: string; site: string; count?: number | string }>(),
  cancelDownload: command(),
  // Without an index every listed game opens.
  openDownloaded: command<{ index?: number }, boolean>(),
  exportPng: command<NoArgs, SavedFile | null>(),
  exportGif: command<{ delay?: number | string }, SavedFile | null>(),

  // The explorer.
  explorerSelect: command<{ source: string }, boolean>(),
  explorerPlayer: command<{ name: string; side: PlayerSide }, boolean>(),
  explorerChooseFile: command<NoArgs, boolean>(),
  explorerUpload: command<{ name: string; text: string }, true | { error: string }>(),
  explorerCancel: command<NoArgs, boolean>(),
  explorerRemove: command<{ source: string }, boolean>(),
  explorerGames: command<{ uci: string }, { source: string; games: GameThrough[] }>(),
  explorerOpen: command<{ source: string; game: number; ply: number }, boolean>(),
};

type Commands = typeof commands;
type Signature<Op extends CommandName> = NonNullable<Commands[Op]['signature']>;

export type CommandName = keyof Commands;
export type CommandArgs<Op extends CommandName> = Parameters<Signature<Op>>[0];
export type CommandReply<Op extends CommandName> = ReturnType<Signature<Op>>;

// A command without arguments, or with optional ones only, may be called without any.
export type ArgsParameter<Op extends CommandName> = NoArgs extends CommandArgs<Op> ? [args?: CommandArgs<Op>] : [args: CommandArgs<Op>];

export type PlainCommand = { [Op in CommandName]: NoArgs extends CommandArgs<Op> ? Op : never }[CommandName];
