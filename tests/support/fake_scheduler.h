#pragma once
// A scheduler with virtual time. Nothing runs until the test calls `advance`, which runs every posted
// task and every timer due within the step, in due-time order (ties in the order they were scheduled),
// moving the clock to each one's due time before it runs.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "core/ports/scheduler.h"

namespace quorvel::testing {

class FakeScheduler final : public core::Scheduler {
 public:
  // A fixed wall-clock start (2024-01-01T00:00:00Z) keeps stored dates reproducible.
  static constexpr std::int64_t kDefaultEpochMs = 1'704'067'200'000;

  explicit FakeScheduler(std::int64_t epochMs = kDefaultEpochMs) : epochMs_(epochMs) {}

  void post(std::function<void()> task) override { schedule(0, 0, std::move(task)); }
  std::int64_t nowMs() override { return epochMs_ + elapsedMs_; }
  std::int64_t monotonicMs() override { return elapsedMs_; }
  core::TimerId setTimeout(std::int64_t delayMs, std::function<void()> task) override {
    return schedule(std::max<std::int64_t>(delayMs, 0), 0, std::move(task));
  }
  // Intervals shorter than 1 ms repeat every millisecond, so `advance` always ends.
  core::TimerId setInterval(std::int64_t intervalMs, std::function<void()> task) override {
    const std::int64_t period = std::max<std::int64_t>(intervalMs, 1);
    return schedule(period, period, std::move(task));
  }
  void cancel(core::TimerId id) override { timers_.erase(id); }

  // Runs everything that falls due within the next `ms` milliseconds, including what those tasks
  // schedule, and leaves the clock `ms` later.
  void advance(std::int64_t ms) {
    const std::int64_t target = elapsedMs_ + std::max<std::int64_t>(ms, 0);
    while (!queue_.empty()) {
      const auto [due, sequence, id] = *queue_.begin();
      if (due > target) break;
      queue_.erase(queue_.begin());
      auto timer = timers_.find(id);
      if (timer == timers_.end() || timer->second.sequence != sequence) continue;
      elapsedMs_ = due;
      std::function<void()> task = timer->second.task;
      const std::int64_t period = timer->second.periodMs;
      if (period == 0) timers_.erase(timer);
      task();
      // The task may have cancelled its own interval.
      if (auto again = timers_.find(id); period > 0 && again != timers_.end()) {
        again->second.sequence = ++sequence_;
        queue_.emplace(due + period, again->second.sequence, id);
      }
    }
    elapsedMs_ = target;
  }
  // Runs what is due now, without moving the clock.
  void runReady() { advance(0); }

  // Timers and posted tasks still waiting.
  std::size_t pendingCount() const { return timers_.size(); }
  bool isPending(core::TimerId id) const { return timers_.contains(id); }

 private:
  struct Timer {
    std::function<void()> task;
    std::int64_t periodMs = 0;
    std::uint64_t sequence = 0;
  };

  core::TimerId schedule(std::int64_t delayMs, std::int64_t periodMs, std::function<void()> task) {
    const core::TimerId id = ++lastId_;
    const std::uint64_t sequence = ++sequence_;
    timers_.emplace(id, Timer{std::move(task), periodMs, sequence});
    queue_.emplace(elapsedMs_ + delayMs, sequence, id);
    return id;
  }

  std::int64_t epochMs_;
  std::int64_t elapsedMs_ = 0;
  core::TimerId lastId_ = 0;
  std::uint64_t sequence_ = 0;
  std::map<core::TimerId, Timer> timers_;
  // (due, sequence, id); a cancelled or rescheduled entry is skipped when reached.
  std::set<std::tuple<std::int64_t, std::uint64_t, core::TimerId>> queue_;
};

}  // namespace quorvel::testing
