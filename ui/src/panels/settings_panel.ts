import { button, h, heading, hint, setText } from '../dom';
import type { EngineKind } from '../parts/engine_parts';
import { fire, type Store } from '../store';
import { createAboutSection } from './about_section';
import { checkField, choiceField, group, numberField, segmented, slider, type Control } from './controls';
import { createEngineNote } from './engine_note';


export interface SoundPreview {
  play(name: string, volume: number): void;
}

function settingControls(store: Store, sound: SoundPreview): Control[] {
  return [
    group(
      numberField({ store, key: 'hash', label: 'Hash (MB)', title: 'Memoria della tabella di trasposizione' }),
      // The stored value may exceed what this machine and engine allow; the slider shows the bound in force.
      slider({ store, key: 'threads', label: 'Thread', title: "Solo con una build multi-thread dell'engine: vedi README" }),
      numberField({ store, key: 'maxDepth', label: 'Profondità massima analisi (0 = infinita)' }),
      slider({ store, key: 'multiPv', label: 'Numero di linee (MultiPV)' }),
    ),
    group(
      heading('Valutazione delle mosse'),
      checkField({
        store,
        key: 'liveReview',
        label: 'Valuta ogni mossa appena giocata',
        title: "Dopo ogni mossa l'engine la valuta subito e mostra se è migliore, buona, imprecisione, errore o svista",
      }),
      numberField({
        store,
        key: 'reviewDepth',
        label: 'Profondità valutazione live',
        title: 'Più alta = classificazioni più affidabili ma risposta più lenta',
      }),
    ),
    group(
      heading('Aspetto'),
      h('div', { class: 'field-label' }, 'Tema'),
      segmented({ store, key: 'theme', label: 'Tema' }),
      choiceField({ store, key: 'pieceSet', label: 'Set di pezzi' }),
      choiceField({ store, key: 'boardTheme', label: 'Scacchiera' }),
      checkField({ store, key: 'showArrow', label: 'Freccia della mossa migliore' }),
    ),
    group(
      heading('Suoni'),
      checkField({ store, key: 'sound', label: 'Suoni' }),
      slider({
        store,
        key: 'volume',
        label: 'Volume',
        percent: true,
        // Each change is heard at the level just chosen.
        onMove: (value) => sound.play('move', value),
      }),
    ),
  ];
}

// The program keeps the data in its own folder, in the window and in serve mode alike.
function dataSection(store: Store): HTMLElement {
  const where = hint('');
  const draw = (): void => {
    const folder = store.state.shell?.dataFolder;
    const place = folder ? `nella cartella ${folder} di questo computer` : 'su questo computer';
    where.textContent = `Impostazioni, partita in corso e archivio restano ${place}: non vengono inviati a nessun server.`;
  };
  draw();
  store.on('snapshot', draw);
  return h(
    'div',
    { class: 'control-group' },
    heading('Dati'),
    where,
    h(
      'div',
      { class: 'button-row' },
      button('Cancella tutti i dati locali', {
        id: 'settings-reset-data',
        kind: 'danger',
        // The core asks first.
        onClick: () => fire(store, 'resetAllData'),
      }),
    ),
  );
}

// Which engine runs: the built-in one or an executable the user chose. Choosing one opens the window's file
// chooser in the core; a browser page only sees the choice and the note why it cannot make one.
function engineChoice(store: Store): { element: HTMLElement; refresh(): void } {
  const select = h('select', { id: 'settings-engine-choice' }) as HTMLSelectElement;
  const detail = h('div', { id: 'settings-engine-name', class: 'hint engine-name' });
  const note = h('div', { class: 'hint' });
  select.addEventListener('change', () => {
    const kind = select.value as EngineKind;
    // Until the core answers, the select shows the engine that runs; a cancelled chooser leaves it so.
    refresh();
    fire(store, 'chooseEngine', { kind });
  });
  const element = h(
    'div',
    { class: 'engine-choice' },
    h('div', { class: 'choice-field' }, h('label', { for: 'settings-engine-choice' }, 'Motore'), select),
    detail,
    note,
  );
  let shownChoices: unknown = null;
  const refresh = () => {
    const engine = store.state.engine;
    element.hidden = !engine;
    if (!engine) return;
    const choice = engine.choice;
    if (choice.choices !== shownChoices) {
      shownChoices = choice.choices;
      select.replaceChildren(
        ...choice.choices.map((option) => h('option', { value: option.value }, option.label)),
      );
    }
    for (const option of Array.from(select.options)) {
      option.disabled = option.value === 'other' ? !choice.mayPick : !choice.mayChoose;
    }
    select.value = choice.value;
    select.disabled = !choice.mayChoose;
    const named = engine.builtIn ? '' : engine.name + (choice.path ? ` · ${choice.path}` : '');
    setText(detail, named);
    detail.hidden = named === '';
    setText(note, choice.note);
    note.hidden = choice.note === '';
  };
  return { element, refresh };
}

// The "Impostazioni" tab: engine, move evaluation, appearance, sounds, local data and the About section.
export function createSettingsPanel(store: Store, sound: SoundPreview): HTMLElement {
  const note = createEngineNote(store);
  const motor = engineChoice(store);
  const restart = button('Riavvia engine', { id: 'settings-restart-engine', onClick: () => fire(store, 'startEngine') });
  const [engineFields, ...others] = settingControls(store, sound);
  const controls = [engineFields, ...others];
  const panel = h(
    'div',
    { class: 'panel settings-panel' },
    h('div', { class: 'control-group' }, heading('Engine'), note.element, motor.element),
    engineFields.element,
    h('div', { class: 'button-row' }, restart),
    ...others.map((control) => control.element),
    dataSection(store),
    createAboutSection(store),
  );

  const refresh = () => {
    const settings = store.state.settings ?? {};
    for (const control of controls) control.refresh(settings);
    note.refresh();
    motor.refresh();
    restart.hidden = store.state.engine?.mayRestart !== true;
  };
  store.on(['snapshot', 'settings', 'engine'], refresh);
  refresh();
  return panel;
}
