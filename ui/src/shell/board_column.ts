import { h } from '../dom';
import type { Store } from '../store';
import { createClocksView } from './clocks_view';
import { createEvalBar } from './eval_bar';

// An empty place in the layout that a later view fills; it takes no room while empty.
export function place(id: string): HTMLElement {
  return h('div', { id, class: `place ${id}` });
}

export interface BoardColumnParts {
  boardArea: HTMLElement;
  gameOverCard: HTMLElement;
  statusBar: HTMLElement;
  navBar: HTMLElement;
}

// The left column, top to bottom: clocks and accuracy bars, eval bar and board, training view, review
// line and opening bar, status bar, navigation bar. The rows that come and go share two bands of fixed
// height, above and below the board, so the board keeps its size when they appear.
export function createBoardColumn(store: Store, parts: BoardColumnParts): HTMLElement {
  const boardWrap = h('div', { id: 'board-wrap', class: 'board-wrap' }, parts.boardArea, parts.gameOverCard);
  const column = h(
    'section',
    { id: 'board-column', class: 'board-column', 'aria-label': 'Scacchiera' },
    h('div', { id: 'board-top', class: 'board-band board-top' }, createClocksView(store), place('accuracy-bars')),
    h('div', { id: 'board-row', class: 'board-row' }, createEvalBar(store), boardWrap),
    place('training-view'),
    h('div', { id: 'board-info', class: 'board-band board-info' }, place('review-line'), place('opening-bar')),
    parts.statusBar,
    parts.navBar,
  );
  // While a training puzzle runs the column shows the puzzle layout instead.
  store.on('*', () => column.classList.toggle('training', store.state.training?.active === true));
  return column;
}
