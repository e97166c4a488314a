import type { CommandReply } from '../bridge/commands';
import { button, h, heading, setText } from '../dom';
import type { ExplorerPart, PlayerSide } from '../parts/explorer_part';
import { moveArgs } from '../parts/game_parts';
import { fire, type Store } from '../store';

const countText = (games: number, skipped: number) => `${games} partite lette, ${skipped} saltate`;

// "Esploratore": beside the opening book in the "Mosse" tab. Every list, text and guard in it comes from the
// core's explorer part.
export function createExplorerSection(store: Store): HTMLElement {
  const source = h('select', { id: 'explorer-source', 'aria-label': 'Fonte' });
  source.addEventListener('change', () => fire(store, 'explorerSelect', { source: source.value }));
  const remove = button('Rimuovi', {
    id: 'explorer-remove',
    kind: 'ghost',
    onClick: () => fire(store, 'explorerRemove', { source: source.value }),
  });
  const upload = h('input', { type: 'file', accept: '.pgn,application/x-chess-pgn', hidden: true, id: 'explorer-file' });
  upload.addEventListener('change', async () => {
    const file = upload.files?.[0];
    upload.value = '';
    if (!file) return;
    const text = await file.text().catch(() => null);
    if (text !== null) fire(store, 'explorerUpload', { name: file.name, text });
  });
  const open = button('Apri database PGN…', {
    id: 'explorer-open',
    onClick: () => {
      if (part()?.mayChooseFile) fire(store, 'explorerChooseFile');
      else upload.click();
    },
  });

  const player = h('input', { id: 'explorer-player', list: 'explorer-players', placeholder: 'Tutti', autocomplete: 'off' });
  const players = h('datalist', { id: 'explorer-players' });
  const side = h('select', { id: 'explorer-side', 'aria-label': 'Colore del giocatore' });
  const sendPlayer = () => fire(store, 'explorerPlayer', { name: player.value.trim(), side: side.value as PlayerSide });
  player.addEventListener('change', sendPlayer);
  side.addEventListener('change', sendPlayer);

  const readingText = h('span', { class: 'explorer-reading-text' });
  const progress = h('progress', { max: 100, value: 0, id: 'explorer-progress' });
  const cancel = button('Annulla', { id: 'explorer-cancel', onClick: () => fire(store, 'explorerCancel') });
  const reading = h('div', { class: 'explorer-reading', hidden: true }, readingText, progress, cancel);
  const lastSummary = h('summary', null);
  const lastList = h('ul', { class: 'explorer-skipped' });
  const last = h('details', { class: 'explorer-last', hidden: true, id: 'explorer-last' }, lastSummary, lastList);

  const message = h('p', { class: 'hint explorer-message', id: 'explorer-message' });
  const rows = h('tbody', null);
  const table = h(
    'table',
    { class: 'explorer-moves', id: 'explorer-moves' },
    h('thead', null, h('tr', null, h('th', null, 'Mossa'), h('th', null, 'Partite'), h('th', null, 'Bianco / patta / Nero'), h('th', null, 'Ultima'))),
    rows,
  );
  const gamesList = h('ul', { class: 'explorer-games-list' });
  const games = h(
    'div',
    { class: 'explorer-games', id: 'explorer-games', hidden: true },
    h('div', { class: 'explorer-games-head' }, h('b', null, 'Partite da questa posizione'), button('Chiudi', { kind: 'ghost', onClick: () => (games.hidden = true) })),
    gamesList,
  );

  const section = h(
    'section',
    { id: 'explorer', class: 'explorer', hidden: true },
    heading('Esploratore'),
    h('div', { class: 'explorer-row' }, source, remove, open, upload),
    h('div', { class: 'explorer-row' }, h('label', { for: 'explorer-player' }, 'Giocatore'), player, players, side),
    reading,
    last,
    message,
    table,
    games,
  );

  const part = (): ExplorerPart | undefined => store.state.explorer;

  const showGames = async (uci: string) => {
    let answer: CommandReply<'explorerGames'>;
    try {
      answer = await store.call('explorerGames', { uci });
    } catch {
      return;
    }
    gamesList.replaceChildren(
      ...answer.games.map((game) =>
        h(
          'li',
          { class: 'explorer-game' },
          h('span', null, `${game.white} – ${game.black}`),
          h('span', { class: 'muted' }, [game.date, game.result, game.event].filter(Boolean).join(' · ')),
          button('Apri', { kind: 'ghost', onClick: () => fire(store, 'explorerOpen', { source: answer.source, game: game.id, ply: game.ply }) }),
        ),
      ),
    );
    games.hidden = false;
  };

  const draw = () => {
    const p = part();
    section.hidden = !p;
    if (!p) return;
    source.replaceChildren(...p.sources.map((s) => h('option', { value: s.id }, `${s.name} (${s.games})`)));
    if (p.reading && !p.sources.some((s) => s.id === p.selected)) {
      source.append(h('option', { value: p.selected }, `${p.reading.name} (in lettura)`));
    }
    source.value = p.selected;
    remove.hidden = !p.sources.find((s) => s.id === p.selected)?.removable;
    open.disabled = p.reading !== null;
    if (document.activeElement !== player) player.value = p.player.name;
    players.replaceChildren(...p.playerChoices.map((name) => h('option', { value: name })));
    side.replaceChildren(...p.sideChoices.map((c) => h('option', { value: c.value }, c.label)));
    side.value = p.player.side;

    reading.hidden = !p.reading;
    if (p.reading) {
      setText(readingText, `${p.reading.name}: ${countText(p.reading.games, p.reading.skipped)}`);
      progress.value = p.reading.percent;
    }
    last.hidden = !p.lastImport;
    if (p.lastImport) {
      setText(lastSummary, `${p.lastImport.name}: ${countText(p.lastImport.games, p.lastImport.skipped)}`);
      lastList.replaceChildren(...p.lastImport.messages.map((text) => h('li', null, text)));
    }

    message.hidden = p.status === 'ready';
    setText(message, p.message);
    table.hidden = p.moves.length === 0;
    rows.replaceChildren(
      ...p.moves.map((move) => {
        const play = h('button', { type: 'button', class: 'book-move', title: `Gioca ${move.san}` }, h('b', null, move.san));
        play.disabled = !p.canMove;
        play.addEventListener('click', (event) => {
          event.stopPropagation();
          fire(store, 'userMove', moveArgs(move));
        });
        const bar = h(
          'div',
          { class: 'explorer-bar', title: `Bianco ${move.whitePercent}% · patta ${move.drawsPercent}% · Nero ${move.blackPercent}%` },
          h('span', { class: 'explorer-white', style: `width:${move.whitePercent}%` }, move.whitePercent >= 12 ? `${move.whitePercent}%` : ''),
          h('span', { class: 'explorer-draw', style: `width:${move.drawsPercent}%` }, move.drawsPercent >= 12 ? `${move.drawsPercent}%` : ''),
          h('span', { class: 'explorer-black', style: `width:${move.blackPercent}%` }, move.blackPercent >= 12 ? `${move.blackPercent}%` : ''),
        );
        const row = h('tr', { class: 'explorer-move', 'data-uci': move.uci, title: 'Mostra le partite' }, h('td', null, play), h('td', null, String(move.games)), h('td', null, bar), h('td', null, move.last));
        row.addEventListener('click', () => void showGames(move.uci));
        return row;
      }),
    );
  };
  store.on(['snapshot', 'explorer'], draw);
  store.on('position', () => (games.hidden = true));
  return section;
}
