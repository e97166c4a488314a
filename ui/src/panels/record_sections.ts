import { button, h, heading, inHiddenPanel, TAB_SHOWN_EVENT } from '../dom';
import type { HeaderFieldPart } from '../parts/record_parts';
import type { ArchiveEntryPart as ArchiveItem } from '../parts/shell_parts';
import { downloadSaved } from '../services/files';
import { copyText } from '../services/clipboard';
import { fire, type Store } from '../store';


// A message line under a section: good colour, or danger colour for an error.
export interface MessageLine {
  element: HTMLElement;
  show(text: string, error?: boolean): void;
}

export function messageLine(id: string): MessageLine {
  const element = h('p', { id, class: 'record-message', role: 'status', 'aria-live': 'polite' });
  return {
    element,
    show(text, error = false) {
      element.textContent = text;
      element.classList.toggle('error', error);
    },
  };
}

function moveCount(moves: number): string {
  return moves === 1 ? '1 mossa' : `${moves} mosse`;
}

// The header fields the core names; a field commits its edit when the focus leaves after a change, and
// is never overwritten while it has the focus.
export function createHeaderFields(store: Store): HTMLElement {
  const grid = h('div', { class: 'header-grid' });
  let drawnFields: unknown = undefined;
  let inputs: Array<{ tag: string; input: HTMLInputElement }> = [];
  const build = () => {
    const fields: HeaderFieldPart[] = store.state.record?.headerFields ?? [];
    if (JSON.stringify(fields) === drawnFields) return;
    drawnFields = JSON.stringify(fields);
    inputs = [];
    grid.replaceChildren(
      ...fields.map((field) => {
        const input = h('input', {
          type: 'text',
          class: 'record-input',
          id: `header-${field.tag}`,
          'aria-label': field.label,
          spellcheck: 'false',
        });
        input.addEventListener('change', () => fire(store, 'setHeader', { tag: field.tag, value: input.value.trim() }));
        input.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') input.blur();
        });
        inputs.push({ tag: field.tag, input });
        return h('label', { class: 'header-field' }, h('span', { class: 'field-caption' }, field.label), input);
      }),
    );
  };
  const refresh = () => {
    build();
    const headers = store.state.game?.headers ?? {};
    for (const { tag, input } of inputs) {
      if (document.activeElement !== input) input.value = headers[tag] ?? '';
    }
  };
  store.on(['snapshot', 'position', 'review'], refresh);
  return h('section', { class: 'record-section' }, heading('Intestazioni PGN'), grid);
}

