import { button, h, setText } from '../dom';
import { fire, type Store } from '../store';
import { engineReady, fullReviewRunning } from './engine_status';

// Where the card leads; the focus follows when the card held it as it closed.
export interface GameOverExits {
  openAnalysisTab(): void;
  focusAnalysisTab(): void;
  focusBoard(): void;
}

function letFocusGo(): void {
  if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
}

// The card laid over the board when the game has ended. "Chiudi" hides it for that ending (game, node
// and result); it shows again when the game ends elsewhere or differently.
export function createGameOverCard(store: Store, exits: GameOverExits): HTMLElement {
  let dismissedKey: string | null = null;
  const result = h('div', { id: 'game-over-result', class: 'game-over-result' });
  const message = h('div', { id: 'game-over-message', class: 'game-over-message' });
  const analyse = button('Analizza partita', {
    id: 'game-over-analyse',
    onClick: () => {
      exits.openAnalysisTab();
      dismiss(exits.focusAnalysisTab);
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
        button('Chiudi', {
          id: 'game-over-close',
          kind: 'ghost',
          // From the keyboard the focus goes on to the board; after a click it is let go, so that the
          // arrow keys step through the game.
          onClick: (event) => dismiss(event.detail === 0 ? exits.focusBoard : letFocusGo),
        }),
      ),
    ),
  );

  // A hidden button would leave the focus nowhere, so `refocus` places it when the card had it.
  const draw = (refocus: () => void = exits.focusBoard) => {
    const over = store.state.position?.gameOver;
    const visible = over !== undefined && over !== null && over.key !== dismissedKey && !fullReviewRunning(store.state);
    const hadFocus = !layer.hidden && layer.contains(document.activeElement);
    layer.hidden = !visible;
    if (!visible) {
      if (hadFocus) refocus();
      return;
    }
    setText(result, over.result);
    setText(message, over.message);
    analyse.disabled = !engineReady(store.state);
  };
  const dismiss = (refocus: () => void) => {
    dismissedKey = store.state.position?.gameOver?.key ?? null;
    draw(refocus);
  };
  store.on(['snapshot', 'position', 'engine', 'fullAnalysis'], () => draw());
  draw();
  return layer;
}
