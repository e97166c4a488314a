import { h, setText, spinner } from '../dom';
import type { Store } from '../store';

// The status bar: whose turn it is or how the game ended on the left, the core's engine text on the right.
export function createStatusBar(store: Store): HTMLElement {
  const left = h('span', { id: 'status-left', class: 'status-left', 'aria-live': 'polite' });
  const engineText = h('span', { class: 'status-engine-text' });
  const right = h('span', { id: 'status-right', class: 'status-right' }, engineText);
  // The spinner exists only while it is shown, and stays the same element (its turn goes on) while it is.
  const turning = spinner();
  const draw = () => {
    const position = store.state.position;
    setText(left, typeof position?.statusText === 'string' ? position.statusText : '');
    left.classList.toggle('game-over', Boolean(position?.gameOver));
    const engine = store.state.engine;
    const busy = engine?.texts.spinner === true;
    if (busy && !turning.isConnected) right.prepend(turning);
    else if (!busy && turning.isConnected) turning.remove();
    setText(engineText, engine?.texts.status ?? '');
    right.classList.toggle('danger', engine?.phase === 'error');
  };
  for (const name of ['snapshot', 'position', 'engine', 'analysis', 'fullAnalysis', 'settings']) store.on(name, draw);
  draw();
  return h('div', { id: 'status-bar', class: 'status-bar bar' }, left, right);
}
