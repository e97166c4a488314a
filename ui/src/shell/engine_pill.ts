import { h, setText } from '../dom';
import type { Store } from '../store';

// The header's engine indicator: the core's text, with a dot coloured by the engine's phase.
export function createEnginePill(store: Store): HTMLElement {
  const dot = h('span', { class: 'pill-dot', 'aria-hidden': 'true' });
  const text = h('span', { class: 'pill-text' });
  const pill = h('span', { id: 'engine-pill', class: 'engine-pill' }, dot, text);
  const draw = () => {
    const engine = store.state.engine;
    pill.hidden = !engine;
    if (!engine) return;
    pill.dataset.phase = engine.phase;
    setText(text, engine.texts.pill);
  };
  store.on(['engine', 'settings', 'snapshot'], draw);
  draw();
  return pill;
}
