import { h } from '../dom';
import { fire, type Store } from '../store';

export type TabName = 'play' | 'analysis' | 'moves' | 'settings';

export const TABS: ReadonlyArray<{ name: TabName; label: string }> = [
  { name: 'play', label: 'Gioca' },
  { name: 'analysis', label: 'Analisi' },
  { name: 'moves', label: 'Mosse' },
  { name: 'settings', label: 'Impostazioni' },
];

export function isTabName(value: unknown): value is TabName {
  return TABS.some((tab) => tab.name === value);
}

export interface SideColumn {
  element: HTMLElement;
  select(name: TabName): void;
}

// The side column: tab bar and the four tab contents, built once; switching only shows another one, so
// each keeps its state. The chosen tab is remembered by the core.
export function createSideColumn(store: Store, contents: Record<TabName, HTMLElement>): SideColumn {
  const tabBar = h('div', { id: 'tab-bar', class: 'tab-bar', role: 'tablist', 'aria-label': 'Pannelli' });
  const body = h('div', { id: 'tab-content', class: 'tab-content' });
  const tabs = TABS.map(({ name, label }) => {
    const tab = h(
      'button',
      { type: 'button', id: `tab-${name}`, class: 'tab', role: 'tab', 'aria-controls': `panel-${name}`, 'data-tab': name },
      label,
    );
    tab.addEventListener('click', () => select(name, true));
    tabBar.appendChild(tab);
    const panel = contents[name];
    panel.id = `panel-${name}`;
    panel.classList.add('tab-panel');
    panel.setAttribute('role', 'tabpanel');
    panel.setAttribute('aria-labelledby', `tab-${name}`);
    body.appendChild(panel);
    return { name, tab, panel };
  });

  const select = (name: TabName, remember: boolean) => {
    for (const entry of tabs) {
      const active = entry.name === name;
      entry.tab.classList.toggle('active', active);
      entry.tab.setAttribute('aria-selected', String(active));
      entry.tab.tabIndex = active ? 0 : -1;
      entry.panel.hidden = !active;
    }
    body.scrollTop = 0;
    if (remember) fire(store, 'setTab', { tab: name });
  };

  // Arrow keys move between the tabs, as in any tab list; they do not reach the game's shortcuts.
  tabBar.addEventListener('keydown', (event) => {
    const index = tabs.findIndex((entry) => entry.tab === document.activeElement);
    if (index < 0) return;
    const moves: Record<string, number> = { ArrowLeft: index - 1, ArrowRight: index + 1, Home: 0, End: tabs.length - 1 };
    if (!(event.key in moves)) return;
    event.preventDefault();
    event.stopPropagation();
    const next = tabs[(moves[event.key] + tabs.length) % tabs.length];
    next.tab.focus();
    select(next.name, true);
  });

  select('play', false);
  let restored = false;
  store.on('snapshot', () => {
    if (restored) return;
    restored = true;
    const stored = store.state.shell?.tab;
    select(isTabName(stored) ? stored : 'play', false);
  });

  const element = h('aside', { id: 'side-column', class: 'side-column' }, tabBar, body);
  return { element, select: (name) => select(name, true) };
}
