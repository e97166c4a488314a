import { button, h, heading, hint } from '../dom';
import { engineStatus } from '../shell/engine_status';
import { fire, type Part, type Store } from '../store';
import { checkField, choiceField, group, numberField, segmented, slider, type Control } from './controls';
import { createEngineNote } from './engine_note';

type Ask = (text: string, focus?: 'ok' | 'cancel') => Promise<boolean>;

export interface SoundPreview {
  play(name: string, volume: number): void;
}

function settingControls(store: Store, sound: SoundPreview): Control[] {
  return [
    group(
      () => true,
      numberField({ store, key: 'maxDepth', label: 'Profondità massima analisi (0 = infinita)', min: 0, max: 60 }),
      slider({ store, key: 'multiPv', label: 'Numero di linee (MultiPV)', min: 1, max: 5 }),
    ),
    group(
      () => true,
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
        min: 6,
        max: 24,
        enabled: (s) => s.liveReview === true,
        title: 'Più alta = classificazioni più affidabili ma risposta più lenta',
      }),
    ),
    group(
      () => true,
      heading('Aspetto'),
      h('div', { class: 'field-label' }, 'Tema'),
      segmented({
        store,
        key: 'theme',
        label: 'Tema',
        options: [
          { value: 'dark', label: 'Scuro' },
          { value: 'light', label: 'Chiaro' },
        ],
      }),
      choiceField({ store, key: 'pieceSet', label: 'Set di pezzi', options: () => appearanceChoices(store, 'pieceSetChoices') }),
      choiceField({ store, key: 'boardTheme', label: 'Scacchiera', options: () => appearanceChoices(store, 'boardThemeChoices') }),
      checkField({ store, key: 'showArrow', label: 'Freccia della mossa migliore' }),
    ),
    group(
      () => true,
      heading('Suoni'),
      checkField({ store, key: 'sound', label: 'Suoni' }),
      slider({
        store,
        key: 'volume',
        label: 'Volume',
        min: 0,
        max: 100,
        read: (s) => Math.round(Number(s.volume) * 100),
        format: (value) => `${value}%`,
        toSetting: (value) => value / 100,
        // Each change is heard at the level just chosen.
        onMove: (value) => sound.play('move', value / 100),
        enabled: (s) => s.sound === true,
      }),
    ),
  ];
}

function dataSection(store: Store, ask: Ask): HTMLElement {
  const place = store.desktop ? 'computer' : 'browser';
  return h(
    'div',
    { class: 'control-group' },
    heading('Dati'),
    hint(`Impostazioni, partita in corso e archivio restano su questo ${place}: non vengono inviati a nessun server.`),
    h(
      'div',
      { class: 'button-row' },
      button('Cancella tutti i dati locali', {
        id: 'settings-reset-data',
        kind: 'danger',
        onClick: () => {
          ask('Cancellare impostazioni, partita in corso e archivio?', 'cancel').then((yes) => {
            if (yes) fire(store, 'resetAllData');
          });
        },
      }),
    ),
  );
}

// The "Impostazioni" tab: engine, move evaluation, appearance, sounds and local data.
export function createSettingsPanel(store: Store, sound: SoundPreview, ask: Ask): HTMLElement {
  const note = createEngineNote(store);
  const restart = button('Riavvia engine', { id: 'settings-restart-engine', onClick: () => fire(store, 'startEngine') });
  const [engineFields, ...others] = settingControls(store, sound);
  const controls = [engineFields, ...others];
  const panel = h(
    'div',
    { class: 'panel settings-panel' },
    h('div', { class: 'control-group' }, heading('Engine'), note.element),
    engineFields.element,
    h('div', { class: 'button-row' }, restart),
    ...others.map((control) => control.element),
    dataSection(store, ask),
  );

  const refresh = () => {
    const settings: Part = store.state.settings ?? {};
    for (const control of controls) control.refresh(settings);
    note.refresh();
    restart.hidden = engineStatus(store.state).phase !== 'error';
  };
  for (const name of ['snapshot', 'settings', 'engine']) store.on(name, refresh);
  refresh();
  return panel;
}

// The piece sets and board themes as the core lists them, in its order.
function appearanceChoices(store: Store, list: 'pieceSetChoices' | 'boardThemeChoices'): ReadonlyArray<{ value: string; label: string }> {
  const choices = store.state.appearance?.[list];
  return Array.isArray(choices) ? choices : NO_CHOICES;
}

const NO_CHOICES: ReadonlyArray<{ value: string; label: string }> = [];
