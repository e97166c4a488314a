import { button, h } from '../dom';
import { fire, type Store } from '../store';
import { createEnginePill } from './engine_pill';

export function createHeader(store: Store): HTMLElement {
  const themeButton = button('◐', {
    id: 'theme-toggle',
    kind: 'ghost',
    className: 'theme-toggle',
    title: 'Tema chiaro/scuro',
    onClick: () => {
      const theme = store.state.settings?.theme === 'light' ? 'dark' : 'light';
      fire(store, 'setSetting', { key: 'theme', value: theme });
    },
  });
  store.on('settings', () => {
    const theme = store.state.settings?.theme === 'light' ? 'chiaro' : 'scuro';
    themeButton.title = `Tema ${theme}`;
    themeButton.setAttribute('aria-label', `Tema ${theme}`);
  });
  themeButton.setAttribute('aria-label', 'Tema chiaro/scuro');

  return h(
    'header',
    { id: 'app-header', class: 'app-header' },
    h('h1', { class: 'app-title' }, '♞ Quorvel GUI'),
    createEnginePill(store),
    h('span', { class: 'header-gap' }),
    button('Nuova partita', {
      id: 'header-new-game',
      kind: 'primary',
      title: 'Nuova partita (N)',
      onClick: () => fire(store, 'startNewGame'),
    }),
    button('Gira', { id: 'header-flip', title: 'Gira la scacchiera (F)', onClick: () => fire(store, 'flip') }),
    themeButton,
  );
}
