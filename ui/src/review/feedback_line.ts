// The line below the board that names the current move's category, its loss and the better move; before
// a move is judged it says that the judgement is coming. Read politely to assistive technology.

import { h, setText, spinner } from '../dom';
import type { Feedback } from '../parts/review_parts';
import type { Store } from '../store';

export function fillFeedbackLine(place: HTMLElement, store: Store): void {
  place.classList.add('review-line');
  place.setAttribute('aria-live', 'polite');
  const content = h('div', { class: 'review-line-content' });
  place.replaceChildren(content);
  let shown = '';
  const draw = () => {
    const feedback: Feedback | undefined = store.state.review?.feedback;
    const key = JSON.stringify(feedback ?? null);
    if (key === shown) return;
    shown = key;
    place.hidden = !feedback || feedback.hidden || feedback.kind === 'empty';
    place.classList.toggle('muted', feedback?.kind === 'pending' || feedback?.kind === 'hint');
    place.style.borderLeftColor = feedback?.badge?.colour ?? '';
    if (!feedback || place.hidden) {
      content.replaceChildren();
      return;
    }
    if (feedback.kind !== 'classified' || !feedback.badge) {
      const text = h('span', { class: 'review-line-text' });
      setText(text, feedback.text);
      content.replaceChildren(...(feedback.spinner ? [spinner(), text] : [text]));
      return;
    }
    const badge = h('span', { class: 'review-badge', 'aria-hidden': 'true' }, feedback.badge.glyph);
    badge.style.background = feedback.badge.colour;
    content.replaceChildren(badge, h('strong', { class: 'review-move' }, feedback.move), ` — ${feedback.label}`);
    if (feedback.detail) content.appendChild(h('span', { class: 'review-detail' }, feedback.detail));
  };
  store.on(['snapshot', 'position', 'review', 'engine', 'settings', 'training'], draw);
  draw();
}
