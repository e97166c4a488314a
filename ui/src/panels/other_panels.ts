import { h } from '../dom';
import type { Store } from '../store';
import { createReviewPanel } from '../review/review_panel';
import { createAnalysisLines } from './analysis_lines';

// The "Analisi" tab: its views (analysis lines, review, training) fill these places.
export function createAnalysisPanel(store: Store): HTMLElement {
  return h(
    'div',
    { class: 'panel analysis-panel' },
    createAnalysisLines(store),
    createReviewPanel(store),
    h('div', { id: 'training-panel', class: 'place' }),
  );
}
