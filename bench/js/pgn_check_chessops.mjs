// Whole-process baseline for `quorvel pgn check FILE`: reads a PGN file once with chessops, every node
// played from its SAN and written back, and prints the number of games.
import { readFileSync } from 'node:fs';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan, makeSanAndPlay } from 'chessops/san';

let games = 0;
for (const game of parsePgn(readFileSync(process.argv[2], 'utf8'))) {
  const stack = [{ node: game.moves, pos: startingPosition(game.headers).unwrap() }];
  while (stack.length) {
    const { node, pos } = stack.pop();
    for (const child of node.children) {
      const next = pos.clone();
      const move = parseSan(next, child.data.san);
      if (!move) throw new Error(`illegal move ${child.data.san}`);
      makeSanAndPlay(next, move);
      stack.push({ node: child, pos: next });
    }
  }
  games += 1;
}
console.log(games);
