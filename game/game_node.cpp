#include "game/game_node.h"

#include "chess/types.h"

namespace quorvel::game {

std::string GameNode::uci() const {
  if (isRoot()) return {};
  std::string text = from() + to();
  if (move.promotion) text += chess::pieceLetter(move.promotionType());
  return text;
}

std::string GameNode::from() const {
  return isRoot() ? std::string() : chess::squareName(move.from);
}

std::string GameNode::to() const {
  if (isRoot()) return {};
  return chess::squareName(castlesOntoRook ? move.rookFrom : move.to);
}

std::optional<char> GameNode::promotion() const {
  if (move.promotion == 0) return std::nullopt;
  return chess::pieceLetter(move.promotionType());
}

}  // namespace quorvel::game
