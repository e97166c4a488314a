// The review half of the "Analisi" tab: the evaluation chart, then the full review's depth, its button,
// its progress and the summary table. The training entry has its own place below this section.

import { button, h, heading, setText } from '../dom';
import type { FullAnalysisPart } from '../parts/review_parts';
import { fire, type Store } from '../store';
import { numberField } from '../panels/controls';
import { createEvalChart } from './eval_chart';

function summaryTable(summary: NonNullable<FullAnalysisPart['summary']>): HTMLTableElement {
  const head = h('tr', null, ...summary.columns.map((text) => h('th', { scope: 'col' }, text)));
  const rows = summary.rows.map((row) => {
    const label = h('th', { scope: 'row' });
    if (row.colour) {
      const dot = h('span', { class: 'summary-dot', 'aria-hidden': 'true' });
      dot.style.background = row.colour;
      label.appendChild(dot);
    }
    label.append(row.label);
    return h('tr', { class: row.bold ? 'bold' : null }, label, h('td', null, row.white), h('td', null, row.black));
  });
  return h('table', { id: 'review-summary-table', class: 'summary-table' }, h('thead', null, head), h('tbody', null, ...rows));
}

export function createReviewPanel(store: Store): HTMLElement {
  const part = (): FullAnalysisPart | undefined => store.state.fullAnalysis ?? undefined;
  const depth = numberField({
    store,
    key: 'fullDepth',
    label: 'Profondità analisi partita',
  });
  const run = button('Analizza partita intera', {
    id: 'review-run',
    kind: 'primary',
    onClick: () => {
      const command = part()?.button.command;
      if (command) fire(store, command);
    },
  });
  const fill = h('div', { class: 'review-progress-fill' });
  const progressLabel = h('span', { class: 'review-progress-label' });
  const progress = h(
    'div',
    { id: 'review-progress', class: 'review-progress', role: 'progressbar', 'aria-valuemin': 0 },
    fill,
    progressLabel,
  );
  const summary = h('div', { id: 'review-summary-box', class: 'review-summary' });
  let shownSummary = '';

  const draw = () => {
    const state = part();
    if (state?.depth) {
      depth.element.title = state.depth.tooltip;
      depth.element.querySelector('label')?.replaceChildren(state.depth.label);
    }
    depth.refresh(store.state.settings ?? {});
    if (!state) {
      run.disabled = true;
      progress.hidden = true;
      summary.replaceChildren();
      return;
    }
    setText(run, state.button.label);
    run.disabled = !state.button.enabled;
    run.classList.toggle('btn-primary', state.button.primary);
    run.classList.toggle('btn-normal', !state.button.primary);
    progress.hidden = !state.progress;
    if (state.progress) {
      fill.style.width = `${(Math.min(1, Math.max(0, state.progress.fraction)) * 100).toFixed(2)}%`;
      setText(progressLabel, state.progress.label);
      progress.setAttribute('aria-valuemax', String(state.total));
      progress.setAttribute('aria-valuenow', String(state.done));
    }
    const described = JSON.stringify(state.summary);
    if (described !== shownSummary) {
      shownSummary = described;
      summary.replaceChildren(...(state.summary ? [summaryTable(state.summary)] : []));
    }
  };
  store.on(['snapshot', 'fullAnalysis', 'engine', 'settings'], draw);
  draw();

  return h(
    'section',
    { id: 'review-panel', class: 'review-panel' },
    heading('Andamento della valutazione'),
    createEvalChart(store),
    heading('Analisi della partita'),
    h('div', { class: 'review-controls' }, depth.element, run),
    progress,
    summary,
  );
}
