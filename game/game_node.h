#pragma once
// One node of a move tree: the position reached by one move (or the starting position at the root),
// with the move record that produced it and the annotations the program attaches to it.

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
  // The move as the parent's position played it (all zeros at the root), then its description; neutral
  // values at the root.
  chess::Move move{};
  std::string san;
  std::string uci;
  std::string fen;  // after the move; the root FEN at the root
  std::string from, to;
  std::optional<char> promotion;
  char color = 'w';  // the side that made the move; at the root the side NOT to move
  long long moveNumber = 1;
  bool capture = false;
  bool check = false;
  bool checkmate = false;
  bool castle = false;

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
