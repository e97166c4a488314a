/*
 * Hands out node slots, reusing the most recently released one first; otherwise it takes the
 * newest chunk's next unused slot, opening a chunk of 16, 32 and so on up to 256 slots when the
 * last is full.
 */
#include "game/node_pool.h"

#include <algorithm>

namespace quorvel::game {

NodePool::Slot& NodePool::acquire() {
  Slot* slot = nullptr;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    if (usedInLastChunk_ == lastChunkSize_) {
      lastChunkSize_ =
          lastChunkSize_ == 0 ? kFirstChunkSize : std::min(2 * lastChunkSize_, kLargestChunkSize);
      // Default-initialised: every slot starts empty without clearing the node's bytes.
      chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(lastChunkSize_));
      usedInLastChunk_ = 0;
    }
    slot = &chunks_.back()[usedInLastChunk_++];
  }
  // Builds a fresh default node in the slot, whether it was reused or new.
  slot->emplace();
  return *slot;
}

void NodePool::release(Slot& slot) {
  slot.reset();
  freeSlots_.push_back(&slot);
}

}  // namespace quorvel::game
