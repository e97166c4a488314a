import { h, setText } from '../dom';
import type { Store } from '../store';
import { engineStatus, type EnginePhase } from './engine_status';

const PILL_TEXT: Record<EnginePhase, string> = {
  loading: 'Quorvel: caricamento…',
  ready: 'Quorvel pronto',
  error: 'Quorvel: errore',
};

export function createEnginePill(store: Store): HTMLElement {
  const dot = h('span', { class: 'pill-dot', 'aria-hidden': 'true' });
  const text = h('span', { class: 'pill-text' });
  const pill = h('span', { id: 'engine-pill', class: 'engine-pill' }, dot, text);
  const draw = () => {
    const phase = engineStatus(store.state).phase;
    pill.dataset.phase = phase;
    setText(text, PILL_TEXT[phase]);
  };
  store.on('engine', draw);
  store.on('snapshot', draw);
  draw();
  return pill;
}
