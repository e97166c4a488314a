#pragma once
// The core's scheduler on the GLib main loop. Every task and timer runs through the logic gate, so none
// of them reaches the controller while a question to the user is open.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/ports/scheduler.h"
#include "host/app/logic_gate.h"

namespace quorvel::host {

class GlibScheduler final : public core::Scheduler {
 public:
  // The gate must outlive the scheduler. Runs on the thread of the default main context.
  explicit GlibScheduler(LogicGate& gate) : gate_(&gate) {}
  GlibScheduler(const GlibScheduler&) = delete;
  GlibScheduler& operator=(const GlibScheduler&) = delete;
  // Cancels every timer still pending.
  ~GlibScheduler() override;

  void post(std::function<void()> task) override;
  std::int64_t nowMs() override;
  std::int64_t monotonicMs() override;
  core::TimerId setTimeout(std::int64_t delayMs, std::function<void()> task) override;
  core::TimerId setInterval(std::int64_t intervalMs, std::function<void()> task) override;
  void cancel(core::TimerId id) override;

  struct Timer;

 private:
  core::TimerId add(std::int64_t delayMs, bool repeat, std::function<void()> task);
  static int fire(void* data);

  LogicGate* gate_;
  core::TimerId nextId_ = 1;
  std::map<core::TimerId, std::shared_ptr<Timer>> timers_;
};

// Runs a task from the GLib main loop after the current event (the gate's way of letting waiting events
// through).
LogicGate::Defer glibDefer();

}  // namespace quorvel::host
