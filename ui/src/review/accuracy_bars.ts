// The accuracy bars above the board: each side's accuracy over the path to the current node, so they grow
// as the user steps through a reviewed game.

import { h, setText } from '../dom';
import type { AccuracySide } from '../parts/review_parts';
import type { Store } from '../store';

interface SideBox {
  element: HTMLElement;
  name: HTMLElement;
  value: HTMLElement;
  fill: HTMLElement;
}

function sideBox(side: 'white' | 'black'): SideBox {
  const name = h('span', { class: 'accuracy-name' });
  const value = h('span', { class: 'accuracy-value' });
  const fill = h('div', { class: 'accuracy-fill' });
  const element = h(
    'div',
    { id: `accuracy-${side}`, class: `accuracy-box ${side}` },
    h(
      'div',
      { class: 'accuracy-head' },
      h('span', { class: 'accuracy-dot', 'aria-hidden': 'true' }),
      name,
      h('span', { class: 'accuracy-figure' }, value, h('span', { class: 'accuracy-suffix' }, '/100')),
    ),
    h('div', { class: 'accuracy-track' }, fill),
  );
  return { element, name, value, fill };
}

function drawSide(box: SideBox, side: AccuracySide, tooltip: string): void {
  box.element.title = tooltip;
  setText(box.name, side.name);
  box.name.title = side.name;
  setText(box.value, side.value);
  box.fill.style.width = `${Math.min(100, Math.max(0, side.fill))}%`;
  box.fill.style.background = side.colour ?? 'transparent';
}

export function fillAccuracyBars(place: HTMLElement, store: Store): void {
  const white = sideBox('white');
  const black = sideBox('black');
  place.classList.add('accuracy-bars');
  place.replaceChildren(white.element, black.element);
  const draw = () => {
    const accuracy = store.state.review?.accuracy;
    place.hidden = !accuracy;
    if (!accuracy) return;
    drawSide(white, accuracy.white, accuracy.tooltip);
    drawSide(black, accuracy.black, accuracy.tooltip);
  };
  store.on(['snapshot', 'position', 'review', 'fullAnalysis', 'evals', 'settings'], draw);
  draw();
}
