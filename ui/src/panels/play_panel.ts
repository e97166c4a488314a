import { button, h, heading, hint } from '../dom';
import { fire, type Store } from '../store';
import { checkField, group, numberField, segmented, slider, type Control } from './controls';
import { createMoveList } from './move_list';


function settingsGroups(store: Store): Control[] {
  const mode = segmented({
    store,
    key: 'mode',
    label: 'Modalità',
    write: (value) => store.call('setMode', { mode: value }),
  });
  const variant = group(
    heading('Variante'),
    segmented({ store, key: 'variant', label: 'Variante' }),
    group(
      checkField({ store, key: 'chess960Random', label: 'Posizione casuale' }),
      numberField({
        store,
        key: 'chess960Id',
        label: 'Posizione (SP-ID)',
        rangeTitle: ({ min, max }) => `Numero di Scharnagl da ${min} a ${max}; 518 è la posizione classica`,
      }),
    ),
    hint('La variante vale dalla prossima partita.'),
  );
  const versusEngine = group(
    heading('Il tuo colore'),
    segmented({ store, key: 'playerColor', label: 'Il tuo colore' }),
    hint('Il colore vale dalla prossima partita.'),
    slider({
      store,
      key: 'skill',
      label: 'Livello (Skill Level)',
      title: 'Con "Limita forza" attivo il livello viene ignorato dall\'engine',
    }),
    checkField({ store, key: 'limitStrength', label: 'Limita forza (UCI_LimitStrength)' }),
    slider({ store, key: 'elo', label: 'ELO' }),
    heading('Limite di riflessione'),
    segmented({ store, key: 'moveMode', label: 'Limite di riflessione' }),
    group(numberField({ store, key: 'moveTime', label: 'Tempo di riflessione', unit: 'ms' })),
    group(numberField({ store, key: 'moveDepth', label: 'Profondità' })),
    checkField({
      store,
      key: 'premove',
      label: 'Premove',
      title: "Trascina un tuo pezzo mentre l'engine pensa: la mossa parte appena tocca a te, se è ancora legale",
    }),
  );
  const clock = group(
    checkField({
      store,
      key: 'clockOn',
      label: 'Orologio di gioco',
      title: 'Tempo base + incremento per ogni mossa; parte alla prima mossa',
    }),
    group(
      segmented({ store, key: 'clockPreset', label: 'Cadenza' }),
      group(
        numberField({ store, key: 'clockBase', label: 'Tempo base', unit: 'min' }),
        numberField({ store, key: 'clockInc', label: 'Incremento', unit: 's' }),
      ),
    ),
    hint('Parte alla prima mossa; le modifiche valgono dalla prossima partita.'),
  );
  return [group(heading('Modalità'), mode), variant, versusEngine, clock];
}

function gameButtons(store: Store): { element: HTMLElement; refresh(): void } {
  const undo = button('Annulla mossa', {
    id: 'play-undo',
    title: "Annulla l'ultima mossa",
    onClick: () => fire(store, 'undoMove'),
  });
  const resign = button('Abbandona', {
    id: 'play-resign',
    kind: 'danger',
    // The core asks first.
    onClick: () => fire(store, 'resign'),
  });
  const element = h(
    'div',
    { class: 'button-row' },
    button('Nuova partita', { id: 'play-new-game', kind: 'primary', onClick: () => fire(store, 'startNewGame') }),
    undo,
    resign,
    button('Gira scacchiera', { id: 'play-flip', onClick: () => fire(store, 'flip') }),
  );
  return {
    element,
    refresh() {
      const play = store.state.play;
      undo.disabled = play?.mayUndo !== true;
      resign.hidden = play?.showResign !== true;
      resign.disabled = play?.mayResign !== true;
    },
  };
}

// The "Gioca" tab: mode and game options, the game buttons and the compact move list.
export function createPlayPanel(store: Store): HTMLElement {
  const controls = settingsGroups(store);
  const buttons = gameButtons(store);
  const panel = h(
    'div',
    { class: 'panel play-panel' },
    ...controls.map((control) => control.element),
    buttons.element,
    h('div', { class: 'control-group' }, heading('Mosse'), createMoveList(store, 'compact', 'play-move-list').element),
  );
  const refreshSettings = () => {
    const settings = store.state.settings ?? {};
    for (const control of controls) control.refresh(settings);
  };
  // The form comes with the settings and, as the engine's limits bound the Elo range, with the engine.
  store.on(['snapshot', 'settings', 'engine', 'position', 'fullAnalysis', 'training'], ({ events }) => {
    if (events.has('snapshot') || events.has('settings') || events.has('engine')) refreshSettings();
    buttons.refresh();
  });
  refreshSettings();
  buttons.refresh();
  return panel;
}
