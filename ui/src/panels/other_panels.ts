import { h } from '../dom';

// The "Analisi" tab: its views (analysis lines, review, training) fill these places.
export function createAnalysisPanel(): HTMLElement {
  return h(
    'div',
    { class: 'panel analysis-panel' },
    h('div', { id: 'analysis-controls', class: 'place' }),
    h('div', { id: 'analysis-lines', class: 'place' }),
    h('div', { id: 'review-summary', class: 'place' }),
    h('div', { id: 'training-panel', class: 'place' }),
  );
}
