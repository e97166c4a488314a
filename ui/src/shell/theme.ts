import type { Store } from '../store';

// Marks the document with the theme in force; the style sheet picks its palette from the mark.
export function bindTheme(store: Store): void {
  const apply = () => {
    const theme = store.state.settings?.theme === 'light' ? 'light' : 'dark';
    const root = document.documentElement;
    if (root.dataset.theme === theme) return;
    root.dataset.theme = theme;
    root.classList.toggle('theme-light', theme === 'light');
    root.classList.toggle('theme-dark', theme === 'dark');
  };
  store.on('*', apply);
  apply();
}
