/*
 * Prepares a game's main line for review by replaying its moves from the root. It records one FEN
 * and one rules verdict per position, plus the root and the move list from which engine requests
 * are cut.
 */
#include "analysis/review_line.h"

#include "chess/notation.h"
#include "game/position_walk.h"

namespace quorvel::analysis {

ReviewLine::ReviewLine(const game::MoveTree& tree, bool chess960) {
  auto position = game::positionFor(tree.rootFen(), chess960);
  // An unreadable root leaves every vector empty, so size() is 0 and nothing is searched.
  if (!position) return;
  line_.start = chess::readAcceptedFen(tree.rootFen());
  line_.castlesOntoRook = position->castling960();
  for (const game::GameNode* node : tree.mainline()) {
    if (!node->isRoot()) {
      line_.moves.push_back(node->move);
      position->play(node->move);
    }
    // The root keeps its FEN text as given; each later position uses the replayed position's own
    // FEN.
    fens_.push_back(node->isRoot() ? tree.rootFen() : position->fen());
    // Taken after the move is played, so the verdict sees the history up to this position.
    decided_.push_back(chess::terminalScore(*position));
  }
}

engine::SearchRequest ReviewLine::request(std::size_t index) const {
  engine::SearchRequest request;
  request.position.start = line_.start;
  request.position.castlesOntoRook = line_.castlesOntoRook;
  // Position `index` gets the first `index` moves: index 0 sends the root alone, index 3 sends the
  // root and three moves.
  request.position.moves.assign(line_.moves.begin(),
                                line_.moves.begin() + static_cast<std::ptrdiff_t>(index));
  return request;
}

}  // namespace quorvel::analysis
