#pragma once
// The one thing long-running game-layer work needs from the event loop: a way to hand control back
// and continue later. The core layer implements it on its logic thread.

#include <functional>

namespace quorvel::game {

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `task` later on the same thread, after the events already waiting.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace quorvel::game
