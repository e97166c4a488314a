import { h } from '../dom';
import type { ToastPart } from '../parts/shell_parts';
import type { Store } from '../store';

// The stack at the bottom right. Every event that carries a `toasts` part brings a fresh list: those
// toasts are new and are shown, as many as the frame brought.
export function createToastStack(store: Store): HTMLElement {
  const stack = h('div', { id: 'toasts', class: 'toast-stack', 'aria-live': 'polite', 'aria-relevant': 'additions' });
  store.on('*', (frame) => {
    for (const { event, value } of frame.arrivals('toasts')) {
      // A reconnection's snapshot repeats nothing worth showing again.
      if (event === 'snapshot') continue;
      for (const toast of value) show(stack, toast);
    }
  });
  return stack;
}

function show(stack: HTMLElement, toast: ToastPart): void {
  const element = h('div', { class: `toast toast-${toast.kind}`, role: 'status' }, toast.text);
  stack.appendChild(element);
  setTimeout(() => element.remove(), toast.durationMs);
}
