import { h } from '../dom';
import type { Store } from '../store';
import { createMoveList } from './move_list';
import { createOnlineImportSection, createPictureExportSection } from './online_panel';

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

// The "Mosse" tab: the full move list; the record sections below it fill their places.
export function createMovesPanel(store: Store): HTMLElement {
  return h(
    'div',
    { class: 'panel moves-panel' },
    createMoveList(store, 'full', 'moves-move-list').element,
    h('div', { id: 'annotation-box', class: 'place' }),
    h('div', { id: 'book-moves', class: 'place' }),
    h('div', { id: 'variation-row', class: 'place' }),
    h('div', { id: 'game-record', class: 'place' }),
    createPictureExportSection(store),
    createOnlineImportSection(store),
  );
}
