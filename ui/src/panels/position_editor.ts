import { Chessground } from 'chessground';
import type { Api } from 'chessground/api';
import type { Color, Key, Role } from 'chessground/types';
import { createBoardAppearance } from '../board/board_appearance';
import type { CommandArgs, EditedFields, EditorFields } from '../bridge/commands';
import { button, h } from '../dom';
import type { Store } from '../store';

type Tool = { kind: 'move' } | { kind: 'piece'; role: Role; color: Color } | { kind: 'erase' };

// The editor's fields as the core reads them back (the page keeps the last ones it was sent and changes
// only what the user changes): of each castling box only whether it is ticked and its rook.
function edited(fields: EditorFields): EditedFields {
  return { ...fields, castling: fields.castling.map(({ on, rook }) => ({ on, rook })) };
}

const EMPTY_PLACEMENT = '8/8/8/8/8/8/8/8';
const START_PLACEMENT = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR';
const ROLES: Role[] = ['king', 'queen', 'rook', 'bishop', 'knight', 'pawn'];
const CASTLING_LABELS: Readonly<Record<string, string>> = {
  K: 'O-O Bianco',
  Q: 'O-O-O Bianco',
  k: 'O-O Nero',
  q: 'O-O-O Nero',
};

function pieceElement(role: Role, color: Color): HTMLElement {
  const piece = document.createElement('piece');
  piece.className = `${role} ${color}`;
  return piece;
}

export interface PositionEditor {
  open(): void;
}

