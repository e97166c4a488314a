#pragma once
// One node of a move tree: one move (nothing at the root, which stands for the starting position) and
// the annotations the program attaches to it.

#include <optional>
#include <string>
#include <vector>

#include "chess/move.h"
#include "chess/score.h"
#include "game/child_list.h"
#include "game/heap_optional.h"

namespace quorvel::game {

// The engine's evaluation of the position at a node.
struct Evaluation {
  chess::Score score;
  int depth = 0;
  std::optional<std::string> bestUci;
  std::optional<chess::Score> second;  // second-best line at the same depth
  bool operator==(const Evaluation&) const = default;
};

class MoveTree;

// Payload fields are public; the links (`id`, `parent`, `children`, `ply`) belong to the tree and are
// changed only through it. Nodes are owned by their tree and never move in memory while they exist,
// so a node reference stays valid until the node is removed or its tree destroyed.
class GameNode {
 public:
  // The move as the parent's position played it (all zeros at the root) and its SAN, the text the user
  // reads. Everything else about the move is read from these two; a node keeps no position: the game's
  // position cursor, or a walk from the root, sets one up where it is needed.
  chess::Move move{};
  std::string san;
  char color = 'w';  // the side that made the move; at the root the side NOT to move
  long long moveNumber = 1;
  // A castling played the Chess960 way, which outside names by the king's and the rook's squares.
  bool castlesOntoRook = false;

  // The move in coordinate form (UCI), its squares as outside names them and what it promotes to;
  // empty or none at the root.
  std::string uci() const;
  std::string from() const;
  std::string to() const;
  std::optional<char> promotion() const;
  bool capture() const { return move.takes(); }
  bool castle() const { return move.isCastle(); }
  bool check() const { return san.find_first_of("+#") != std::string::npos; }
  bool checkmate() const { return san.find('#') != std::string::npos; }

  // Annotations: absent rather than empty. Those most nodes lack are kept on the heap.
  HeapOptional<std::string> comment;
  HeapOptional<std::vector<int>> nags;
  HeapOptional<std::string> category;
  std::optional<double> cpLoss;
  std::optional<double> accuracy;
  HeapOptional<Evaluation> eval;
  std::optional<long long> clk;  // milliseconds, never negative

  int id() const { return id_; }
  int ply() const { return ply_; }
  GameNode* parent() const { return parent_; }
  const ChildList& children() const { return children_; }
  bool isRoot() const { return parent_ == nullptr; }

 private:
  friend class MoveTree;

  int id_ = 0;
  int ply_ = 0;
  GameNode* parent_ = nullptr;
  ChildList children_;  // non-owning; the tree owns every node
};

}  // namespace quorvel::game
