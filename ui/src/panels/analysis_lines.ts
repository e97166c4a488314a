// The upper half of the "Analisi" tab: the analysis switches, the number of lines and the engine's lines,
// each with its score, depth and clickable moves.

import { h, setText, TAB_SHOWN_EVENT } from '../dom';
import type { AnalysisLine } from '../parts/engine_parts';
import { fire, type Store } from '../store';
import { checkField, segmented, type Control, type SegmentOption } from './controls';

const MOVE_TOOLTIP = 'Clicca per giocare questa variante fino a qui';

interface MoveItem {
  element: HTMLElement;
  label: HTMLElement;
  move: HTMLButtonElement;
}

interface LineRow {
  element: HTMLElement;
  badge: HTMLElement;
  depth: HTMLElement;
  moves: HTMLElement;
  items: MoveItem[];
}

// Rows and moves are updated in place, so a move under the pointer stays the same element (and its click
// arrives) while the engine keeps reporting.
function lineRow(index: number): LineRow {
  const badge = h('span', { class: 'score-badge' });
  const depth = h('span', { class: 'line-depth', title: 'Profondità' });
  const moves = h('span', { class: 'line-moves' });
  const element = h('div', { class: 'analysis-line', 'data-line': index }, badge, depth, moves);
  return { element, badge, depth, moves, items: [] };
}

function moveItem(row: number, index: number): MoveItem {
  const label = h('span', { class: 'move-number' });
  const move = h('button', {
    type: 'button',
    class: 'line-move',
    title: MOVE_TOOLTIP,
    'data-line': row,
    'data-move': index,
  });
  return { element: h('span', { class: 'line-item' }, label, move), label, move };
}

function drawRow(row: LineRow, rowIndex: number, line: AnalysisLine): void {
  setText(row.badge, line.score.text);
  row.badge.classList.toggle('negative', line.score.sign < 0);
  setText(row.depth, `d${line.depth}`);
  while (row.items.length < line.moves.length) {
    const item = moveItem(rowIndex, row.items.length);
    row.items.push(item);
    row.moves.appendChild(item.element);
  }
  row.items.forEach((item, index) => {
    const move = line.moves[index];
    item.element.hidden = !move;
    if (!move) return;
    setText(item.label, move.numberLabel);
    item.label.hidden = move.numberLabel === '';
    setText(item.move, move.san);
  });
}

function createLinesArea(store: Store): HTMLElement {
  const note = h('p', { id: 'analysis-note', class: 'note' });
  const list = h('div', { class: 'analysis-line-list' });
  const area = h('div', { id: 'analysis-lines', class: 'analysis-lines', 'aria-live': 'off' }, note, list);
  const rows: LineRow[] = [];

  // Plays the clicked line from the position it was shown for, up to and including the clicked move.
  list.addEventListener('click', (event) => {
    const target = (event.target as HTMLElement).closest<HTMLElement>('.line-move');
    const analysis = store.state.analysis;
    if (!target || !analysis) return;
    const line = analysis.lines[Number(target.dataset.line)];
    const upTo = Number(target.dataset.move);
    if (!line || !(upTo < line.moves.length)) return;
    fire(store, 'playLine', { fen: analysis.fen, moves: line.moves.slice(0, upTo + 1).map((move) => move.uci) });
  });

  // The lines change several times a second while the engine thinks: a hidden tab draws them when shown.
  let stale = false;
  const draw = () => {
    // The area hides itself without lines; only a hidden tab around it puts the drawing off.
    if (!area.isConnected || area.parentElement?.closest('[hidden]')) {
      stale = true;
      return;
    }
    stale = false;
    const analysis = store.state.analysis;
    area.hidden = !analysis;
    if (!analysis) return;
    note.hidden = analysis.note === null;
    setText(note, analysis.note ?? '');
    note.classList.toggle('error', analysis.noteIsError);
    const lines = analysis.note === null ? analysis.lines : [];
    while (rows.length < lines.length) {
      const row = lineRow(rows.length);
      rows.push(row);
      list.appendChild(row.element);
    }
    rows.forEach((row, index) => {
      const line = lines[index];
      row.element.hidden = !line;
      if (line) drawRow(row, index, line);
    });
  };
  store.on(['snapshot', 'analysis', 'position', 'engine', 'training', 'settings'], draw);
  document.addEventListener(TAB_SHOWN_EVENT, () => {
    if (stale) draw();
  });
  draw();
  return area;
}

// The choices of lines as segmented buttons, rebuilt only when the core sends another list.
function lineChoices(store: Store): () => ReadonlyArray<SegmentOption<number>> {
  let source: number[] | undefined;
  let options: Array<SegmentOption<number>> = [];
  return () => {
    const choices = store.state.analysis?.multiPvChoices;
    if (choices !== source) {
      source = choices;
      options = (choices ?? []).map((value) => ({ value, label: String(value) }));
    }
    return options;
  };
}

export function createAnalysisLines(store: Store): HTMLElement {
  const switches: Control[] = [
    checkField({
      store,
      key: 'analysisOn',
      label: 'Analisi continua',
      title: 'Analizza la posizione corrente ogni volta che cambia',
    }),
    checkField({ store, key: 'showArrow', label: 'Freccia mossa migliore', id: 'analysis-showArrow' }),
  ];
  const lines = segmented({ store, key: 'multiPv', id: 'analysis-multiPv', label: 'Linee (MultiPV)', options: lineChoices(store) });
  const controls: Control[] = [...switches, lines];
  const section = h(
    'div',
    { id: 'analysis-controls', class: 'control-group analysis-controls' },
    h('div', { class: 'check-row' }, ...switches.map((control) => control.element)),
    h('div', { class: 'field-label' }, 'Linee (MultiPV)'),
    lines.element,
    createLinesArea(store),
  );
  const refresh = () => {
    const settings = store.state.settings ?? {};
    for (const control of controls) control.refresh(settings);
  };
  store.on(['snapshot', 'settings'], refresh);
  // The analysis part brings the choice of line counts; the switches follow the settings alone, so that a
  // report of the engine arriving between a click and the core's answer cannot undo the click.
  store.on('analysis', () => lines.refresh(store.state.settings ?? {}));
  refresh();
  return section;
}
