// The training view under the board while a run is open: head with the score, one dot per puzzle, the
// verdict (read aloud politely), where the puzzle comes from, and the buttons. Everything it shows is the
// core's training part.

import { button, h, setText, spinner } from '../dom';
import type { TrainingDot, TrainingMessage, TrainingRunPart } from '../parts/training_parts';
import { fire, type Store } from '../store';

function messageKey(message: TrainingMessage): string {
  return [message.kind, message.strong, message.text, message.hint ?? ''].join('\u0000');
}

function drawMessage(element: HTMLElement, message: TrainingMessage): void {
  element.className = `training-message ${message.kind}`;
  element.replaceChildren(
    ...[
      message.spinner ? spinner() : null,
      message.strong ? h('strong', null, message.strong) : null,
      message.text,
      message.hint ? h('span', { class: 'muted' }, message.hint) : null,
    ].filter((child): child is HTMLElement | string => child !== null && child !== ''),
  );
}

function dotButton(store: Store, dot: TrainingDot, index: number): HTMLButtonElement {
  const element = h(
    'button',
    {
      type: 'button',
      class: `training-dot ${dot.state}${dot.current ? ' current' : ''}`,
      title: dot.tooltip,
      'aria-label': dot.name,
      'aria-current': dot.current ? 'step' : null,
    },
    dot.label,
  );
  element.addEventListener('click', () => fire(store, 'trainingGoto', { index }));
  return element;
}

// Fills the layout's place under the board.
export function bindTrainingView(place: HTMLElement, store: Store): void {
  const title = h('strong', { class: 'training-title' });
  const counter = h('span', { class: 'muted training-counter' });
  const score = h('span', { class: 'training-score' });
  const dots = h('div', { class: 'training-dots', role: 'group', 'aria-label': 'Puzzle' });
  const message = h('p', { id: 'training-message', class: 'training-message', 'aria-live': 'polite' });
  const context = h('p', { class: 'training-context muted' });
  const source = h('p', { class: 'training-source muted' });
  const completed = h('p', { class: 'training-completed' });
  const hintButton = button('Suggerimento', { id: 'training-hint', onClick: () => fire(store, 'trainingHint') });
  const revealButton = button('Soluzione', { id: 'training-reveal', onClick: () => fire(store, 'trainingReveal') });
  const nextButton = button('Prossimo ›', {
    id: 'training-next',
    kind: 'primary',
    onClick: () => fire(store, 'trainingNext'),
  });
  const exitButton = button('Esci', { id: 'training-exit', onClick: () => fire(store, 'stopTraining') });
  const view = h(
    'section',
    { id: 'training-box', class: 'training-box', 'aria-label': 'Allenamento', hidden: true },
    h('div', { class: 'training-head' }, title, counter, score),
    dots,
    message,
    context,
    source,
    completed,
    h('div', { class: 'training-buttons' }, hintButton, revealButton, nextButton, h('span', { class: 'spacer' }), exitButton),
  );
  place.appendChild(view);

  let drawnMessage = '';
  let drawnDots = '';
  const draw = () => {
    const run: TrainingRunPart | null = store.state.training?.run ?? null;
    view.hidden = run === null;
    // The place itself too: an empty row would still take the board column's gap.
    place.hidden = run === null;
    if (!run) {
      drawnMessage = '';
      return;
    }
    setText(title, run.title);
    setText(counter, run.counter);
    setText(score, run.score);
    score.title = run.scoreTooltip;
    const dotsKey = JSON.stringify(run.dots);
    if (dotsKey !== drawnDots) {
      drawnDots = dotsKey;
      dots.replaceChildren(...run.dots.map((dot, index) => dotButton(store, dot, index)));
    }
    // Rewritten only when it changes, since the live region reads every write.
    const key = messageKey(run.message);
    if (key !== drawnMessage) {
      drawnMessage = key;
      drawMessage(message, run.message);
    }
    setText(context, run.context);
    setText(source, run.source ?? '');
    source.hidden = run.source === null;
    completed.replaceChildren(...(run.completed ? [h('strong', null, run.completed)] : []));
    completed.hidden = run.completed === null;
    hintButton.disabled = !run.mayHint;
    revealButton.disabled = !run.mayReveal;
    nextButton.disabled = !run.mayNext;
  };
  store.on(['snapshot', 'training'], draw);
  draw();
}
