import { h } from '../dom';
import { engineStatus } from '../shell/engine_status';
import type { Store } from '../store';

// The note under the "Engine" heading; the engine's option limits join it once the core reports them.
export function createEngineNote(store: Store): { element: HTMLElement; refresh(): void } {
  const element = h('p', { id: 'engine-note', class: 'note' });
  return {
    element,
    refresh() {
      const status = engineStatus(store.state);
      element.classList.toggle('error', status.phase === 'error');
      if (status.phase === 'loading') element.textContent = 'Caricamento di Quorvel…';
      else if (status.phase === 'error') element.textContent = `Errore: ${status.message || 'engine non avviato'}`;
      else element.textContent = `Quorvel pronto · build ${status.build || '?'}`;
    },
  };
}
