#pragma once
// Keeps the core's one-event-at-a-time promise while the user is being asked a question: every event
// (timer, page message, posted task) goes through the gate; while it is held the events wait, in order,
// and run when it is released, as they would behind a blocking dialog.

#include <cstddef>
#include <deque>
#include <functional>

namespace quorvel::host {

class LogicGate {
 public:
  // Runs the task now, or queues it while the gate is held (or while earlier queued tasks still wait).
  void run(std::function<void()> task);
  // Holds may nest: each `hold` needs its own `release`.
  void hold() { ++holds_; }
  // Drops one hold; once none is left the queued tasks run in order, until one of them holds again.
  void release();

  bool held() const { return holds_ > 0; }
  std::size_t waiting() const { return queue_.size(); }

 private:
  void drain();

  int holds_ = 0;
  bool draining_ = false;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quorvel::host
