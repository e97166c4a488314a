import { h } from '../dom';
import type { Store } from '../store';

// The evaluation bar beside the board: White's share grows from White's side of the board; the label
// stands on the side that is ahead. Drawn only when what it shows changes.
export function createEvalBar(store: Store): HTMLElement {
  const white = h('div', { class: 'eval-white' });
  const label = h('span', { class: 'eval-label' });
  const bar = h('div', { id: 'eval-bar', class: 'eval-bar', role: 'img' }, white, label);
  let shownKey = '';
  const draw = () => {
    const values = store.state.analysis?.bar;
    bar.hidden = !values;
    if (!values) return;
    const flipped = store.state.position?.orientation === 'black';
    const fraction = Math.min(1, Math.max(0, values.whiteFraction));
    const key = [fraction, values.label, values.tooltip, values.whiteAhead, flipped].join('|');
    if (key === shownKey) return;
    shownKey = key;
    white.style.transform = `scaleY(${fraction.toFixed(4)})`;
    bar.classList.toggle('flipped', flipped);
    // The label stands at the bottom when the side drawn at the bottom is ahead, on that side's colour.
    const atBottom = values.whiteAhead !== flipped;
    label.classList.toggle('bottom', atBottom);
    label.classList.toggle('on-white', values.whiteAhead);
    label.textContent = values.label;
    bar.title = values.tooltip;
    bar.setAttribute('aria-label', values.tooltip);
  };
  store.on(['snapshot', 'analysis', 'position', 'evals', 'settings'], draw);
  draw();
  return bar;
}
