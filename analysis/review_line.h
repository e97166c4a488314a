#pragma once
// A line of a game as the engine is asked about it: each position is sent as the game's root and the
// moves that led to it, so that the engine sees repetitions and the fifty-move count; a position the
// rules have already decided (mate, stalemate, dead draw, threefold repetition, fifty moves) carries
// its score and is not searched.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "chess/score.h"
#include "engine/engine_controller.h"
#include "game/game_node.h"

namespace quorvel::analysis {

class ReviewLine {
 public:
  // `path`: the nodes of one line, root first, each the child of the one before.
  ReviewLine(const std::vector<const game::GameNode*>& path, bool chess960);

  std::size_t size() const { return fens_.size(); }
  const std::string& fen(std::size_t index) const { return fens_[index]; }
  // The rules' score of position `index`, with its history; none while the game goes on there.
  const std::optional<chess::Score>& decided(std::size_t index) const { return decided_[index]; }
  // A request for position `index`: its FEN, and the root with the moves up to it. A position after a
  // move that does not follow from the one before (a damaged tree) is sent as its bare FEN.
  engine::SearchRequest request(std::size_t index) const;

 private:
  std::string startFen_;
  std::vector<std::string> moves_;  // coordinate form; moves_[i] leads from position i to i + 1
  std::vector<std::string> fens_;
  std::vector<std::optional<chess::Score>> decided_;
  std::size_t replayed_ = 0;  // positions reached by playing the moves from the root
};

}  // namespace quorvel::analysis
