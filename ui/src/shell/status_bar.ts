import { h, setText, spinner, turnSpinner } from '../dom';
import type { Frame, Store } from '../store';

// The status bar: whose turn it is or how the game ended on the left, the core's engine text on the right.
export function createStatusBar(store: Store): HTMLElement {
  const left = h('span', { id: 'status-left', class: 'status-left', 'aria-live': 'polite' });
  const engineText = h('span', { class: 'status-engine-text' });
  const right = h('span', { id: 'status-right', class: 'status-right' }, engineText);
  // The spinner exists only while it is shown. It turns a step with each new report of the engine (depth,
  // speed, lines), never on a timer: the window stays quiet while the engine thinks long at one depth.
  let turning: HTMLSpanElement | null = null;
  let shownStatus = '';
  const draw = (frame?: Frame) => {
    const position = store.state.position;
    setText(left, typeof position?.statusText === 'string' ? position.statusText : '');
    left.classList.toggle('game-over', Boolean(position?.gameOver));
    const engine = store.state.engine;
    const busy = engine?.texts.spinner === true;
    if (busy && !turning) {
      turning = spinner(true);
      right.prepend(turning);
    } else if (!busy && turning) {
      turning.remove();
      turning = null;
    }
    const status = engine?.texts.status ?? '';
    if (turning && (status !== shownStatus || frame?.events.has('analysis') === true)) turnSpinner(turning);
    shownStatus = status;
    setText(engineText, status);
    right.classList.toggle('danger', engine?.phase === 'error');
  };
  store.on(['snapshot', 'position', 'engine', 'analysis', 'fullAnalysis', 'settings'], draw);
  draw();
  return h('div', { id: 'status-bar', class: 'status-bar bar' }, left, right);
}
