import { h, setText } from '../dom';
import type { ClockSide } from '../parts/engine_parts';
import type { Store } from '../store';

interface SideBox {
  element: HTMLElement;
  name: HTMLElement;
  time: HTMLElement;
}

function sideBox(colour: 'white' | 'black'): SideBox {
  const name = h('span', { class: 'clock-name' });
  const time = h('span', { class: 'clock-time' });
  const element = h(
    'div',
    { id: `clock-${colour}`, class: `clock-box clock-${colour}` },
    h('span', { class: 'clock-dot', 'aria-hidden': 'true' }),
    name,
    time,
  );
  return { element, name, time };
}

function drawSide(box: SideBox, side: ClockSide): void {
  setText(box.name, side.name);
  setText(box.time, side.text);
  box.element.classList.toggle('running', side.running);
  box.element.classList.toggle('low', side.low);
  box.element.classList.toggle('flagged', side.flagged);
}

// The two clocks above the board, White then Black; the area is hidden while the core sends no clock.
export function createClocksView(store: Store): HTMLElement {
  const white = sideBox('white');
  const black = sideBox('black');
  const area = h(
    'div',
    { id: 'clocks', class: 'clocks bar', role: 'timer', 'aria-label': 'Orologio di gioco' },
    white.element,
    black.element,
  );
  const draw = () => {
    const clock = store.state.clock;
    area.hidden = !clock;
    if (!clock) return;
    drawSide(white, clock.white);
    drawSide(black, clock.black);
  };
  store.on(['snapshot', 'clock', 'position', 'settings'], draw);
  draw();
  return area;
}
