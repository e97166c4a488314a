/*
 * Turns a move tree, which stores only moves, into rules positions. A position is set up from the
 * root FEN, then replayed along a path with each move checked, or moved between two nodes through
 * their common ancestor, or stepped along a path to record each node's FEN.
 */
#include "game/position_walk.h"

#include <utility>

namespace quorvel::game {
namespace {

// Plays the move the node recorded, when it was generated in this position (the side to move and the
// moving piece agree); else nothing.
bool playNodeMove(chess::Position& position, const GameNode& node) {
  const chess::Move& move = node.move;
  // A move with zero flags or for the other side is refused, as is a from-square whose piece
  // differs in type or color.
  if (move.flags == 0 || move.side() != position.sideToMove()) return false;
  const std::optional<chess::Piece> mover = position.pieceAt(move.from);
  if (!mover || mover->type != move.pieceType() || mover->color != move.side()) return false;
  position.play(move);
  return true;
}

}  // namespace

std::optional<chess::Position> positionFor(std::string_view fen, bool chess960) {
  auto read = chess::Position::fromFen(fen, chess::PositionOptions{.chess960 = chess960});
  if (auto* position = std::get_if<chess::Position>(&read)) return std::move(*position);
  return std::nullopt;
}

std::optional<chess::Position> positionAt(const MoveTree& tree, const GameNode& node, bool chess960) {
  auto position = positionFor(tree.rootFen(), chess960);
  if (!position) return std::nullopt;
  const auto path = tree.pathTo(node);
  // Index 0 is the root, whose position the FEN already gives, so replay starts at 1.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!playNodeMove(*position, *path[i])) return std::nullopt;
  }
  return position;
}

void walkPosition(chess::Position& position, const GameNode& from, const GameNode& to) {
  const GameNode* back = &from;
  const GameNode* ahead = &to;
  std::vector<const GameNode*> down;
  // For example, from at ply 4 and to at ply 3 on a branch forking at ply 2: this loop takes one
  // move back, the next does nothing, the third takes one more back while collecting to, and then
  // to's move alone is played.
  while (back->ply() > ahead->ply()) {
    position.unplay();
    back = back->parent();
  }
  while (ahead->ply() > back->ply()) {
    down.push_back(ahead);
    ahead = ahead->parent();
  }
  while (back != ahead) {
    position.unplay();
    back = back->parent();
    down.push_back(ahead);
    ahead = ahead->parent();
  }
  // down holds nodes deepest first, so it is played in reverse, from the ancestor's child down to
  // to.
  for (auto node = down.rbegin(); node != down.rend(); ++node) position.play((*node)->move);
}

std::vector<std::string> fensAlong(const MoveTree& tree, const std::vector<const GameNode*>& path,
                                   bool chess960) {
  std::vector<std::string> fens;
  auto position = positionFor(tree.rootFen(), chess960);
  if (!position || path.empty()) return fens;
  fens.reserve(path.size());
  // The root entry is the tree's own FEN text, not one regenerated from the position; the moves
  // after it are played unchecked.
  fens.push_back(tree.rootFen());
  for (std::size_t i = 1; i < path.size(); ++i) {
    position->play(path[i]->move);
    fens.push_back(position->fen());
  }
  return fens;
}

}  // namespace quorvel::game
