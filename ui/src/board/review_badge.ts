// The classification badge laid over the board at the current move's destination square; the core
// places it (column and row as the board is shown) and names its glyph, colour and tooltip.

import type { Badge } from '../parts/review_parts';

export interface ReviewBadge {
  draw(badge: Badge | null | undefined): void;
}

export function attachReviewBadge(overlay: HTMLElement): ReviewBadge {
  const element = overlay.ownerDocument.createElement('div');
  element.id = 'review-badge';
  element.className = 'classification-badge';
  element.hidden = true;
  overlay.appendChild(element);
  let shown = '';
  return {
    draw(badge) {
      const key = JSON.stringify(badge ?? null);
      if (key === shown) return;
      shown = key;
      element.hidden = !badge;
      if (!badge) return;
      element.textContent = badge.glyph;
      element.title = badge.label;
      element.setAttribute('aria-label', badge.label);
      element.style.left = `${(badge.column + 1) * 12.5}%`;
      element.style.top = `${badge.row * 12.5}%`;
      element.style.background = badge.colour;
      element.dataset.square = badge.square;
      // The pop-in plays again for each new badge.
      element.classList.remove('pop');
      void element.offsetWidth;
      element.classList.add('pop');
    },
  };
}
