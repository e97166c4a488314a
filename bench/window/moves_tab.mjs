// The moves tab in headless Chromium against serve mode:
// - the move list redrawn after one move in a game of 300 moves (600 half-moves) with 50 variations:
//   the page's own rebuild time, and from the move's second click to the frame that shows it in the list;
// - the archive search over 5,000 stored games: per keystroke, the filter (every entry searched, the
//   first hundred matches shown) and the next frame.
// Usage: node bench/window/moves_tab.mjs BUILD_DIR [SHARED_DIR]
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { chromium } from 'playwright-core';
import { median, startServe, tempFolder } from './common.mjs';

const [build = 'build', shared = '../shared'] = process.argv.slice(2);
const round = (value) => Math.round(value * 100) / 100;

// A random game of `plies` half-moves that never ends early, with `variations` alternatives of three
// half-moves spread over it, as PGN text; and the last position, to play one more move from.
function longGame(plies, variations, seed = 7) {
  let state = seed;
  const random = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  const chess = new Chess();
  const main = [];
  const fens = [];
  // Quiet moves keep the material on the board; a pawn move or capture now and then keeps the
  // fifty-move rule away; a dead end takes a few moves back and tries again.
  while (main.length < plies) {
    const clock = Number(chess.fen().split(' ')[4]);
    const safe = chess.moves({ verbose: true }).filter((move) => {
      chess.move(move);
      const ok = !chess.isGameOver() && !chess.isCheck();
      chess.undo();
      return ok;
    });
    const quiet = safe.filter((move) => !move.captured);
    const resetting = safe.filter((move) => move.piece === 'p' || move.captured);
    const pool = clock > 60 && resetting.length > 0 ? resetting : quiet.length > 0 && random(10) > 0 ? quiet : safe;
    if (pool.length === 0) {
      for (let i = 0; i < 6 && main.length > 0; i++) {
        chess.undo();
        main.pop();
        fens.pop();
      }
      continue;
    }
    fens.push(chess.fen());
    const move = pool[random(pool.length)];
    chess.move(move);
    main.push(move.san);
  }
  const alternatives = new Map();
  for (let k = 1; k <= variations; k++) {
    const at = Math.floor((k * plies) / (variations + 1));
    const side = new Chess(fens[at]);
    const other = side.moves().filter((san) => san !== main[at]);
    const line = [other[random(other.length)]];
    side.move(line[0]);
    for (let i = 0; i < 2 && !side.isGameOver(); i++) {
      const next = side.moves();
      line.push(next[random(next.length)]);
      side.move(line[line.length - 1]);
    }
    alternatives.set(at, line);
  }
  const numbered = (ply, san, first) => {
    const number = Math.floor(ply / 2) + 1;
    if (ply % 2 === 0) return `${number}. ${san}`;
    return first ? `${number}... ${san}` : san;
  };
  const words = [];
  main.forEach((san, ply) => {
    words.push(numbered(ply, san, ply === 0 || alternatives.has(ply - 1)));
    const line = alternatives.get(ply);
    if (line) words.push(`(${line.map((alt, i) => numbered(ply + i, alt, i === 0)).join(' ')})`);
  });
  const pgn = `[Event "Benchmark"]\n[White "A"]\n[Black "B"]\n[Result "*"]\n\n${words.join(' ')} *\n`;
  return { pgn, last: chess };
}

async function squareCentre(page, square) {
  const box = await page.locator('#board cg-board').boundingBox();
  const white = await page.evaluate(() => !document.querySelector('#board.orientation-black'));
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = white ? file : 7 - file;
  const row = white ? 7 - rank : rank;
  return { x: box.x + ((column + 0.5) * box.width) / 8, y: box.y + ((row + 0.5) * box.height) / 8 };
}

const home = tempFolder('qv-moves-tab-');
execFileSync(join(build, 'bench/quorvel_stored_archive'), [join(shared, 'data/pgn/lichess-sample.pgn'), '5000', home]);
const server = await startServe(join(build, 'host/app/quorvel-gui'), home);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-dev-shm-usage'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
page.setDefaultTimeout(60000);
await page.goto(server.url);
await page.getByRole('button', { name: 'Due giocatori' }).click();
await page.getByRole('tab', { name: 'Mosse', exact: true }).click();

