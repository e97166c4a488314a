// The board's polite live region. Each text is set 30 ms after the region was emptied, so a text equal to the
// previous one is read again, and a newer text within those 30 ms replaces the older one unread.

export interface Announcer {
  readonly element: HTMLElement;
  say(text: string): void;
}

export const announceDelayMs = 30;

export function createAnnouncer(doc: Document): Announcer {
  const element = doc.createElement('div');
  element.id = 'board-announcer';
  element.className = 'board-announcer';
  element.setAttribute('aria-live', 'polite');
  element.setAttribute('aria-atomic', 'true');
  let pending: ReturnType<typeof setTimeout> | undefined;
  return {
    element,
    say(text) {
      if (pending !== undefined) clearTimeout(pending);
      element.textContent = '';
      pending = setTimeout(() => {
        pending = undefined;
        element.textContent = text;
      }, announceDelayMs);
    },
  };
}
