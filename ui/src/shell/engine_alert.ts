import { button, h, setText } from '../dom';
import { fire, type Store } from '../store';
import { engineStatus } from './engine_status';

export function engineAlertText(message: string): string {
  const reason = message.replace(/\.$/, '') || 'errore sconosciuto';
  return `⚠ Quorvel non si è avviato: ${reason}. Puoi comunque usare la scacchiera in modalità "Due giocatori".`;
}

// The band under the header, shown only while the engine failed to start.
export function createEngineAlert(store: Store): HTMLElement {
  const text = h('span', { class: 'engine-alert-text' });
  const retry = button('Riprova', { id: 'engine-retry', onClick: () => fire(store, 'startEngine') });
  const alert = h('div', { id: 'engine-alert', class: 'engine-alert', role: 'alert' }, text, retry);
  const draw = () => {
    const status = engineStatus(store.state);
    alert.hidden = status.phase !== 'error';
    setText(text, status.phase === 'error' ? engineAlertText(status.message) : '');
  };
  store.on('engine', draw);
  store.on('snapshot', draw);
  draw();
  return alert;
}
