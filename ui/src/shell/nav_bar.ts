import type { PlainCommand } from '../bridge/commands';
import { button, h } from '../dom';
import { fire, type Store } from '../store';

interface NavButton {
  label: string;
  name: string;
  op: PlainCommand;
  id: string;
  // When to disable it, from the position part; the flip button never is.
  disabledWhen: 'atRoot' | 'atEnd' | 'never';
}

const BUTTONS: NavButton[] = [
  { label: '⏮', name: 'Inizio (Home)', op: 'toStart', id: 'nav-start', disabledWhen: 'atRoot' },
  { label: '◀', name: 'Mossa precedente (←)', op: 'back', id: 'nav-back', disabledWhen: 'atRoot' },
  { label: '▶', name: 'Mossa successiva (→)', op: 'forward', id: 'nav-forward', disabledWhen: 'atEnd' },
  { label: '⏭', name: 'Fine (End)', op: 'toEnd', id: 'nav-end', disabledWhen: 'atEnd' },
  { label: '⇅', name: 'Gira la scacchiera (F)', op: 'flip', id: 'nav-flip', disabledWhen: 'never' },
];

export function createNavBar(store: Store): HTMLElement {
  const bar = h('div', { id: 'nav-bar', class: 'nav-bar bar', role: 'toolbar', 'aria-label': 'Navigazione' });
  const drawn = BUTTONS.map((entry) => {
    const element = button(entry.label, {
      id: entry.id,
      className: 'nav-btn',
      title: entry.name,
      ariaLabel: entry.name,
      onClick: () => fire(store, entry.op),
    });
    if (entry.op === 'flip') bar.appendChild(h('span', { class: 'bar-gap' }));
    bar.appendChild(element);
    return { entry, element };
  });
  const draw = () => {
    const position = store.state.position;
    const atRoot = !position || position.parent === null;
    const atEnd = !position || !position.hasNext;
    for (const { entry, element } of drawn) {
      element.disabled = entry.disabledWhen === 'atRoot' ? atRoot : entry.disabledWhen === 'atEnd' ? atEnd : false;
    }
  };
  store.on(['position', 'snapshot'], draw);
  draw();
  return bar;
}
