import { h, TAB_SHOWN_EVENT } from '../dom';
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
  focus(name: TabName): void;
}

// The side column: tab bar and the four tab contents, built once; switching only shows another one, so
// each keeps its state. The chosen tab is remembered by the core. Every tab is reached with Tab: the arrow
// keys, Home and End belong to the window, where they step through the game.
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
      entry.panel.hidden = !active;
    }
    body.scrollTop = 0;
    // Views in a hidden tab put off their drawing until it is shown.
    document.dispatchEvent(new Event(TAB_SHOWN_EVENT));
    if (remember) fire(store, 'setTab', { tab: name });
  };

  select('play', false);
  let restored = false;
  store.on('snapshot', () => {
    if (restored) return;
    restored = true;
    const stored = store.state.shell?.tab;
    select(isTabName(stored) ? stored : 'play', false);
  });

  const element = h('aside', { id: 'side-column', class: 'side-column' }, tabBar, body);
  return {
    element,
    select: (name) => select(name, true),
    focus: (name) => tabs.find((entry) => entry.name === name)?.tab.focus(),
  };
}
