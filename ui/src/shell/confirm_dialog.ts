import { button, h } from '../dom';

// Asks yes/no questions one at a time in a modal dialog: "OK" answers true, "Annulla" and Escape false.
export function createConfirmDialog(): (text: string, focus?: 'ok' | 'cancel') => Promise<boolean> {
  let queue: Promise<unknown> = Promise.resolve();
  return (text, focus = 'ok') => {
    const answer = queue.then(() => askOnce(text, focus));
    queue = answer;
    return answer;
  };
}

export function modalDialogOpen(): boolean {
  return document.querySelector('dialog[open]') !== null;
}

let dialogCount = 0;

function askOnce(text: string, focus: 'ok' | 'cancel'): Promise<boolean> {
  return new Promise((resolve) => {
    const textId = `confirm-text-${++dialogCount}`;
    const dialog = h('dialog', { class: 'confirm-dialog', role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': textId });
    const restoreFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    let settled = false;
    const finish = (value: boolean) => {
      if (settled) return;
      settled = true;
      dialog.close();
      dialog.remove();
      restoreFocus?.focus();
      resolve(value);
    };
    const ok = button('OK', { kind: 'primary', className: 'confirm-ok', onClick: () => finish(true) });
    const cancel = button('Annulla', { className: 'confirm-cancel', onClick: () => finish(false) });
    dialog.append(h('p', { id: textId, class: 'confirm-text' }, text), h('div', { class: 'confirm-buttons' }, ok, cancel));
    dialog.addEventListener('cancel', (event) => {
      event.preventDefault();
      finish(false);
    });
    // Keys typed in the dialog belong to it, never to the window's shortcuts.
    dialog.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Escape') {
        event.preventDefault();
        finish(false);
      }
    });
    document.body.appendChild(dialog);
    dialog.showModal();
    (focus === 'cancel' ? cancel : ok).focus();
  });
}
