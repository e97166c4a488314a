// Baseline: the same perft runs with chess.js (every leaf played by its own perft).
// Prints one JSON line per run: {tool, name, items (leaf nodes), cpuSeconds}.
import { Chess } from 'chess.js';

const runs = [
  ['perft start d5', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 5],
  ['perft kiwipete d4', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', 4],
];

for (const [name, fen, depth] of runs) {
  const chess = new Chess(fen);
  const start = process.cpuUsage();
  const nodes = chess.perft(depth);
  const used = process.cpuUsage(start);
  console.log(JSON.stringify({ tool: 'chess.js', name, items: nodes, cpuSeconds: (used.user + used.system) / 1e6 }));
}
