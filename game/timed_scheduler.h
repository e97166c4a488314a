#pragma once
// Time and the logic thread. Everything the program's logic does runs as tasks on one thread; timers and
// posted tasks are queued there and run one at a time in order. Tests use a fake with virtual time.
// Lives low in the layers so that the engine's time-outs can use it; the core names it `core::Scheduler`.

#include <cstdint>
#include <functional>

#include "game/scheduler.h"

namespace quorvel::game {

using TimerId = std::uint64_t;

class TimedScheduler : public Scheduler {
 public:
  // Milliseconds since the epoch (wall clock), as stored in records.
  virtual std::int64_t nowMs() = 0;
  // Milliseconds of a monotonic clock, for measuring intervals.
  virtual std::int64_t monotonicMs() = 0;
  // Runs `task` once after `delayMs`; the id can cancel it until it runs.
  virtual TimerId setTimeout(std::int64_t delayMs, std::function<void()> task) = 0;
  // Runs `task` every `intervalMs` until cancelled.
  virtual TimerId setInterval(std::int64_t intervalMs, std::function<void()> task) = 0;
  // Cancelling an unknown, finished or already cancelled timer does nothing.
  virtual void cancel(TimerId id) = 0;
};

}  // namespace quorvel::game
