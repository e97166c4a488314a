import { button, h } from '../dom';
import { fire, type Store } from '../store';
import { engineReady, fullReviewRunning } from './engine_status';

// The card laid over the board when the game has ended. "Chiudi" hides it for that ending (game, node
// and result); it shows again when the game ends elsewhere or differently.
export function createGameOverCard(store: Store, openAnalysisTab: () => void): HTMLElement {
  let dismissedKey: string | null = null;
  const result = h('div', { id: 'game-over-result', class: 'game-over-result' });
  const message = h('div', { id: 'game-over-message', class: 'game-over-message' });
  const analyse = button('Analizza partita', {
    id: 'game-over-analyse',
    onClick: () => {
      dismiss();
      openAnalysisTab();
      fire(store, 'runFullAnalysis');
    },
  });
  const layer = h(
    'div',
    { id: 'game-over', class: 'game-over-layer', role: 'status' },
    h(
      'div',
      { class: 'game-over-card' },
      result,
      message,
      h(
        'div',
        { class: 'game-over-buttons' },
        button('Nuova partita', { id: 'game-over-new', kind: 'primary', onClick: () => fire(store, 'startNewGame') }),
        analyse,
        button('Chiudi', { id: 'game-over-close', kind: 'ghost', onClick: () => dismiss() }),
      ),
    ),
  );

  const draw = () => {
    const over = store.state.position?.gameOver;
    const visible = Boolean(over) && over.key !== dismissedKey && !fullReviewRunning(store.state);
    layer.hidden = !visible;
    if (!visible) return;
    result.textContent = over.result ?? '';
    message.textContent = over.message ?? '';
    analyse.disabled = !engineReady(store.state);
  };
  const dismiss = () => {
    dismissedKey = store.state.position?.gameOver?.key ?? null;
    draw();
  };
  for (const name of ['snapshot', 'position', 'engine', 'fullAnalysis']) store.on(name, draw);
  draw();
  return layer;
}
