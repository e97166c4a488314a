#include "host/app/logic_gate.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace quorvel::host {

void LogicGate::run(std::function<void()> task) {
  if (holds_ > 0 || !queue_.empty()) {
    queue_.push_back(std::move(task));
    return;
  }
  runGuarded(task);
}

void LogicGate::release() {
  if (holds_ == 0) return;
  if (--holds_ > 0 || queue_.empty()) return;
  if (!defer_) {
    drain();
    return;
  }
  if (drainScheduled_) return;
  drainScheduled_ = true;
  defer_([weak = std::weak_ptr<LogicGate*>(self_)] {
    const std::shared_ptr<LogicGate*> gate = weak.lock();
    if (!gate) return;
    (*gate)->drainScheduled_ = false;
    (*gate)->drain();
  });
}

void LogicGate::drain() {
  // A task released from inside a drain must not start a second, nested drain.
  if (draining_) return;
  draining_ = true;
  while (holds_ == 0 && !queue_.empty()) {
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    runGuarded(task);
  }
  draining_ = false;
}

// One failing event must not stop the program's loop or the events behind it.
void LogicGate::runGuarded(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvel-gui: an event failed: %s\n", error.what());
  }
}

}  // namespace quorvel::host
