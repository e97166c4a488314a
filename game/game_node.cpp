/*
 * Derives a node's move texts from its stored move. The root holds no move, so it gives empty
 * texts, and its all-zero move yields no promotion.
 */
#include "game/game_node.h"

#include "chess/types.h"

namespace quorvel::game {

std::string GameNode::uci() const {
  if (isRoot()) return {};
  return chess::uciText(move, castlesOntoRook);
}

std::string GameNode::from() const {
  return isRoot() ? std::string() : chess::squareName(move.from);
}

std::string GameNode::to() const {
  if (isRoot()) return {};
  return chess::targetSquareName(move, castlesOntoRook);
}

std::optional<char> GameNode::promotion() const {
  if (move.promotion == 0) return std::nullopt;
  return chess::pieceLetter(move.promotionType());
}

}  // namespace quorvel::game
