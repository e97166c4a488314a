#pragma once
// Positions of a move tree, which keeps only moves: one rules position set up at the root and moved
// through the tree by playing the nodes' moves and taking them back, instead of one set up per node.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/chess960.h"
#include "chess/position.h"
#include "game/game_node.h"
#include "game/move_tree.h"

namespace quorvel::game {

// A rules position for `fen` in the game's castling mode, or none when the FEN cannot be set up.
std::optional<chess::Position> positionFor(std::string_view fen, bool chess960);
// Replays the path from the root to `node` on a fresh position of the root FEN; none when the root FEN
// cannot be set up or a node's move does not follow from its parent's position.
std::optional<chess::Position> positionAt(const MoveTree& tree, const GameNode& node, bool chess960);

// Moves `position`, which stands at `from` having played the moves from the root there, to `to` of the
// same tree: it takes moves back up to the two nodes' common ancestor, then plays the nodes' moves down.
void walkPosition(chess::Position& position, const GameNode& from, const GameNode& to);

// The FEN at each node of `path` (root first, each node the child of the one before), the root's as the
// tree keeps it; empty when the root FEN cannot be set up.
std::vector<std::string> fensAlong(const MoveTree& tree, const std::vector<const GameNode*>& path,
                                   bool chess960);

}  // namespace quorvel::game
