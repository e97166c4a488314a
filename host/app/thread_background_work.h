#pragma once
// Background work on threads of their own; each finished piece of work hands its `done` to the GLib
// main loop, which runs it through the logic gate like any other event. The destructor waits for the
// threads still running; a `done` that arrives after it is dropped.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ports/background_work.h"
#include "host/app/logic_gate.h"

namespace quorvel::host {

class ThreadBackgroundWork final : public core::BackgroundWork {
 public:
  // The gate must outlive this object. Runs `done` on the thread of the default main context.
  explicit ThreadBackgroundWork(LogicGate& gate);
  ThreadBackgroundWork(const ThreadBackgroundWork&) = delete;
  ThreadBackgroundWork& operator=(const ThreadBackgroundWork&) = delete;
  ~ThreadBackgroundWork() override;

  void run(std::function<void()> work, std::function<void()> done) override;

  struct Finished;

 private:
  LogicGate* gate_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::thread> threads_;
};

}  // namespace quorvel::host
