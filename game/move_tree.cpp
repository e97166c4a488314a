/*
 * Keeps a game's moves as a tree of pooled nodes, plus a table from id to pool slot, so finding a
 * node by id or checking it belongs is one index. A node's children list holds pointers, and the
 * first child is the line the mainline follows. The helpers either climb parent links (paths,
 * index paths) or descend pre-order with an explicit stack (whole-tree listing, removal). clone
 * and truncatedTo build new trees by copying node payloads.
 */
#include "game/move_tree.h"

#include <algorithm>
#include <utility>

#include "chess/setup.h"

namespace quorvel::game {
namespace {

// Copies what a node carries but not its tree links, id or ply, which the callers set.
void copyPayload(const GameNode& source, GameNode& target) {
  target.move = source.move;
  target.san = source.san;
  target.color = source.color;
  target.moveNumber = source.moveNumber;
  target.castlesOntoRook = source.castlesOntoRook;
  target.comment = source.comment;
  target.nags = source.nags;
  target.category = source.category;
  target.cpLoss = source.cpLoss;
  target.accuracy = source.accuracy;
  target.eval = source.eval;
  target.clk = source.clk;
}

template <class Node>
std::vector<Node*> pathOf(Node& node) {
  std::vector<Node*> path;
  // A node at ply n has n ancestors, so the path holds n+1 nodes.
  path.reserve(static_cast<std::size_t>(node.ply()) + 1);
  for (Node* at = &node; at != nullptr; at = at->parent()) path.push_back(at);
  std::reverse(path.begin(), path.end());
  return path;
}

template <class Node>
std::vector<Node*> preorderBelow(Node& start, bool includeStart) {
  std::vector<Node*> order;
  std::vector<Node*> stack{&start};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    if (node != &start || includeStart) order.push_back(node);
    const auto& children = node->children();
    // Children are pushed in reverse so the first is popped first: children A and B give A, then
    // A's subtree, then B.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
  }
  return order;
}

template <class Node>
Node& lineEndOf(Node& node) {
  Node* at = &node;
  while (!at->children().empty()) at = at->children().front();
  return *at;
}

template <class Node>
Node& followPath(Node& root, const std::vector<int>& path) {
  Node* at = &root;
  for (int index : path) {
    const auto& children = at->children();
    // An index out of range ends the walk at the deepest node reached: path {0,5} under a first
    // child with no sixth child returns that first child.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) break;
    at = children[static_cast<std::size_t>(index)];
  }
  return *at;
}

}  // namespace

MoveTree::MoveTree(std::string_view rootFen) : rootFen_(rootFen) {
  GameNode& root = createNode(nullptr);
  // The root's colour is the side that moved last, so the first move gets the right number.
  const auto read = chess::readFen(rootFen, chess::FenReadOptions{.screen = false});
  const chess::Setup& setup = std::get<chess::Setup>(read);
  root.color = setup.turn == chess::Color::Black ? 'w' : 'b';
  // A move number of zero or less is read as 1.
  root.moveNumber = setup.moveNumber > 0 ? setup.moveNumber : 1;
  root_ = &root;
}

MoveTree MoveTree::clone() const {
  MoveTree copy(rootFen());
  // Sizing the table to the source's keeps every id the same in the copy, including the null gaps
  // of removed nodes.
  copy.byId_.resize(byId_.size());
  copyPayload(*root_, *copy.root_);
  for (const GameNode* source : allNodes()) {
    GameNode& node = copy.placeNode(source->id_);
    copyPayload(*source, node);
    // Ply and parent are set here because placeNode, unlike createNode, sets neither.
    node.ply_ = source->ply_;
    // Pre-order: the parent was copied before its children, which therefore arrive in list order.
    GameNode* parent = copy.get(source->parent_->id_);
    node.parent_ = parent;
    parent->children_.push_back(&node);
  }
  return copy;
}

GameNode* MoveTree::get(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= byId_.size()) return nullptr;
  NodePool::Slot* slot = byId_[static_cast<std::size_t>(id)];
  return slot == nullptr ? nullptr : &**slot;
}

const GameNode* MoveTree::get(int id) const {
  return const_cast<MoveTree*>(this)->get(id);
}

bool MoveTree::contains(const GameNode& node) const {
  return get(node.id()) == &node;
}

GameNode& MoveTree::createNode(GameNode* parent) {
  const int id = nextId();
  byId_.push_back(nullptr);
  GameNode& node = placeNode(id);
  node.parent_ = parent;
  node.ply_ = parent == nullptr ? 0 : parent->ply_ + 1;
  return node;
}

