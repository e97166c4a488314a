#pragma once
// The storage of a move tree's nodes: chunks that double in size, so that a tree of a few hundred
// moves costs a handful of allocations instead of one per node, and a node never moves while it
// exists. The slot of a released node is reused by the next node acquired.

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
  // The first is small enough that a tree of one position wastes little; the cap keeps a chunk
  // well below the size the allocator maps on its own.
  static constexpr std::size_t kFirstChunkSize = 16;
  static constexpr std::size_t kLargestChunkSize = 256;

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t lastChunkSize_ = 0;
  std::size_t usedInLastChunk_ = 0;
  std::vector<Slot*> freeSlots_;
};

}  // namespace quorvel::game
