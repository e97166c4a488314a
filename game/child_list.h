#pragma once
// The children of a move-tree node, in list order. Most nodes have at most one child (the next move
// of the game), which is kept inline; only a node with variations puts its children on the heap.
// Reads like a const std::vector<GameNode*>; only the tree changes it.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace quorvel::game {

class GameNode;

class ChildList {
 public:
  using value_type = GameNode*;
  using size_type = std::size_t;
  using const_iterator = GameNode* const*;
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;

  const_iterator begin() const { return many_ ? many_->data() : &one_; }
  const_iterator end() const { return begin() + size(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  size_type size() const { return many_ ? many_->size() : (one_ == nullptr ? 0 : 1); }
  bool empty() const { return size() == 0; }
  GameNode* front() const { return *begin(); }
  GameNode* back() const { return *(end() - 1); }
  GameNode* operator[](size_type index) const { return begin()[index]; }

  friend bool operator==(const ChildList& list, const std::vector<GameNode*>& other) {
    return std::equal(list.begin(), list.end(), other.begin(), other.end());
  }

 private:
  friend class MoveTree;

  void push_back(GameNode* child) {
    if (many_) {
      many_->push_back(child);
    } else if (one_ == nullptr) {
      one_ = child;
    } else {
      many_ = std::make_unique<std::vector<GameNode*>>(std::vector<GameNode*>{one_, child});
      one_ = nullptr;
    }
  }
  void erase(const GameNode* child) {
    if (!many_) {
      if (one_ == child) one_ = nullptr;
      return;
    }
    std::erase(*many_, child);
    if (many_->size() <= 1) {
      one_ = many_->empty() ? nullptr : many_->front();
      many_.reset();
    }
  }
  // Moves the child to the front, the others keeping their order.
  void moveToFront(const GameNode* child) {
    if (!many_) return;
    auto at = std::find(many_->begin(), many_->end(), child);
    if (at != many_->end()) std::rotate(many_->begin(), at, at + 1);
  }

  GameNode* one_ = nullptr;                       // the only child, when there are fewer than two
  std::unique_ptr<std::vector<GameNode*>> many_;  // every child, when there are two or more
};

}  // namespace quorvel::game
