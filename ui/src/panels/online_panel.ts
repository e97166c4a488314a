// The moves tab's picture export and online import sections. The core draws the pictures, downloads the
// games and keeps every message, list and limit; these views only send the user's actions and draw the
// `pictureExport` and `onlineImport` parts.

import { button, clear, h, setText } from '../dom';
import type { SavedFile } from '../bridge/commands';
import type { DownloadedGame } from '../parts/online_parts';
import { downloadSaved } from '../services/files';
import type { Store } from '../store';

function showMessage(line: HTMLElement, part: { message: string; error: boolean }): void {
  setText(line, part.message);
  line.classList.toggle('error', part.error);
}

// A file only where the page downloads it; the core says in its message how the save went.
function exportPicture(saved: Promise<SavedFile | null>): Promise<void> {
  return saved.then(downloadSaved, () => undefined);
}

export function createPictureExportSection(store: Store): HTMLElement {
  const delay = h('input', {
    id: 'gif-delay',
    type: 'number',
    class: 'number-input',
    'aria-label': 'ms per mossa',
  });
  const message = h('p', { class: 'section-message', role: 'status' });
  const png = button('Scarica immagine', { id: 'export-png', onClick: () => void exportPicture(store.call('exportPng')) });
  const gif = button('Scarica GIF', {
    id: 'export-gif',
    onClick: () => {
      void exportPicture(store.call('exportGif', { delay: delay.value })).then(() => {
        // The delay the core used, even when it equals the one shown before the user typed.
        const used = store.state.pictureExport?.delayMs;
        if (used !== undefined) delay.value = String(used);
      });
    },
  });
  const section = h(
    'section',
    { id: 'picture-export', class: 'record-section' },
    h('h3', { class: 'section-head' }, 'Esporta immagine'),
    h('div', { class: 'button-row' }, png, gif, h('label', { class: 'inline-field' }, 'ms per mossa', delay)),
    message,
  );
  let shownDelay: number | null = null;
  const draw = (): void => {
    const part = store.state.pictureExport;
    section.hidden = !part;
    if (!part) return;
    png.disabled = part.pngRunning;
    gif.disabled = part.gifRunning;
    delay.min = String(part.delayMin);
    delay.max = String(part.delayMax);
    delay.step = String(part.delayStep);
    // The core writes back the delay it used; what the user is typing stays until then.
    if (part.delayMs !== shownDelay) {
      shownDelay = part.delayMs;
      delay.value = String(part.delayMs);
    }
    showMessage(message, part);
  };
  store.on(['pictureExport', 'snapshot'], draw);
  draw();
  return section;
}

function gameItem(store: Store, game: DownloadedGame, index: number, busy: boolean): HTMLElement {
  const open = button('Apri', {
    className: 'online-open',
    onClick: () => void store.call('openDownloaded', { index }).catch(() => undefined),
  });
  open.disabled = busy;
  return h(
    'li',
    { class: 'online-game' },
    h(
      'div',
      { class: 'online-game-text' },
      h('div', { class: 'online-game-title' }, `${game.white} – ${game.black}`),
      h('div', { class: 'hint' }, `${game.result} · ${game.date} · ${game.event}`),
    ),
    open,
  );
}

export function createOnlineImportSection(store: Store): HTMLElement {
  const input = h('input', { id: 'online-input', type: 'text', class: 'text-input', spellcheck: 'false' });
  const site = h('select', { id: 'online-site', 'aria-label': 'Sito per il nome utente' });
  const count = h('input', { id: 'online-count', type: 'number', class: 'number-input', 'aria-label': 'Numero di partite' });
  const message = h('p', { class: 'section-message', role: 'status' });
  const list = h('div', { id: 'online-games', class: 'online-games' });
  const start = (): void => {
    void store
      .call('downloadGames', { input: input.value, site: site.value, count: count.value })
      .catch(() => undefined);
  };
  const download = button('Scarica', { id: 'online-download', kind: 'primary', onClick: start });
  const cancel = button('Annulla', {
    id: 'online-cancel',
    onClick: () => void store.call('cancelDownload').catch(() => undefined),
  });
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      start();
    }
  });
  const section = h(
    'section',
    { id: 'online-import', class: 'record-section' },
    h('h3', { class: 'section-head' }, 'Importa da Lichess / Chess.com'),
    input,
    h(
      'div',
      { class: 'button-row' },
      h('label', { class: 'inline-field' }, 'Sito (per nome utente)', site),
      h('label', { class: 'inline-field' }, 'Ultime partite', count),
      download,
      cancel,
    ),
    message,
    list,
  );

  let filled = false;
  let shownGames: unknown = undefined;
  const draw = (): void => {
    const part = store.state.onlineImport;
    section.hidden = !part;
    if (!part) return;
    if (!filled) {
      // The choices and limits come from the core once; the user's entries are never overwritten.
      filled = true;
      for (const choice of part.siteChoices) site.appendChild(h('option', { value: choice.value }, choice.label));
      count.min = String(part.countMin);
      count.max = String(part.countMax);
      count.value = String(part.countDefault);
      input.placeholder = part.placeholder;
    }
    download.disabled = part.downloading;
    cancel.hidden = !part.downloading;
    showMessage(message, part);
    const busy = part.downloading || part.opening;
    if (part.games !== shownGames || list.dataset.busy !== String(busy)) {
      shownGames = part.games;
      list.dataset.busy = String(busy);
      clear(list);
      const games = part.games;
      if (games.length > 0) {
        const all = button('Apri tutte (le altre vanno in archivio)', {
          id: 'online-open-all',
          onClick: () => void store.call('openDownloaded', {}).catch(() => undefined),
        });
        all.disabled = busy;
        list.appendChild(h('div', { class: 'button-row' }, all));
        list.appendChild(h('ul', { class: 'online-game-list' }, ...games.map((game, i) => gameItem(store, game, i, busy))));
      }
    }
  };
  store.on(['onlineImport', 'snapshot'], draw);
  draw();
  return section;
}
