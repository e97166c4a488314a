import { clear, h, setText, spinner } from '../dom';
import type { Store, ViewState } from '../store';
import { engineStatus, formatSpeed } from './engine_status';

interface RightText {
  busy: boolean;
  text: string;
  danger?: boolean;
}

const THINKING_TEXT = {
  move: 'Quorvel sta pensando…',
  review: 'Valutazione della mossa…',
  analysis: 'Analisi in corso',
} as const;

// The right-hand part: the first case that holds, from engine loading to engine idle.
export function engineActivity(state: ViewState): RightText {
  const engine = engineStatus(state);
  if (engine.phase === 'loading') return { busy: true, text: 'Caricamento di Quorvel…' };
  if (engine.phase === 'error') return { busy: false, text: '⚠ Engine non disponibile', danger: true };
  const review = state.fullAnalysis;
  if (review?.running === true) return { busy: true, text: `Analisi partita: ${review.done ?? 0}/${review.total ?? 0}` };
  const thinking = engine.thinking;
  if (thinking && !thinking.done && thinking.kind in THINKING_TEXT) {
    let text: string = THINKING_TEXT[thinking.kind];
    if (thinking.depth > 0) text += ` · prof. ${thinking.depth}`;
    if (thinking.nps > 0) text += ` · ${formatSpeed(thinking.nps)}`;
    return { busy: true, text };
  }
  if (thinking && thinking.done && thinking.kind === 'analysis') {
    return { busy: false, text: `Analisi completata · prof. ${thinking.depth}` };
  }
  return { busy: false, text: engine.build ? `Quorvel pronto (${engine.build})` : 'Quorvel pronto' };
}

export function createStatusBar(store: Store): HTMLElement {
  const left = h('span', { id: 'status-left', class: 'status-left', 'aria-live': 'polite' });
  const right = h('span', { id: 'status-right', class: 'status-right' });
  const draw = () => {
    const position = store.state.position;
    setText(left, typeof position?.statusText === 'string' ? position.statusText : '');
    left.classList.toggle('game-over', Boolean(position?.gameOver));
    const activity = engineActivity(store.state);
    clear(right);
    if (activity.busy) right.appendChild(spinner());
    right.appendChild(document.createTextNode(activity.text));
    right.classList.toggle('danger', activity.danger === true);
  };
  for (const name of ['snapshot', 'position', 'engine', 'analysis', 'fullAnalysis', 'settings']) store.on(name, draw);
  draw();
  return h('div', { id: 'status-bar', class: 'status-bar bar' }, left, right);
}
