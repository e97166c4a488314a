// Baselines for reading the PGN sample into checked and recorded moves: chess.js (one game at a time,
// main line) and chessops (every node, variations included: SAN read, played, written back, FEN
// recorded). Prints JSON lines {tool, name, items, cpuSeconds}.
import { readFileSync } from 'node:fs';
import { Chess } from 'chess.js';
import { makeFen } from 'chessops/fen';
import { makeUci } from 'chessops/util';
import { readWithChessops } from './chessops_read.mjs';

const path = process.argv[2] ?? new URL('../../../shared/data/pgn/lichess-sample.pgn', import.meta.url).pathname;
const text = readFileSync(path, 'utf8');
const bytes = Buffer.byteLength(text);
const minSeconds = 2;

function measure(tool, readAll) {
  let games = 0;
  let rounds = 0;
  const start = process.cpuUsage();
  let seconds = 0;
  while (seconds < minSeconds || rounds < 2) {
    games += readAll();
    rounds += 1;
    const used = process.cpuUsage(start);
    seconds = (used.user + used.system) / 1e6;
  }
  console.log(JSON.stringify({ tool, name: 'pgn games', items: games, cpuSeconds: seconds }));
  console.log(JSON.stringify({ tool, name: 'pgn bytes', items: bytes * rounds, cpuSeconds: seconds }));
}

function readWithChessJs() {
  const games = text.split(/\r?\n(?=\[Event )/);
  let count = 0;
  for (const game of games) {
    const chess = new Chess();
    chess.loadPgn(game);
    const history = chess.history({ verbose: true });
    if (history.length === 0 && game.includes('1.')) throw new Error('chess.js read no moves');
    count += 1;
  }
  return count;
}

function recordWithChessops() {
  return readWithChessops(text, (node, position, move, san) => {
    node.data.record = { san, uci: makeUci(move), fen: makeFen(position.toSetup()) };
  });
}

measure('chess.js', readWithChessJs);
measure('chessops', recordWithChessops);
