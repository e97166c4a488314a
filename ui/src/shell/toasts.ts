import { h } from '../dom';
import type { Store } from '../store';

interface ToastRecord {
  text: string;
  kind: 'info' | 'error';
  durationMs: number;
}

function readToast(value: any): ToastRecord | null {
  if (!value || typeof value.text !== 'string') return null;
  const kind = value.kind === 'error' ? 'error' : 'info';
  const fallback = kind === 'error' ? 7000 : 3500;
  const durationMs = typeof value.durationMs === 'number' && value.durationMs > 0 ? value.durationMs : fallback;
  return { text: value.text, kind, durationMs };
}

// The stack at the bottom right. Every event that carries a `toasts` part brings a fresh list: those
// toasts are new and are shown; the part of an event without toasts is left as it was.
export function createToastStack(store: Store): HTMLElement {
  const stack = h('div', { id: 'toasts', class: 'toast-stack', 'aria-live': 'polite', 'aria-relevant': 'additions' });
  let seen: unknown = undefined;
  store.on('*', (name) => {
    const toasts = store.state.toasts;
    if (toasts === seen) return;
    seen = toasts;
    // A reconnection's snapshot repeats nothing worth showing again.
    if (name === 'snapshot' || !Array.isArray(toasts)) return;
    for (const value of toasts) {
      const toast = readToast(value);
      if (toast) show(stack, toast);
    }
  });
  return stack;
}

function show(stack: HTMLElement, toast: ToastRecord): void {
  const element = h('div', { class: `toast toast-${toast.kind}`, role: 'status' }, toast.text);
  stack.appendChild(element);
  setTimeout(() => element.remove(), toast.durationMs);
}
