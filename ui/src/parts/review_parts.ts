// The view-state parts of the game review, as the core sends them (core/bridge/review_parts.h). Every
// text, colour, figure and "may do" flag is the core's; the page only lays them out.

export interface ReviewButton {
  label: string;
  primary: boolean;
  enabled: boolean;
  command: 'runFullAnalysis' | 'cancelFullAnalysis';
}

export interface DepthSetting {
  value: number;
  min: number;
  max: number;
  step: number;
  label: string;
  tooltip: string;
}

export interface SummaryRow {
  label: string;
  bold: boolean;
  // The category's dot colour (a CSS colour); null for the accuracy and loss rows.
  colour: string | null;
  white: string;
  black: string;
}

export interface FullAnalysisPart {
  running: boolean;
  done: number;
  total: number;
  // Only while the review runs.
  progress: { fraction: number; label: string } | null;
  button: ReviewButton;
  depth: DepthSetting;
  summary: { columns: string[]; rows: SummaryRow[] } | null;
}

export interface AccuracySide {
  name: string;
  // "87.3" or "–".
  value: string;
  // The bar's fill in percent, and its colour (null without an accuracy).
  fill: number;
  colour: string | null;
}

export interface Feedback {
  hidden: boolean;
  kind: 'classified' | 'pending' | 'hint' | 'empty';
  badge: { glyph: string; colour: string } | null;
  move: string;
  label: string;
  detail: string;
  text: string;
  spinner: boolean;
}

export interface Badge {
  square: string;
  // The square's place on the board as shown (0 to 7 from the left and from the top).
  column: number;
  row: number;
  glyph: string;
  colour: string;
  label: string;
}

export interface ChartPoint {
  // The main-line index (the root is 0).
  index: number;
  // White's win percentage.
  win: number;
  // The category mark's colour, for the categories the chart marks.
  mark: string | null;
}

export interface Chart {
  // Main-line nodes, the root included.
  count: number;
  points: ChartPoint[];
  // The tooltip of each main-line index, and its node id.
  labels: string[];
  nodes: number[];
  // The index of the current node or of its branching point on the main line; null with one node.
  current: number | null;
  emptyText: string;
  tooltip: string;
}

export interface ReviewPart {
  accuracy: { tooltip: string; white: AccuracySide; black: AccuracySide };
  feedback: Feedback;
  badge: Badge | null;
  chart: Chart;
}
