import { isTextField } from '../services/text_field';
import { fire, type Store } from '../store';

// Page-level notifications the core needs: visibility (it saves the game when hidden) and the address
// fragment (a shared game); and the two the host sends of its own, to drop the fragment and to reload. Inside the desktop window the web view's own menu is kept to text fields.
export function bindPageHooks(store: Store): void {
  if (store.desktop) {
    document.addEventListener('contextmenu', (event) => {
      if (!isTextField(event.target)) event.preventDefault();
    });
  }
  document.addEventListener('visibilitychange', () => fire(store, 'onVisibilityChange', { hidden: document.hidden }));
  window.addEventListener('pagehide', () => fire(store, 'onVisibilityChange', { hidden: true }));

  // The core took the shared game: the link leaves the address without a new history entry or reload.
  store.on('clearFragment', () => history.replaceState(history.state, '', location.pathname + location.search));
  // All data was erased and the core started over: so does the page.
  store.on('reload', () => location.reload());

  const loadHash = () => fire(store, 'loadSharedHash', { fragment: location.hash });
  window.addEventListener('hashchange', loadHash);
  loadHash();
}
