#include "host/app/logic_gate.h"

#include <utility>

namespace quorvel::host {

void LogicGate::run(std::function<void()> task) {
  if (holds_ > 0 || !queue_.empty()) {
    queue_.push_back(std::move(task));
    return;
  }
  task();
}

void LogicGate::release() {
  if (holds_ == 0) return;
  if (--holds_ == 0) drain();
}

void LogicGate::drain() {
  // A task released from inside a drain must not start a second, nested drain.
  if (draining_) return;
  draining_ = true;
  while (holds_ == 0 && !queue_.empty()) {
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    task();
  }
  draining_ = false;
}

}  // namespace quorvel::host