GameNode& MoveTree::placeNode(int id) {
  NodePool::Slot& slot = pool_.acquire();
  byId_[static_cast<std::size_t>(id)] = &slot;
  slot->id_ = id;
  return *slot;
}

GameNode& MoveTree::addChild(GameNode& parent, const chess::Move& move, std::string san,
                             bool castlesOntoRook) {
  for (GameNode* child : parent.children_) {
    // Playing a move already present returns that child, so repeated input never duplicates a
    // variation.
    if (child->move == move) return *child;
  }
  GameNode& node = createNode(&parent);
  node.move = move;
  node.san = std::move(san);
  node.color = move.side() == chess::Color::White ? 'w' : 'b';
  // Black's move keeps the number of White's before it; the root carries the number of the first move.
  node.moveNumber = node.color == 'w' && !parent.isRoot() ? parent.moveNumber + 1 : parent.moveNumber;
  node.castlesOntoRook = castlesOntoRook && move.isCastle();
  parent.children_.push_back(&node);
  return node;
}

void MoveTree::remove(const GameNode& node) {
  // The root, and nodes of another tree or already removed, are ignored.
  if (node.isRoot() || !contains(node)) return;
  node.parent_->children_.erase(&node);
  // Frees the node and its whole subtree, nulling each table slot so later lookups of those ids
  // return null.
  for (const GameNode* gone : preorderBelow(node, true)) {
    pool_.release(*std::exchange(byId_[static_cast<std::size_t>(gone->id_)], nullptr));
  }
}

void MoveTree::promote(const GameNode& node) {
  if (node.isRoot() || !contains(node)) return;
  // Putting the node first makes it the parent's main continuation, since the first child defines
  // the line.
  node.parent_->children_.moveToFront(&node);
}

// Builds a fresh tree holding only the moves from the root to this node, with no side branches.
MoveTree MoveTree::truncatedTo(const GameNode& node) const {
  MoveTree copy(rootFen());
  const auto path = pathOf(node);
  // The root's payload is copied too, overwriting what the constructor read from the FEN.
  copyPayload(*path.front(), *copy.root_);
  GameNode* parent = copy.root_;
  for (std::size_t i = 1; i < path.size(); ++i) {
    GameNode& created = copy.createNode(parent);
    copyPayload(*path[i], created);
    parent->children_.push_back(&created);
    parent = &created;
  }
  return copy;
}

// The node belongs to this tree, which is not const here.
std::vector<GameNode*> MoveTree::pathTo(const GameNode& node) {
  return pathOf(const_cast<GameNode&>(node));
}
std::vector<const GameNode*> MoveTree::pathTo(const GameNode& node) const {
  return pathOf(node);
}

std::vector<GameNode*> MoveTree::mainline() {
  return pathOf(lineEnd(*root_));
}
std::vector<const GameNode*> MoveTree::mainline() const {
  return pathOf(lineEnd(std::as_const(*root_)));
}

bool MoveTree::isOnMainline(const GameNode& node) {
  for (const GameNode* at = &node; at->parent() != nullptr; at = at->parent()) {
    // A step that is not its parent's first child puts the node in a variation.
    if (at->parent()->children().front() != at) return false;
  }
  return true;
}

GameNode& MoveTree::lineEnd(GameNode& node) {
  return lineEndOf(node);
}
const GameNode& MoveTree::lineEnd(const GameNode& node) {
  return lineEndOf(node);
}

std::vector<int> MoveTree::indexPath(const GameNode& node) {
  std::vector<int> path;
  for (const GameNode* at = &node; at->parent() != nullptr; at = at->parent()) {
    const auto& siblings = at->parent()->children();
    // Each entry is the child index at that depth; the root gives an empty path, which nodeAtPath
    // maps back to the root.
    path.push_back(static_cast<int>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

GameNode& MoveTree::nodeAtPath(const std::vector<int>& path) {
  return followPath(*root_, path);
}
const GameNode& MoveTree::nodeAtPath(const std::vector<int>& path) const {
  return followPath(std::as_const(*root_), path);
}

std::vector<GameNode*> MoveTree::allNodes() {
  return preorderBelow(*root_, false);
}
std::vector<const GameNode*> MoveTree::allNodes() const {
  return preorderBelow(std::as_const(*root_), false);
}

}  // namespace quorvel::game
