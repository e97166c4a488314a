import type { PlainCommand } from '../bridge/commands';
import { isTextField } from '../services/text_field';
import { fire, type Store } from '../store';
import { modalDialogOpen } from './confirm_dialog';

export interface BoardControl {
  promotionOpen(): boolean;
  sync(): void;
}

const KEY_OPS: Partial<Record<string, PlainCommand>> = {
  ArrowLeft: 'back',
  ArrowRight: 'forward',
  Home: 'toStart',
  End: 'toEnd',
  f: 'flip',
  F: 'flip',
  n: 'startNewGame',
  N: 'startNewGame',
};

// A slider moves with the arrow keys and Home/End itself; those keys then do not step through the game.
function movesWithKeys(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement && target.type === 'range';
}

// Window-wide keys. Nothing happens with Ctrl, Meta or Alt held, while typing, or with a dialog open.
export function bindShortcuts(store: Store, board: BoardControl): void {
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
    if (isTextField(event.target) || modalDialogOpen()) return;
    if (event.key === 'Escape') {
      if (!board.promotionOpen()) return;
      event.preventDefault();
      board.sync();
      return;
    }
    const op = KEY_OPS[event.key];
    if (!op) return;
    if (op !== 'flip' && op !== 'startNewGame' && movesWithKeys(event.target)) return;
    // A training puzzle hides the game: stepping through it or turning it would change nothing in view.
    if (op !== 'startNewGame' && store.state.training?.active === true) return;
    event.preventDefault();
    fire(store, op);
  });
}
