// Whole-process baseline for `quorvel pgn check FILE`: reads a PGN file once with chessops and prints the
// number of games.
import { readFileSync } from 'node:fs';
import { readWithChessops } from './chessops_read.mjs';

console.log(readWithChessops(readFileSync(process.argv[2], 'utf8')));
