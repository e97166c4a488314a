#pragma once
// A small helper for review tests: a move tree grown from coordinate moves.

#include <string>
#include <vector>

#include "game/move_tree.h"
#include "support/tree_moves.h"

namespace quorvel::analysis::testing {

inline game::GameNode& play(game::MoveTree& tree, game::GameNode& parent, const std::string& uci) {
  return quorvel::testing::playUciAt(tree, parent, uci);
}

// The main line from the root; returns the nodes after the root in order.
inline std::vector<game::GameNode*> playLine(game::MoveTree& tree, const std::vector<std::string>& ucis) {
  std::vector<game::GameNode*> nodes;
  game::GameNode* at = &tree.root();
  for (const std::string& uci : ucis) {
    at = &play(tree, *at, uci);
    nodes.push_back(at);
  }
  return nodes;
}

inline game::Evaluation cp(int value, std::optional<std::string> best = std::nullopt) {
  return game::Evaluation{chess::Score::centipawns(value), 14, std::move(best)};
}

}  // namespace quorvel::analysis::testing
