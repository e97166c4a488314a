import { h, heading, setText } from '../dom';
import { moveArgs } from '../parts/game_parts';
import type { BookMove } from '../parts/record_parts';
import { fire, type Store } from '../store';

// The core's openings part: the current opening and the book moves, each with the name it leads to.

// The name of the opening under the board; the element is the layout's place, empty (and hidden)
// while there is no name. A polite live region, so a new name is read aloud.
export function bindOpeningBar(bar: HTMLElement, store: Store): void {
  bar.setAttribute('aria-live', 'polite');
  bar.setAttribute('role', 'status');
  const draw = () => {
    const current = store.state.openings?.current ?? null;
    setText(bar, current ? current.text : '');
    bar.title = current ? current.text : '';
  };
  store.on(['snapshot', 'position', 'openings'], draw);
}

// "Libro di aperture": one button per book move; hidden when there is none.
export function createBookMoves(store: Store): HTMLElement {
  const row = h('div', { class: 'book-moves-row' });
  const section = h('section', { id: 'book-moves', class: 'book-moves', hidden: true }, heading('Libro di aperture'), row);
  let drawn: unknown = undefined;
  let drawnMayMove: boolean | undefined = undefined;
  const draw = () => {
    const book: BookMove[] = store.state.openings?.book ?? [];
    const mayMove = store.state.position?.canUserMove === true;
    if (book === drawn && mayMove === drawnMayMove) return;
    drawn = book;
    drawnMayMove = mayMove;
    section.hidden = book.length === 0;
    row.replaceChildren(
      ...book.map((move) => {
        const element = h(
          'button',
          { type: 'button', class: 'book-move', title: move.opening ? move.opening.text : move.san, 'data-san': move.san },
          h('b', null, move.san),
          move.opening ? h('span', { class: 'book-move-name' }, move.opening.name) : null,
        );
        element.disabled = !mayMove;
        element.addEventListener('click', () => {
          fire(store, 'userMove', moveArgs(move));
        });
        return element;
      }),
    );
  };
  store.on(['snapshot', 'position', 'openings', 'settings', 'fullAnalysis', 'training', 'clock'], draw);
  return section;
}
