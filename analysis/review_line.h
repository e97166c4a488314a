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
#include "game/move_tree.h"

namespace quorvel::analysis {

class ReviewLine {
 public:
  // The main line of the tree; empty when its root cannot be set up.
  ReviewLine(const game::MoveTree& tree, bool chess960);

  std::size_t size() const { return fens_.size(); }
  const std::string& fen(std::size_t index) const { return fens_[index]; }
  // The rules' score of position `index`, with its history; none while the game goes on there.
  const std::optional<chess::Score>& decided(std::size_t index) const { return decided_[index]; }
  // A request for position `index`: the root with the moves up to it.
  engine::SearchRequest request(std::size_t index) const;

 private:
  // The root and the whole line; moves[i] leads from position i to i + 1.
  engine::SearchPosition line_;
  std::vector<std::string> fens_;
  std::vector<std::optional<chess::Score>> decided_;
};

}  // namespace quorvel::analysis