// Archive search: one keystroke at a time, the way a user types.
await page.waitForFunction(() => document.querySelectorAll('.archive-item').length > 0);
const filterTimes = [];
const frameTimes = [];
for (const query of ['c', 'ca', 'car', 'carl', 'carls', 'carlse', 'carlsen', '', 'b', 'b0', 'b00', '2013', '1-0', '']) {
  const [filter, frame] = await page.evaluate(
    (text) =>
      new Promise((resolve) => {
        const search = document.getElementById('archive-search');
        const start = performance.now();
        search.value = text;
        search.dispatchEvent(new Event('input'));
        const filtered = performance.now();
        requestAnimationFrame(() => setTimeout(() => resolve([filtered - start, performance.now() - start])));
      }),
    query,
  );
  filterTimes.push(filter);
  frameTimes.push(frame);
}
const archiveCount = await page.evaluate(() => {
  const more = document.getElementById('archive-more');
  const rest = more && !more.hidden ? Number(/\((\d+)\)/.exec(more.textContent)?.[1] ?? 0) : 0;
  return document.querySelectorAll('.archive-item').length + rest;
});

// The long game, imported through the PGN box; then one move more at its end.
const { pgn, last } = longGame(600, 50);
await page.locator('#pgn-box').fill(pgn);
await page.getByRole('button', { name: 'Importa PGN', exact: true }).click();
await page.waitForFunction(() => document.getElementById('pgn-message')?.textContent === 'PGN importato.');
await page.getByRole('tab', { name: 'Gioca', exact: true }).click();
await page.evaluate(() => document.activeElement?.blur());
await page.keyboard.press('End');
const variationCount = await page.evaluate(() => document.querySelectorAll('#play-move-list .variation-line').length);

const rebuilds = [];
const shown = [];
for (let i = 0; i < 8; i++) {
  const moves = last.moves({ verbose: true }).filter((move) => !move.promotion);
  const move = moves[0];
  const count = await page.evaluate(() => document.querySelectorAll('#play-move-list .move-grid > .move').length);
  await page.evaluate(() => performance.clearMeasures('move-list-rebuild'));
  const watching = page.evaluate(
    (before) =>
      new Promise((resolve) => {
        let armed = false;
        document.addEventListener(
          'mouseup',
          (event) => {
            if (!armed) {
              armed = true;
              return;
            }
            const input = event.timeStamp;
            const frame = () => {
              if (document.querySelectorAll('#play-move-list .move-grid > .move').length > before) {
                const rebuild = performance.getEntriesByName('move-list-rebuild').at(-1)?.duration ?? NaN;
                resolve({ shown: performance.now() - input, rebuild });
              } else requestAnimationFrame(frame);
            };
            requestAnimationFrame(frame);
          },
          { capture: true },
        );
      }),
    count,
  );
  for (const square of [move.from, move.to]) {
    const point = await squareCentre(page, square);
    await page.mouse.click(point.x, point.y);
  }
  const times = await watching;
  last.move(move);
  rebuilds.push(times.rebuild);
  shown.push(times.shown);
  // Take it back so that every measured move lands on the same 600-half-move game.
  await page.getByRole('button', { name: 'Annulla mossa', exact: true }).click();
  last.undo();
  await page.waitForFunction((n) => document.querySelectorAll('#play-move-list .move-grid > .move').length === n, count);
}
await browser.close();
server.stop();

console.log(JSON.stringify({ name: 'archive search per keystroke', games: archiveCount,
  filterMedianMs: round(median(filterTimes)), filterMaxMs: round(Math.max(...filterTimes)),
  toNextFrameMedianMs: round(median(frameTimes)) }));
console.log(JSON.stringify({ name: 'move list after one move', plies: 601, variations: variationCount,
  rebuildMedianMs: round(median(rebuilds)), rebuildMaxMs: round(Math.max(...rebuilds)),
  clickToListMedianMs: round(median(shown)), goalMs: 16 }));
