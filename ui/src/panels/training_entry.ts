// The training entry of the "Analisi" tab, under the review summary: the button that opens or closes a run
// on this game's mistakes with its note, and the run over every archived game. The core decides labels,
// visibility and whether each may be pressed.

import { button, h, setText } from '../dom';
import type { TrainingEntry } from '../parts/training_parts';
import { fire, type Store } from '../store';

export function createTrainingEntry(store: Store): HTMLElement {
  const main = button('', {
    id: 'training-button',
    kind: 'primary',
    onClick: () => fire(store, store.state.training?.active === true ? 'stopTraining' : 'startTraining'),
  });
  const all = button('', { id: 'training-all-button', onClick: () => fire(store, 'startTrainingAll') });
  const note = h('p', { id: 'training-note', class: 'hint training-note' });
  const section = h(
    'section',
    { id: 'training-entry', class: 'training-entry', hidden: true },
    h('div', { class: 'training-entry-buttons' }, main, all),
    note,
  );
  const draw = () => {
    const entry: TrainingEntry | undefined = store.state.training?.entry;
    section.hidden = !entry || (!entry.visible && !entry.allVisible);
    if (!entry) return;
    main.hidden = !entry.visible;
    setText(main, entry.label);
    main.classList.toggle('btn-primary', entry.primary);
    main.classList.toggle('btn-normal', !entry.primary);
    main.disabled = !entry.enabled;
    all.hidden = !entry.allVisible;
    setText(all, entry.allLabel);
    all.disabled = !entry.allEnabled;
    setText(note, entry.note ?? '');
    note.hidden = entry.note === null;
  };
  store.on(['snapshot', 'training', 'review', 'position', 'engine', 'fullAnalysis', 'evals'], draw);
  draw();
  return section;
}
