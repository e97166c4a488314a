#pragma once
// The import's one-shot timers on the core's scheduler.

#include "core/ports/scheduler.h"
#include "io/http_client.h"

namespace quorvel::core {

class SchedulerTimers final : public io::Timers {
 public:
  explicit SchedulerTimers(Scheduler& scheduler) : scheduler_(&scheduler) {}
  Id start(std::int64_t delayMs, std::function<void()> task) override {
    return scheduler_->setTimeout(delayMs, std::move(task));
  }
  void stop(Id id) override { scheduler_->cancel(id); }

 private:
  Scheduler* scheduler_;
};

}  // namespace quorvel::core
