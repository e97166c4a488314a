import { h } from '../dom';
import type { Store } from '../store';
import { createAnnotationBox, createVariationRow } from './annotation_box';
import { createMoveList } from './move_list';
import { createOnlineImportSection, createPictureExportSection } from './online_panel';
import { createExplorerSection } from './explorer_section';
import { createBookMoves } from './openings_views';
import { createPositionEditor } from './position_editor';
import { createArchiveSection, createFenSection, createHeaderFields, createPgnSection } from './record_sections';


// The "Mosse" tab, top to bottom: move list, annotation box, book moves, explorer, variation row, header fields,
// PGN, FEN, the image export, the online import, and the archive.
export function createMovesPanel(store: Store): HTMLElement {
  const editor = createPositionEditor(store);
  const fen = createFenSection(store, () => editor.open());
  const pgn = createPgnSection(store, fen.clearDirty);
  bindPgnDrop(pgn.importText);
  return h(
    'div',
    { class: 'panel moves-panel' },
    createMoveList(store, 'full', 'moves-move-list').element,
    createAnnotationBox(store),
    createBookMoves(store),
    createExplorerSection(store),
    createVariationRow(store),
    createHeaderFields(store),
    pgn.element,
    fen.element,
    createPictureExportSection(store),
    createOnlineImportSection(store),
    createArchiveSection(store),
  );
}

// A .pgn file dropped anywhere on the window is imported as the PGN box's import does.
function bindPgnDrop(importText: (text: string) => Promise<void>): void {
  const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');
  let depth = 0;
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    depth++;
    document.body.classList.add('drop-target');
  });
  document.addEventListener('dragleave', () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0) document.body.classList.remove('drop-target');
  });
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', async (event) => {
    depth = 0;
    document.body.classList.remove('drop-target');
    const file = event.dataTransfer?.files?.[0];
    if (!file) return;
    // The page must never navigate to a dropped file.
    event.preventDefault();
    if (!/\.(pgn|txt)$/i.test(file.name) && file.type !== 'text/plain' && file.type !== 'application/x-chess-pgn') return;
    const box = document.getElementById('pgn-box') as HTMLTextAreaElement | null;
    let text: string;
    try {
      text = await file.text();
    } catch {
      return;
    }
    if (box) {
      box.value = text;
      box.dispatchEvent(new Event('input'));
    }
    await importText(text);
  });
}
