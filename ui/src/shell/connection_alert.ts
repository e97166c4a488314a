import { h, setText } from '../dom';
import type { Store } from '../store';

// Serve mode only: what the page tells the user when the program turned it away or went away.
const TEXTS = {
  refused: "Connessione rifiutata: apri l'indirizzo completo stampato da quorvel-gui --serve.",
  lost: 'Connessione al programma persa: riavvia quorvel-gui --serve e ricarica la pagina.',
} as const;

export function createConnectionAlert(store: Store): HTMLElement {
  const text = h('span', { class: 'connection-alert-text' });
  const alert = h('div', { id: 'connection-alert', class: 'connection-alert', role: 'alert' }, text);
  const draw = () => {
    const trouble = store.state.connection?.trouble;
    const message = trouble === 'refused' || trouble === 'lost' ? TEXTS[trouble] : '';
    alert.hidden = message === '';
    setText(text, message);
    document.body.classList.toggle('disconnected', message !== '');
  };
  store.on('connection', draw);
  draw();
  return alert;
}
