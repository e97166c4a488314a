#pragma once
// Per-side totals of a reviewed game: how many moves were classified, how many fell in each category,
// the side's accuracy and its average centipawn loss. Used for the main line (the summary table) and for
// the path to the current node (the accuracy bars), so it is linear in the number of nodes.

#include <array>
#include <optional>
#include <span>

#include "analysis/move_classification.h"
#include "game/game_node.h"

namespace quorvel::analysis {

struct SideSummary {
  int moves = 0;                                    // classified moves
  std::array<int, kCategories.size()> counts = {};  // in the order of `kCategories`
  std::optional<double> accuracy;                   // none without classified moves
  std::optional<double> avgCpLoss;
  bool operator==(const SideSummary&) const = default;
};

struct GameSummary {
  SideSummary white;
  SideSummary black;
  const SideSummary& side(char color) const { return color == 'b' ? black : white; }
  bool anyClassified() const { return white.moves > 0 || black.moves > 0; }
  bool operator==(const GameSummary&) const = default;
};

// Nodes in game order; the root (a node without parent) is skipped. A side's accuracy blends the
// volatility-weighted mean and the harmonic mean of its moves' accuracies, so calm stretches of a game
// count less than sharp ones and a single disaster is not averaged away.
GameSummary summarize(std::span<const game::GameNode* const> nodes);

}  // namespace quorvel::analysis