// A share link pasted where a PGN is expected: the fragment it carries.
function shareFragment(text: string): string | null {
  const match = /^\S*(#g=[A-Za-z0-9_-]+)$/.exec(text);
  return match ? match[1] : null;
}

export interface PgnSection {
  element: HTMLElement;
  importText(text: string): Promise<void>;
}

// The PGN box with its buttons. While the user's own text is in the box, game changes leave it alone.
export function createPgnSection(store: Store, clearFenDirty: () => void): PgnSection {
  const box = h('textarea', {
    id: 'pgn-box',
    class: 'pgn-box',
    rows: 8,
    spellcheck: 'false',
    'aria-label': 'PGN',
    placeholder: 'Incolla qui un PGN (anche con più partite, varianti e commenti) e premi "Importa PGN"',
  });
  const message = messageLine('pgn-message');
  let dirty = false;
  let signature = '';
  box.addEventListener('input', () => {
    dirty = true;
  });

  const sync = async (force: boolean) => {
    const game = store.state.game;
    if (!game) return;
    const next = `${game.gameId}|${game.version}|${JSON.stringify(game.headers)}`;
    if (!force && (next === signature || dirty)) return;
    signature = next;
    try {
      const text = await store.call('exportPgnText');
      if (force || !dirty) box.value = text;
    } catch {
      // The box keeps what it shows.
    }
  };

  let importing = false;
  const importText = async (raw: string) => {
    const text = raw.trim();
    if (!text) {
      message.show('Incolla prima un PGN.', true);
      return;
    }
    const fragment = shareFragment(text);
    if (fragment) {
      await store.call('loadSharedHash', { fragment }).catch(() => undefined);
      dirty = false;
      await sync(true);
      return;
    }
    importing = true;
    let error: string | null;
    try {
      error = await store.call('importPgn', { text });
    } catch {
      error = 'Importazione non riuscita.';
    } finally {
      // Over before the outcome is shown: progress still to be drawn must not cover it.
      importing = false;
    }
    if (error) {
      message.show(error, true);
      return;
    }
    dirty = false;
    clearFenDirty();
    message.show('PGN importato.');
    await sync(true);
  };
  // The progress of the import this box started, while it runs.
  store.on('import', () => {
    const progress = store.state.import;
    if (importing && progress?.running && progress.total > 1) message.show(`Import: ${progress.done}/${progress.total}`);
  });

  const chooser = h('input', { type: 'file', accept: '.pgn,.txt,text/plain,application/x-chess-pgn', hidden: true, id: 'pgn-file' });
  chooser.addEventListener('change', async () => {
    const file = chooser.files?.[0];
    chooser.value = '';
    if (!file) return;
    let text: string;
    try {
      text = await file.text();
    } catch {
      message.show('Impossibile leggere il file.', true);
      return;
    }
    box.value = text;
    dirty = true;
    await importText(text);
  });

  const buttons = h(
    'div',
    { class: 'button-row' },
    button('Importa PGN', { id: 'pgn-import', kind: 'primary', onClick: () => void importText(box.value) }),
    button('Da file…', { id: 'pgn-from-file', onClick: () => chooser.click() }),
    button('Copia PGN', {
      id: 'pgn-copy',
      onClick: async () => {
        const copied = await copyText(await store.call('exportPgnText'));
        if (copied) message.show('PGN copiato negli appunti.');
        else message.show('Copia non riuscita: seleziona il testo e copialo a mano.', true);
      },
    }),
    button('Copia link', {
      id: 'pgn-link',
      title: 'Copia un link che riapre questa partita (nessun server)',
      onClick: async () => {
        let link: { url?: string; message?: string };
        try {
          link = await store.call('shareUrl');
        } catch {
          link = {};
        }
        if (!link.url) {
          message.show(link.message || 'Impossibile creare il link.', true);
          return;
        }
        if (await copyText(link.url)) message.show('Link copiato negli appunti.');
        else message.show(`Copia non riuscita, copia il link a mano: ${link.url}`, true);
      },
    }),
    button('Scarica PGN', {
      id: 'pgn-download',
      onClick: async () => {
        // The core saves the file (or hands it back to download) and words the outcome; a cancelled
        // save dialog leaves the line empty.
        const saved = await store.call('savePgn').catch(() => null);
        if (!saved) return;
        downloadSaved(saved.file);
        message.show(saved.message, saved.error);
      },
    }),
    button('Ripristina', {
      id: 'pgn-restore',
      kind: 'ghost',
      title: 'Riscrive il riquadro con il PGN della partita corrente',
      onClick: () => {
        dirty = false;
        void sync(true);
      },
    }),
    chooser,
  );
  store.on(['snapshot', 'position', 'review'], () => void sync(false));
  return {
    element: h('section', { class: 'record-section' }, heading('PGN'), box, buttons, message.element),
    importText,
  };
}

export interface FenSection {
  element: HTMLElement;
  clearDirty(): void;
}

export function createFenSection(store: Store, openEditor: () => void): FenSection {
  const field = h('input', {
    type: 'text',
    id: 'fen-field',
    class: 'fen-field',
    spellcheck: 'false',
    'aria-label': 'Posizione (FEN)',
    placeholder: 'Incolla una FEN e premi "Carica FEN"',
  });
  const message = messageLine('fen-message');
  let dirty = false;
  field.addEventListener('input', () => {
    dirty = true;
  });
  const load = async () => {
    let error: string | null;
    try {
      error = await store.call('loadFen', { fen: field.value });
    } catch {
      error = 'FEN non valida.';
    }
    if (error) {
      message.show(error, true);
      return;
    }
    dirty = false;
    field.value = store.state.position?.fen ?? field.value;
    message.show('Posizione caricata: nuova partita dalla FEN.');
  };
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void load();
    }
  });
  const refresh = () => {
    if (!dirty) field.value = store.state.position?.fen ?? '';
  };
  store.on(['snapshot', 'position', 'review'], refresh);
  const buttons = h(
    'div',
    { class: 'button-row' },
    button('Carica FEN', { id: 'fen-load', kind: 'primary', onClick: () => void load() }),
    button('Copia FEN', {
      id: 'fen-copy',
      onClick: async () => {
        if (await copyText(store.state.position?.fen ?? '')) message.show('FEN copiata negli appunti.');
        else message.show('Copia non riuscita.', true);
      },
    }),
    button('Editor posizione…', { id: 'open-editor', onClick: openEditor }),
  );
  return {
    element: h('section', { class: 'record-section' }, heading('Posizione (FEN)'), field, buttons, message.element),
    clearDirty: () => {
      dirty = false;
    },
  };
}

const pad = (n: number) => String(n).padStart(2, '0');

