// The online import box and the picture exports of the moves tab (only where the program has them).

export interface DownloadedGame {
  white: string;
  black: string;
  result: string;
  date: string;
  event: string;
}

export interface SiteChoice {
  value: 'lichess' | 'chesscom';
  label: string;
}

export interface OnlineImportPart {
  downloading: boolean;
  // Downloaded games are being opened.
  opening: boolean;
  message: string;
  error: boolean;
  games: DownloadedGame[];
  placeholder: string;
  siteChoices: SiteChoice[];
  countMin: number;
  countMax: number;
  countDefault: number;
}

export interface PictureExportPart {
  pngRunning: boolean;
  gifRunning: boolean;
  message: string;
  error: boolean;
  // The delay between the GIF's frames the core used last.
  delayMs: number;
  delayMin: number;
  delayMax: number;
  delayStep: number;
}
