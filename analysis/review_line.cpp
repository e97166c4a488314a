#include "analysis/review_line.h"

#include "chess/notation.h"
#include "game/position_walk.h"

namespace quorvel::analysis {

ReviewLine::ReviewLine(const game::MoveTree& tree, bool chess960) {
  auto position = game::positionFor(tree.rootFen(), chess960);
  if (!position) return;
  startFen_ = tree.rootFen();
  for (const game::GameNode* node : tree.mainline()) {
    if (!node->isRoot()) {
      moves_.push_back(node->uci());
      position->play(node->move);
    }
    fens_.push_back(node->isRoot() ? startFen_ : position->fen());
    decided_.push_back(chess::terminalScore(*position));
  }
}

engine::SearchRequest ReviewLine::request(std::size_t index) const {
  engine::SearchRequest request;
  request.fen = fens_[index];
  request.startFen = startFen_;
  request.moves =
      std::vector<std::string>(moves_.begin(), moves_.begin() + static_cast<std::ptrdiff_t>(index));
  return request;
}

}  // namespace quorvel::analysis
