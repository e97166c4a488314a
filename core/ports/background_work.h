#pragma once
// Port: work that would stall the logic thread (building the opening index) runs on a thread of its own.
// The work shares nothing with the logic thread; `done` then runs on the logic thread, queued like any
// other event. Tests use a fake that runs both when told.

#include <functional>

namespace quorvel::core {

class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
  virtual void run(std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace quorvel::core
