// The evaluation chart: White's winning chances along the main line, the marks of the notable moves and
// the current position. Hovering names the move under the pointer; a click goes to it.

import { h } from '../dom';
import type { Chart } from '../parts/review_parts';
import { fire, type Store } from '../store';

const HEIGHT = 120;
const MARGIN = 6;
const MIN_WIDTH = 300;
const SVG = 'http://www.w3.org/2000/svg';

function svg<K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string | number>): SVGElementTagNameMap[K] {
  const element = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attrs)) element.setAttribute(name, String(value));
  return element;
}

function xOf(index: number, count: number, width: number): number {
  return count <= 1 ? MARGIN : MARGIN + ((width - 2 * MARGIN) * index) / (count - 1);
}

function yOf(win: number): number {
  return HEIGHT * (1 - win / 100);
}

export function createEvalChart(store: Store): HTMLElement {
  const picture = svg('svg', { class: 'eval-chart-svg', height: HEIGHT, role: 'img' });
  const box = h('div', { id: 'eval-chart', class: 'eval-chart' });
  box.appendChild(picture);
  let width = MIN_WIDTH;
  let hovered: number | null = null;

  const chart = (): Chart | undefined => store.state.review?.chart;

  const draw = () => {
    const data = chart();
    picture.setAttribute('width', String(width));
    picture.setAttribute('viewBox', `0 0 ${width} ${HEIGHT}`);
    picture.replaceChildren();
    picture.appendChild(svg('rect', { x: 0, y: 0, width, height: HEIGHT, class: 'chart-bg' }));
    if (!data) return;
    const points = data.points.map((p) => ({ x: xOf(p.index, data.count, width), y: yOf(p.win), mark: p.mark }));
    if (points.length > 0) {
      const outline = points.map((p) => `${p.x.toFixed(2)},${p.y.toFixed(2)}`).join(' ');
      const first = points[0].x.toFixed(2);
      const last = points[points.length - 1].x.toFixed(2);
      picture.appendChild(svg('polygon', { points: `${first},${HEIGHT} ${outline} ${last},${HEIGHT}`, class: 'chart-white' }));
      if (points.length > 1) {
        picture.appendChild(svg('polyline', { points: outline, class: 'chart-line' }));
      } else {
        picture.appendChild(svg('circle', { cx: points[0].x, cy: points[0].y, r: 3, class: 'chart-dot' }));
      }
      for (const p of points) {
        if (!p.mark) continue;
        const dot = svg('circle', { cx: p.x, cy: p.y, r: 3, class: 'chart-mark' });
        dot.style.fill = p.mark;
        picture.appendChild(dot);
      }
    }
    picture.appendChild(svg('line', { x1: 0, y1: HEIGHT / 2, x2: width, y2: HEIGHT / 2, class: 'chart-middle' }));
    if (data.current !== null && data.count > 1) {
      const x = xOf(data.current, data.count, width);
      picture.appendChild(svg('line', { x1: x, y1: 0, x2: x, y2: HEIGHT, class: 'chart-current' }));
    }
    if (points.length === 0) {
      const text = svg('text', { x: width / 2, y: 52, class: 'chart-empty', 'text-anchor': 'middle' });
      text.textContent = data.emptyText;
      picture.appendChild(text);
    }
    box.title = hovered !== null && data.labels[hovered] ? data.labels[hovered] : data.tooltip;
    picture.setAttribute('aria-label', box.title);
  };

  // The main-line index under the pointer, or null when there is nothing to point at.
  const indexAt = (event: MouseEvent): number | null => {
    const data = chart();
    if (!data || data.count < 2) return null;
    const bounds = picture.getBoundingClientRect();
    const x = bounds.width > 0 ? ((event.clientX - bounds.left) * width) / bounds.width : 0;
    const index = Math.round(((x - MARGIN) / (width - 2 * MARGIN)) * (data.count - 1));
    return Math.min(data.count - 1, Math.max(0, index));
  };

  box.addEventListener('mousemove', (event) => {
    const data = chart();
    const index = indexAt(event);
    if (!data || index === null) return;
    hovered = index;
    box.title = data.labels[index] ?? data.tooltip;
  });
  box.addEventListener('click', (event) => {
    const data = chart();
    const index = indexAt(event);
    const gameId = store.state.position?.gameId;
    if (!data || index === null || gameId === undefined) return;
    fire(store, 'goTo', { gameId, node: data.nodes[index] });
  });

  new ResizeObserver(() => {
    const available = Math.floor(box.clientWidth);
    if (available <= 0 || available === width) return;
    width = available;
    draw();
  }).observe(box);

  store.on(['snapshot', 'evals', 'position', 'fullAnalysis', 'review'], draw);
  draw();
  return box;
}
