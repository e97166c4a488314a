import { h, setText } from '../dom';
import type { Store } from '../store';

// The note under the "Engine" heading, in the core's words; error style while the engine failed.
export function createEngineNote(store: Store): { element: HTMLElement; refresh(): void } {
  const element = h('p', { id: 'engine-note', class: 'note' });
  return {
    element,
    refresh() {
      const engine = store.state.engine;
      element.hidden = !engine;
      element.classList.toggle('error', engine?.phase === 'error');
      setText(element, engine?.texts.note ?? '');
    },
  };
}
