// Reads every game of a PGN text with chessops: every node of every line played from its SAN, and the SAN
// written back. `visit(node, position, move, san)` sees each node once its move is played. Returns the
// number of games.
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan, makeSanAndPlay } from 'chessops/san';

export function readWithChessops(text, visit = () => {}) {
  let count = 0;
  for (const game of parsePgn(text)) {
    const stack = [{ node: game.moves, pos: startingPosition(game.headers).unwrap() }];
    while (stack.length) {
      const { node, pos } = stack.pop();
      for (const child of node.children) {
        const next = pos.clone();
        const move = parseSan(next, child.data.san);
        if (!move) throw new Error(`illegal move ${child.data.san}`);
        visit(child, next, move, makeSanAndPlay(next, move));
        stack.push({ node: child, pos: next });
      }
    }
    count += 1;
  }
  return count;
}
