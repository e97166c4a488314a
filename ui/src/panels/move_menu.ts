import type { MoveMenu, MoveMenuEntry } from '../bridge/commands';
import { h } from '../dom';
import { copyText } from '../services/clipboard';
import { fire, type Store } from '../store';

// An entry of the core's menu for a move: its operation, the node it acts on, whether it may be used now
// (the core asks before deleting) and, for copies, the toasts after copying.
type MenuItem = Exclude<MoveMenuEntry, { separator: true }>;

const LONG_PRESS_MS = 500;
const LONG_PRESS_TOLERANCE_PX = 10;
const EDGE_PX = 4;

let openMenu: { close(): void } | null = null;

export function closeMoveMenu(): void {
  openMenu?.close();
}

// Opens the context menu on a move by the secondary button, or by a touch or pen press held still; the
// items and what each may do come from the core.
export function bindMoveMenu(list: HTMLElement, store: Store): void {
  const nodeOf = (target: EventTarget | null): number | null => {
    const element = target instanceof Element ? target.closest<HTMLElement>('[data-node]') : null;
    return element ? Number(element.dataset.node) : null;
  };
  list.addEventListener('contextmenu', (event) => {
    const node = nodeOf(event.target);
    if (node === null) return;
    event.preventDefault();
    void open(store, node, event.clientX, event.clientY);
  });

  let timer = 0;
  let start: { x: number; y: number } | null = null;
  let swallowClick = false;
  const cancel = () => {
    window.clearTimeout(timer);
    timer = 0;
    start = null;
  };
  list.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    const node = nodeOf(event.target);
    if (node === null) return;
    start = { x: event.clientX, y: event.clientY };
    const { clientX, clientY } = event;
    timer = window.setTimeout(() => {
      timer = 0;
      swallowClick = true;
      void open(store, node, clientX, clientY);
    }, LONG_PRESS_MS);
  });
  list.addEventListener('pointermove', (event) => {
    if (!start) return;
    if (Math.hypot(event.clientX - start.x, event.clientY - start.y) > LONG_PRESS_TOLERANCE_PX) cancel();
  });
  for (const name of ['pointerup', 'pointercancel', 'pointerleave']) list.addEventListener(name, cancel);
  list.addEventListener(
    'click',
    (event) => {
      if (!swallowClick) return;
      swallowClick = false;
      event.stopPropagation();
      event.preventDefault();
    },
    true,
  );
  list.addEventListener('scroll', closeMoveMenu);
}

async function open(store: Store, node: number, x: number, y: number): Promise<void> {
  const gameId = store.state.game?.gameId ?? '';
  let model: MoveMenu;
  try {
    model = await store.call('moveMenu', { gameId, node });
  } catch {
    return;
  }
  closeMoveMenu();
  const menu = h('div', { class: 'move-menu', role: 'menu', 'aria-label': model.label, id: 'move-menu' });
  const buttons: HTMLButtonElement[] = [];
  const cleanups: Array<() => void> = [];
  const close = () => {
    if (openMenu !== handle) return;
    openMenu = null;
    for (const cleanup of cleanups) cleanup();
    menu.remove();
  };
  const handle = { close };

  for (const item of model.items) {
    if ('separator' in item) {
      menu.appendChild(h('div', { class: 'move-menu-separator', role: 'separator' }));
      continue;
    }
    const entry = h(
      'button',
      { type: 'button', role: 'menuitem', class: item.danger ? 'move-menu-item danger' : 'move-menu-item', 'data-item': item.id },
      item.label,
    );
    entry.disabled = !item.enabled;
    entry.addEventListener('click', () => {
      close();
      void run(store, gameId, item);
    });
    if (item.enabled) buttons.push(entry);
    menu.appendChild(entry);
  }

  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    event.stopPropagation();
    if (buttons.length === 0) return;
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const step = event.key === 'ArrowDown' ? 1 : -1;
    buttons[(at + step + buttons.length) % buttons.length].focus();
  };
  const onPressOutside = (event: Event) => {
    if (!menu.contains(event.target as Node)) close();
  };
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('pointerdown', onPressOutside, true);
  window.addEventListener('contextmenu', onPressOutside, true);
  window.addEventListener('resize', close);
  window.addEventListener('blur', close);
  cleanups.push(
    () => window.removeEventListener('keydown', onKey, true),
    () => window.removeEventListener('pointerdown', onPressOutside, true),
    () => window.removeEventListener('contextmenu', onPressOutside, true),
    () => window.removeEventListener('resize', close),
    () => window.removeEventListener('blur', close),
  );

  document.body.appendChild(menu);
  openMenu = handle;
  const box = menu.getBoundingClientRect();
  const left = Math.max(EDGE_PX, Math.min(x, window.innerWidth - box.width - EDGE_PX));
  const top = Math.max(EDGE_PX, Math.min(y, window.innerHeight - box.height - EDGE_PX));
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
  buttons[0]?.focus();
}

async function run(store: Store, gameId: string, item: MenuItem): Promise<void> {
  const args = { gameId, node: item.node };
  if (!('copied' in item)) {
    fire(store, item.op, args);
    return;
  }
  let copied = false;
  try {
    copied = await copyText(await store.call(item.op, args));
  } catch {
    copied = false;
  }
  fire(store, 'toast', copied ? { text: item.copied, kind: 'info' } : { text: item.copyFailed, kind: 'error' });
}