// 13/12/26, 02:31
export function shortDateTime(ms: number): string {
  const d = new Date(ms);
  return `${pad(d.getDate())}/${pad(d.getMonth() + 1)}/${pad(d.getFullYear() % 100)}, ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

function normalise(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

// The text each archive entry is searched in, kept while the entry lives.
const searchTexts = new WeakMap<ArchiveItem, string>();

// Every word of the query must be found in one of the entry's fields.
export function archiveMatcher(query: string): (entry: ArchiveItem) => boolean {
  const words = normalise(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return () => true;
  return (entry) => {
    let haystack = searchTexts.get(entry);
    if (haystack === undefined) {
      haystack = normalise([entry.white, entry.black, entry.event, entry.date, entry.result, entry.opening ?? ''].join(' '));
      searchTexts.set(entry, haystack);
    }
    return words.every((word) => haystack!.includes(word));
  };
}

// The saved games, newest first, with a search field, "Svuota archivio" and export of them all.
export function createArchiveSection(store: Store): HTMLElement {
  const search = h('input', {
    type: 'search',
    id: 'archive-search',
    class: 'record-input',
    placeholder: 'Cerca per giocatore, evento, data, apertura, risultato…',
    'aria-label': 'Cerca nell\'archivio',
  });
  const list = h('div', { id: 'archive-list', class: 'archive-list' });
  const titleOf = (entry: ArchiveItem) => `${entry.white} – ${entry.black}`;

  const itemFor = (entry: ArchiveItem) => {
    const title = titleOf(entry);
    return h(
      'div',
      { class: 'archive-item', 'data-id': entry.id },
      h(
        'div',
        { class: 'archive-text' },
        h('div', { class: 'archive-title', title }, title),
        h(
          'div',
          { class: 'archive-detail' },
          `${entry.result} · ${moveCount(Math.ceil(entry.plies / 2))} · ${shortDateTime(entry.savedAt)}`,
        ),
      ),
      button('Riapri', { className: 'archive-open', onClick: () => fire(store, 'openArchived', { id: entry.id }) }),
      button('Elimina', {
        className: 'archive-delete',
        kind: 'danger',
        title: "Elimina dall'archivio",
        // The core asks first.
        onClick: () => fire(store, 'removeArchived', { id: entry.id }),
      }),
    );
  };

  // A long archive is shown a page at a time: the search runs over every entry, but only the first
  // matches are in the document (a list of thousands of rows would slow every other redraw).
  const PAGE = 100;
  let items: ArchiveItem[] = [];
  let shownLimit = PAGE;
  let elements = new Map<string, HTMLElement>();
  const rows = h('div', { class: 'archive-rows' });
  const noMatch = h('p', { class: 'hint archive-none', hidden: true }, 'Nessuna partita corrisponde alla ricerca.');
  const more = button('Mostra altre', { id: 'archive-more', kind: 'ghost', onClick: () => {
    shownLimit += PAGE;
    filter();
  } });
  const filter = () => {
    const matches = archiveMatcher(search.value);
    const found = items.filter(matches);
    const shown = found.slice(0, shownLimit).map((entry) => {
      let element = elements.get(entry.id);
      if (!element) {
        element = itemFor(entry);
        elements.set(entry.id, element);
      }
      return element;
    });
    rows.replaceChildren(...shown);
    noMatch.hidden = found.length > 0;
    more.hidden = found.length <= shownLimit;
    more.textContent = `Mostra altre (${found.length - shown.length})`;
  };
  const draw = () => {
    elements = new Map();
    if (items.length === 0) {
      list.replaceChildren(
        h('p', { class: 'hint archive-empty' }, 'Nessuna partita salvata. Le partite concluse vengono salvate in automatico.'),
      );
      return;
    }
    list.replaceChildren(
      h(
        'div',
        { class: 'button-row' },
        button('Svuota archivio', {
          id: 'archive-clear',
          kind: 'danger',
          onClick: () => fire(store, 'clearArchive'),
        }),
        button('Esporta archivio', {
          id: 'archive-export',
          title: 'Scarica tutte le partite salvate in un file PGN',
          onClick: async () => downloadSaved((await store.call('saveArchivePgn').catch(() => null))?.file),
        }),
      ),
      search,
      rows,
      noMatch,
      more,
    );
    filter();
  };
  search.addEventListener('input', () => {
    shownLimit = PAGE;
    filter();
  });
  // A long archive takes a while to lay out: the list of a hidden tab is drawn when the tab is shown.
  let stale = false;
  const refresh = () => {
    const next = store.state.archive ?? [];
    if (next === items && !stale) return;
    if (inHiddenPanel(list)) {
      items = next;
      stale = true;
      return;
    }
    stale = false;
    items = next;
    const hadFocus = document.activeElement === search;
    draw();
    if (hadFocus) search.focus();
  };
  store.on('*', refresh);
  document.addEventListener(TAB_SHOWN_EVENT, () => {
    if (stale) refresh();
  });
  return h(
    'section',
    { class: 'record-section' },
    heading('Archivio partite'),
    h('div', { class: 'button-row' }, button('Salva partita corrente', { id: 'archive-save', onClick: () => fire(store, 'saveToArchive') })),
    list,
  );
}
