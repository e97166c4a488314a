#include "host/app/thread_background_work.h"

#include <glib.h>

#include <exception>
#include <utility>

#include "host/app/memory_release.h"

namespace quorvel::host {

// What travels from the worker back to the main loop.
struct ThreadBackgroundWork::Finished {
  LogicGate* gate;
  std::weak_ptr<bool> alive;
  std::function<void()> done;
};

namespace {

int runFinished(void* data) {
  std::unique_ptr<ThreadBackgroundWork::Finished> finished(
      static_cast<ThreadBackgroundWork::Finished*>(data));
  if (finished->alive.lock()) finished->gate->run(std::move(finished->done));
  // The work's temporaries are gone by now, and whatever it built has been taken over.
  releaseFreedMemory();
  return G_SOURCE_REMOVE;
}

}  // namespace

ThreadBackgroundWork::ThreadBackgroundWork(LogicGate& gate) : gate_(&gate) {}

ThreadBackgroundWork::~ThreadBackgroundWork() {
  alive_.reset();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ThreadBackgroundWork::run(std::function<void()> work, std::function<void()> done) {
  auto finished = std::make_unique<Finished>(Finished{gate_, alive_, std::move(done)});
  threads_.emplace_back([work = std::move(work), finished = std::move(finished)]() mutable {
    try {
      work();
    } catch (const std::exception&) {
      // The work reports its own failures through what it leaves for `done`.
    }
    // What the work holds (its input, say) goes now, before `done` runs and the freed memory is given
    // back, rather than whenever this thread happens to end.
    work = nullptr;
    // g_idle_add is safe from any thread; the main loop owns `finished` from here on.
    g_idle_add_full(G_PRIORITY_DEFAULT, runFinished, finished.release(), nullptr);
  });
}

}  // namespace quorvel::host
