#pragma once
// The move tree of one game: a root for the starting position and one node per move, with variations.
// The first child of a node is its main continuation; later children are variations in the order they
// were added or promoted. Pure data: no current node, events or headers.
//
// Every walk uses an explicit stack and the nodes live in pooled chunks found through a flat table
// indexed by id, so neither the operations nor the destructor recurse per level: a tree is as deep as
// memory allows.

#include <string>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "game/game_node.h"
#include "game/node_pool.h"

namespace quorvel::game {

class MoveTree {
 public:
  explicit MoveTree(std::string_view rootFen);
  MoveTree(MoveTree&&) noexcept = default;
  MoveTree& operator=(MoveTree&&) noexcept = default;
  MoveTree(const MoveTree&) = delete;
  MoveTree& operator=(const MoveTree&) = delete;
  ~MoveTree() = default;

  // A deep copy with the same ids and `nextId`.
  MoveTree clone() const;

  const std::string& rootFen() const { return rootFen_; }
  GameNode& root() { return *root_; }
  const GameNode& root() const { return *root_; }
  int nextId() const { return static_cast<int>(byId_.size()); }

  // The node with that id, or null (also for ids of removed nodes).
  GameNode* get(int id);
  const GameNode* get(int id) const;
  // Whether the node is one of this tree's live nodes (identity, not equality).
  bool contains(const GameNode& node) const;

  // The parent's child with that move when there is one (left unchanged), else a new node appended as
  // the parent's last child. The move is one the parent's position generated, `castlesOntoRook` that
  // position's castling mode; the parent must be a node of this tree.
  GameNode& addChild(GameNode& parent, const chess::Move& move, std::string san,
                     bool castlesOntoRook = false);
  // Drops the node and its subtree; nothing for the root or a node of another tree.
  void remove(const GameNode& node);
  // Moves the node to the front of its parent's children; nothing for the root.
  void promote(const GameNode& node);
  // A new tree holding copies of the nodes on the path from the root to `node`, with fresh ids.
  MoveTree truncatedTo(const GameNode& node) const;

  // From the root to the node, both included.
  std::vector<GameNode*> pathTo(const GameNode& node);
  std::vector<const GameNode*> pathTo(const GameNode& node) const;
  // The root, then first children until a node without children.
  std::vector<GameNode*> mainline();
  std::vector<const GameNode*> mainline() const;
  static bool isOnMainline(const GameNode& node);
  // Follows first children from the node to a node without children.
  static GameNode& lineEnd(GameNode& node);
  static const GameNode& lineEnd(const GameNode& node);
  // The child index of each step from the root to the node; empty for the root.
  static std::vector<int> indexPath(const GameNode& node);
  // Follows the indexes from the root, stopping at the first that has no child.
  GameNode& nodeAtPath(const std::vector<int>& path);
  const GameNode& nodeAtPath(const std::vector<int>& path) const;
  // Every node but the root, depth-first pre-order, children in list order.
  std::vector<GameNode*> allNodes();
  std::vector<const GameNode*> allNodes() const;

 private:
  GameNode& createNode(GameNode* parent);
  // A new node with that id in the table, which must already reach it.
  GameNode& placeNode(int id);

  std::string rootFen_;
  NodePool pool_;
  GameNode* root_ = nullptr;
  // Indexed by id; null for removed ids. Its size is the next id to hand out.
  std::vector<NodePool::Slot*> byId_;
};

}  // namespace quorvel::game