// A modal dialog to set up a position by hand and start a new game from it; the core checks the
// position and starts the game.
export function createPositionEditor(store: Store): PositionEditor {
  const dialog = h('dialog', { id: 'position-editor', class: 'editor-dialog', 'aria-labelledby': 'editor-title' });
  const boardHolder = h('div', { class: 'editor-board' });
  const message = h('p', { id: 'editor-message', class: 'record-message error', role: 'alert' });
  const side = h(
    'select',
    { id: 'editor-side', 'aria-label': 'Lato al tratto' },
    h('option', { value: 'w' }, 'Muove il Bianco'),
    h('option', { value: 'b' }, 'Muove il Nero'),
  );
  const castling = Object.entries(CASTLING_LABELS).map(([letter, label]) => {
    const box = h('input', { type: 'checkbox', id: `editor-castle-${letter === letter.toUpperCase() ? 'w' : 'b'}${letter.toLowerCase()}` });
    return { letter, box, label: h('label', { class: 'editor-check' }, box, label) };
  });
  const chess960Box = h('input', { type: 'checkbox', id: 'editor-chess960' });
  const chess960Label = h(
    'label',
    { class: 'editor-check', title: "Gioca la posizione come partita Chess960 (l'arrocco segue le regole Chess960)" },
    chess960Box,
    'Arrocco Chess960',
  );
  const chess960Number = h('input', { type: 'number', id: 'editor-960', class: 'number-input' });
  // The numbers of the Chess960 start positions, as the core's settings form states them.
  const numbers = (): { min: number; max: number } => {
    const field = store.state.settingsForm?.chess960Id;
    return { min: field?.min ?? 0, max: field?.max ?? 0 };
  };
  const showNumbers = (): void => {
    const { min, max } = numbers();
    chess960Number.min = String(min);
    chess960Number.max = String(max);
    chess960Number.setAttribute('aria-label', `Posizione Chess960 (${min}–${max})`);
    chess960Number.placeholder = `${min}–${max}`;
  };

  let board: Api | null = null;
  let fields: EditorFields | null = null;
  // Only the answer to the latest check is shown, and none from before the latest reading.
  let checks = 0;
  let readings = 0;
  let tool: Tool = { kind: 'move' };
  const paletteButtons: Array<{ tool: Tool; element: HTMLButtonElement }> = [];
  const appearance = createBoardAppearance(dialog);

  const sameTool = (a: Tool, b: Tool) =>
    a.kind === b.kind && (a.kind !== 'piece' || (b.kind === 'piece' && a.role === b.role && a.color === b.color));
  const chooseTool = (next: Tool) => {
    tool = next;
    for (const entry of paletteButtons) {
      const active = sameTool(entry.tool, next);
      entry.element.classList.toggle('active', active);
      entry.element.setAttribute('aria-pressed', String(active));
    }
    const moving = next.kind === 'move';
    board?.set({ draggable: { enabled: moving }, selectable: { enabled: moving }, movable: { color: moving ? 'both' : undefined } });
  };

  const paletteButton = (entry: Tool, label: string, title: string, content: Node) => {
    const element = h('button', { type: 'button', class: 'palette-button', title, 'aria-label': label }, content);
    element.addEventListener('click', () => chooseTool(entry));
    paletteButtons.push({ tool: entry, element });
    return element;
  };
  const palette = h(
    'div',
    { class: 'editor-palette cg-wrap', role: 'toolbar', 'aria-label': 'Pezzi' },
    paletteButton({ kind: 'move' }, 'Sposta', 'Sposta', document.createTextNode('✋')),
    ...(['white', 'black'] as Color[]).flatMap((color) =>
      ROLES.map((role) =>
        paletteButton({ kind: 'piece', role, color }, `${color} ${role}`, `${color} ${role}`, pieceElement(role, color)),
      ),
    ),
    paletteButton({ kind: 'erase' }, 'Gomma', 'Gomma', document.createTextNode('⌫')),
  );

  // The fields on screen, as the core will read them.
  const shown = (): EditorFields | null => {
    if (!board || !fields) return null;
    return {
      placement: board.getFen(),
      side: side.value === 'b' ? 'b' : 'w',
      castling: fields.castling.map((entry) => ({
        ...entry,
        on: castling.find((box) => box.letter === entry.right)?.box.checked ?? false,
      })),
      enPassant: fields.enPassant,
      chess960: chess960Box.checked,
    };
  };
  const showFields = (next: EditorFields, withPlacement: boolean) => {
    fields = next;
    if (withPlacement) board?.set({ fen: next.placement, lastMove: undefined });
    side.value = next.side;
    chess960Box.checked = next.chess960;
    for (const entry of castling) {
      const box = next.castling.find((candidate) => candidate.right === entry.letter);
      entry.box.checked = box?.on ?? false;
      entry.box.disabled = !box?.allowed;
    }
  };
  // After every change the core says which castling rights the board still allows.
  const recheck = async () => {
    const asked = shown();
    if (!asked) return;
    const ticket = ++checks;
    const reading = readings;
    try {
      const answer = await store.call('editorCheck', edited(asked));
      if (ticket === checks && reading === readings && board) showFields(answer.position, false);
    } catch {
      // The next change asks again; "Usa questa posizione" checks on its own.
    }
  };
  const read = async (args: CommandArgs<'editorRead'>) => {
    const reading = ++readings;
    const answer = await store.call('editorRead', args);
    if (reading !== readings || !board) return;
    if ('position' in answer) {
      showFields(answer.position, true);
      message.textContent = '';
    } else {
      message.textContent = answer.error;
    }
  };
  const setPlacement = (placement: string) => {
    board?.set({ fen: placement, lastMove: undefined });
    void recheck();
  };

  // A press with a piece or the eraser changes the one square under the pointer.
  boardHolder.addEventListener(
    'pointerdown',
    (event) => {
      if (!board) return;
      // The dialog's height changes with its message line, which moves the board under the pointer.
      board.state.dom.bounds.clear();
      if (tool.kind === 'move') return;
      const key = board.getKeyAtDomPos([event.clientX, event.clientY]);
      if (!key) return;
      event.preventDefault();
      event.stopPropagation();
      const diff = new Map<Key, { role: Role; color: Color } | undefined>();
      diff.set(key, tool.kind === 'piece' ? { role: tool.role, color: tool.color } : undefined);
      board.setPieces(diff);
      void recheck();
    },
    true,
  );
  side.addEventListener('change', () => void recheck());
  chess960Box.addEventListener('change', () => void recheck());
  for (const entry of castling) entry.box.addEventListener('change', () => void recheck());

  const close = () => {
    board?.destroy();
    board = null;
    fields = null;
    readings++;
    boardHolder.replaceChildren();
    if (dialog.open) dialog.close();
  };

  const use = async () => {
    const asked = shown();
    if (!asked) return;
    let error: string | null;
    try {
      error = await store.call('startFromPosition', edited(asked));
    } catch {
      error = 'FEN non valida.';
    }
    if (error) {
      message.textContent = error;
      return;
    }
    close();
  };

  const useChess960 = async () => {
    try {
      await read({ chess960Id: Number(chess960Number.value) });
    } catch {
      const { min, max } = numbers();
      message.textContent = `Numero Chess960 non valido: da ${min} a ${max}.`;
    }
  };

  dialog.append(
    h('h2', { id: 'editor-title', class: 'editor-title' }, 'Editor di posizione'),
    h('p', { class: 'hint' }, 'Scegli un pezzo e clicca sulle case per piazzarlo; con "Sposta" trascini i pezzi (fuori scacchiera = elimina).'),
    palette,
    h('div', { class: 'editor-board-area' }, boardHolder),
    h('div', { class: 'editor-row' }, side, h('div', { class: 'editor-castling' }, ...castling.map((entry) => entry.label))),
    h(
      'div',
      { class: 'editor-row' },
      button('Posizione iniziale', {
        id: 'editor-start',
        onClick: () => {
          side.value = 'w';
          chess960Box.checked = false;
          for (const entry of castling) entry.box.checked = true;
          setPlacement(START_PLACEMENT);
        },
      }),
      button('Svuota', { id: 'editor-clear', onClick: () => setPlacement(EMPTY_PLACEMENT) }),
      button('Gira', { id: 'editor-flip', onClick: () => board?.toggleOrientation() }),
    ),
    h('div', { class: 'editor-row' }, chess960Label, chess960Number, button('Chess960', { id: 'editor-960-set', title: 'Posizione di partenza Chess960 per numero', onClick: () => void useChess960() })),
    message,
    h(
      'div',
      { class: 'editor-actions' },
      button('Annulla', { id: 'editor-cancel', kind: 'ghost', onClick: close }),
      button('Usa questa posizione', { id: 'editor-use', kind: 'primary', onClick: () => void use() }),
    ),
  );
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    close();
  });
  // Keys typed in the dialog belong to it, never to the window's shortcuts.
  dialog.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  });
  document.body.appendChild(dialog);

  return {
    open() {
      message.textContent = '';
      showNumbers();
      appearance.apply(store.state.appearance);
      dialog.showModal();
      board = Chessground(boardHolder, {
        fen: EMPTY_PLACEMENT,
        orientation: store.state.position?.orientation === 'black' ? 'black' : 'white',
        coordinates: true,
        animation: { enabled: false },
        highlight: { lastMove: false, check: false },
        movable: { free: true, color: 'both', showDests: false },
        premovable: { enabled: false },
        draggable: { enabled: true, deleteOnDropOff: true, showGhost: true },
        selectable: { enabled: true },
        drawable: { enabled: false },
        events: { change: () => void recheck() },
      });
      chooseTool({ kind: 'move' });
      // The current game's position, side to move, castling rights and rules.
      read({}).catch(() => {
        message.textContent = 'Posizione non disponibile.';
      });
    },
  };
}
