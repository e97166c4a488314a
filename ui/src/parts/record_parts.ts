// The parts of the moves tab that follow the game: the header fields with the download name and the
// current variation (`record`), and the opening name with the book moves (`openings`).

import type { PromotionLetter } from './game_parts';

export interface HeaderFieldPart {
  tag: string;
  label: string;
}

export interface RecordPart {
  headerFields: HeaderFieldPart[];
  downloadName: string;
  // The first move of the variation the current move lies in; null on the main line or while the tree
  // may not be edited.
  variationRoot: number | null;
}

export interface OpeningName {
  eco: string;
  name: string;
  text: string;
}

export interface BookMove {
  san: string;
  from: string;
  to: string;
  promotion?: PromotionLetter;
  opening: OpeningName | null;
}

export interface OpeningsPart {
  loaded: boolean;
  current: OpeningName | null;
  book: BookMove[];
}
