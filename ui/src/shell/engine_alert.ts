import { button, h, setText } from '../dom';
import { fire, type Store } from '../store';

// The band under the header, shown only while the core reports why the engine failed.
export function createEngineAlert(store: Store): HTMLElement {
  const text = h('span', { class: 'engine-alert-text' });
  const retry = button('Riprova', { id: 'engine-retry', onClick: () => fire(store, 'startEngine') });
  const alert = h('div', { id: 'engine-alert', class: 'engine-alert', role: 'alert' }, text, retry);
  const draw = () => {
    const message = store.state.engine?.texts.alert ?? null;
    alert.hidden = message === null;
    setText(text, message ?? '');
  };
  store.on(['engine', 'settings', 'snapshot'], draw);
  draw();
  return alert;
}
