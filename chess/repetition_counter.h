#pragma once
// How often each position key occurred: an open-addressing table, so that counting a position costs
// no allocation once the table has grown to the game's length.

#include <cstdint>
#include <vector>

namespace quorvel::chess {

class RepetitionCounter {
 public:
  void clear() {
    slots_.clear();
    used_ = 0;
  }
  void add(std::uint64_t key) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[find(key)];
    if (slot.count == 0) {
      slot.key = key;
      ++used_;
    }
    ++slot.count;
  }
  // Lowers the count; an entry that reaches zero is removed.
  void remove(std::uint64_t key) {
    if (slots_.empty()) return;
    std::size_t i = find(key);
    if (slots_[i].count == 0) return;
    if (--slots_[i].count > 0) return;
    --used_;
    // Backward-shift deletion keeps every probe sequence unbroken.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (i + 1) & mask; slots_[j].count != 0; j = (j + 1) & mask) {
      const std::size_t home = slots_[j].key & mask;
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots_[i] = slots_[j];
        slots_[j].count = 0;
        i = j;
      }
    }
  }
  int count(std::uint64_t key) const { return slots_.empty() ? 0 : slots_[find(key)].count; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    int count = 0;
  };
  std::size_t find(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key & mask;
    while (slots_[i].count != 0 && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.count) slots_[find(slot.key)] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace quorvel::chess
