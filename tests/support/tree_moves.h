#pragma once
// Growing move trees in tests: a move given as SAN or in coordinates, played at a node as the readers do.

#include <string>

#include "chess/notation.h"
#include "game/move_tree.h"
#include "game/position_walk.h"

namespace quorvel::testing {

// Throws (std::bad_optional_access) when the move is not legal at `parent`.
inline game::GameNode& playAt(game::MoveTree& tree, game::GameNode& parent, const chess::MoveText& move,
                              bool chess960 = false) {
  chess::Position position = game::positionAt(tree, parent, chess960).value();
  const chess::MoveRecord record = chess::makeMoveRecord(position, move).value();
  return tree.addChild(parent, record.move, record.san, position.castling960());
}

inline game::GameNode& playUciAt(game::MoveTree& tree, game::GameNode& parent, const std::string& uci) {
  return playAt(tree, parent, chess::parseUci(uci));
}

}  // namespace quorvel::testing
