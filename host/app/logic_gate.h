#pragma once
// Keeps the core's one-event-at-a-time promise while the user is being asked a question: every event
// (timer, page message, posted task) goes through the gate; while it is held the events wait, in order,
// and run when it is released, as they would behind a blocking dialog.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace quorvel::host {

class LogicGate {
 public:
  // Hands a task to the event loop, to run after the current event. The waiting tasks are run from
  // there, never from inside `release`: the event that released the gate (an answer handled deep inside
  // the core) must finish before anything else reaches the core.
  using Defer = std::function<void(std::function<void()>)>;

  // Without `defer`, the waiting tasks run at once when the gate is released (tests).
  explicit LogicGate(Defer defer = {}) : defer_(std::move(defer)) {}
  LogicGate(const LogicGate&) = delete;
  LogicGate& operator=(const LogicGate&) = delete;

  // Runs the task now, or queues it while the gate is held (or while earlier queued tasks still wait).
  // A task that throws is dropped; the tasks after it still run.
  void run(std::function<void()> task);
  // Holds may nest: each `hold` needs its own `release`.
  void hold() { ++holds_; }
  // Drops one hold; once none is left the queued tasks run in order, until one of them holds again.
  void release();

  bool held() const { return holds_ > 0; }
  std::size_t waiting() const { return queue_.size(); }

 private:
  void drain();
  static void runGuarded(const std::function<void()>& task);

  Defer defer_;
  // A drain handed to the loop finds the gate gone after shutdown.
  std::shared_ptr<LogicGate*> self_ = std::make_shared<LogicGate*>(this);
  int holds_ = 0;
  bool draining_ = false;
  bool drainScheduled_ = false;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quorvel::host
