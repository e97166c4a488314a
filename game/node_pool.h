#pragma once
// The storage of a move tree's nodes: fixed-size chunks, so that a tree of a few dozen moves costs a
// handful of allocations instead of one per node, and a node never moves while it exists. The slot of
// a released node is reused by the next node acquired.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "game/game_node.h"

namespace quorvel::game {

class NodePool {
 public:
  using Slot = std::optional<GameNode>;

  NodePool() = default;
  NodePool(NodePool&&) noexcept = default;
  NodePool& operator=(NodePool&&) noexcept = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // A slot holding a new default node.
  Slot& acquire();
  // Destroys the slot's node; the slot goes back to the pool.
  void release(Slot& slot);

 private:
  // Small enough that a tree of one position wastes little, large enough that a game's moves take
  // a few chunks.
  static constexpr std::size_t kChunkSize = 16;

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t usedInLastChunk_ = kChunkSize;
  std::vector<Slot*> freeSlots_;
};

}  // namespace quorvel::game
