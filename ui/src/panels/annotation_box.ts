import { button, h } from '../dom';
import type { GameNodePart } from '../parts/game_parts';
import { fire, type Store } from '../store';
import { NAGS } from './move_marks';

// The current move, in the game the page was last sent (none at the start of the game).
export function currentMove(store: Store): { gameId: string; move: GameNodePart } | null {
  const position = store.state.position;
  const game = store.state.game;
  if (!position || position.parent === null || !game) return null;
  const move = game.nodes.find((node) => node.id === position.current);
  return move ? { gameId: game.gameId, move } : null;
}

export function moveCaption(node: GameNodePart): string {
  return `${node.moveNumber}${node.color === 'w' ? '.' : '...'} ${node.san}`;
}

// The quality glyphs and the comment of the current move; hidden at the start of the game.
export function createAnnotationBox(store: Store): HTMLElement {
  const title = h('p', { class: 'annotation-title' });
  const nagButtons = NAGS.map((entry) =>
    button(entry.symbol, {
      className: 'nag-button',
      title: `${entry.label} (${entry.symbol})`,
      ariaLabel: entry.label,
      onClick: () => {
        const current = currentMove(store);
        if (!current) return;
        const active = (current.move.nags ?? []).includes(entry.nag);
        fire(store, 'setAnnotation', { gameId: current.gameId, node: current.move.id, nag: active ? null : entry.nag });
      },
    }),
  );
  const comment = h('textarea', {
    id: 'move-comment',
    class: 'comment-field',
    rows: 2,
    placeholder: 'Commento alla mossa…',
    'aria-label': 'Commento alla mossa',
  });
  // The node the comment being typed belongs to: focus may leave after the current move changed.
  let editing: { gameId: string; node: number } | null = null;
  comment.addEventListener('focus', () => {
    const current = currentMove(store);
    editing = current ? { gameId: current.gameId, node: current.move.id } : null;
  });
  comment.addEventListener('change', () => {
    if (editing) fire(store, 'setComment', { ...editing, text: comment.value });
  });
  const box = h(
    'section',
    { id: 'annotation-box', class: 'annotation-box', hidden: true },
    title,
    h('div', { class: 'nag-row', role: 'group', 'aria-label': 'Simboli di valutazione' }, ...nagButtons),
    comment,
  );
  const draw = () => {
    const move = currentMove(store)?.move;
    box.hidden = !move;
    if (!move) return;
    title.textContent = `Annotazione di ${moveCaption(move)}`;
    NAGS.forEach((entry, i) => {
      const active = (move.nags ?? []).includes(entry.nag);
      nagButtons[i].classList.toggle('active', active);
      nagButtons[i].setAttribute('aria-pressed', String(active));
    });
    if (document.activeElement !== comment) comment.value = move.comment ?? '';
  };
  store.on(['snapshot', 'position', 'review'], draw);
  return box;
}

// "Sei in una variante:" with its two buttons, while the current move lies in a variation.
export function createVariationRow(store: Store): HTMLElement {
  const root = () => store.state.record?.variationRoot;
  const gameId = () => store.state.game?.gameId ?? '';
  const row = h(
    'div',
    { id: 'variation-row', class: 'variation-row', hidden: true },
    h('span', null, 'Sei in una variante:'),
    button('Promuovi a linea principale', {
      id: 'variation-promote',
      onClick: () => {
        const node = root();
        if (typeof node === 'number') fire(store, 'promoteVariation', { gameId: gameId(), node });
      },
    }),
    button('Elimina variante', {
      id: 'variation-delete',
      kind: 'danger',
      // The core asks first.
      onClick: () => {
        const node = root();
        if (typeof node === 'number') fire(store, 'deleteNode', { gameId: gameId(), node });
      },
    }),
  );
  const draw = () => {
    row.hidden = typeof root() !== 'number';
  };
  store.on(['snapshot', 'position', 'review'], draw);
  return row;
}
