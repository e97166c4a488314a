#include "analysis/review_line.h"

#include "chess/chess960.h"
#include "chess/notation.h"

namespace quorvel::analysis {

ReviewLine::ReviewLine(const std::vector<const game::GameNode*>& path, bool chess960) {
  if (path.empty()) return;
  startFen_ = path.front()->fen;
  auto read = chess::Chess960Position::fromFen(startFen_, chess::Chess960Options{.chess960 = chess960});
  auto* position = std::get_if<chess::Chess960Position>(&read);
  bool following = position != nullptr;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const game::GameNode& node = *path[i];
    if (i > 0) {
      moves_.push_back(node.uci);
      following = following && chess::playUci(*position, node.uci);
    }
    fens_.push_back(node.fen);
    if (following) {
      ++replayed_;
      decided_.push_back(chess::terminalScore(*position));
    } else {
      decided_.push_back(chess::terminalScore(node.fen));
    }
  }
}

engine::SearchRequest ReviewLine::request(std::size_t index) const {
  engine::SearchRequest request;
  request.fen = fens_[index];
  if (index < replayed_) {
    request.startFen = startFen_;
    request.moves =
        std::vector<std::string>(moves_.begin(), moves_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return request;
}

}  // namespace quorvel::analysis
