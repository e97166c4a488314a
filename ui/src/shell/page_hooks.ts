import { isTextField } from '../services/text_field';
import { fire, type Store } from '../store';

// Page-level notifications the core needs: visibility (it saves the game when hidden) and the address
// fragment (a shared game). Inside the desktop window the web view's own menu is kept to text fields.
export function bindPageHooks(store: Store): void {
  if (store.desktop) {
    document.addEventListener('contextmenu', (event) => {
      if (!isTextField(event.target)) event.preventDefault();
    });
  }
  document.addEventListener('visibilitychange', () => fire(store, 'onVisibilityChange', { hidden: document.hidden }));
  window.addEventListener('pagehide', () => fire(store, 'onVisibilityChange', { hidden: true }));

  const loadHash = () => fire(store, 'loadSharedHash', { fragment: location.hash });
  window.addEventListener('hashchange', loadHash);
  loadHash();
}
