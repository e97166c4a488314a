/*
 * Implements the core's scheduler on GLib timeout sources, with every task run through the logic
 * gate. Each timer is a shared Timer kept in `timers_` by id. It is also shared with its source
 * through a heap handle, which the source's destroy notify frees. `alive` lets a fired or queued
 * task find that it was cancelled meanwhile. Posted tasks are zero-delay one-shot timers.
 */
#include "host/app/glib_scheduler.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace quorvel::host {

struct GlibScheduler::Timer {
  GlibScheduler* owner = nullptr;
  core::TimerId id = 0;
  bool repeat = false;
  bool alive = true;
  // A repeating timer that fires while the gate is held waits once, not once per period.
  bool waiting = false;
  unsigned sourceId = 0;
  std::function<void()> task;
};

namespace {

// What a GLib source holds: a share of the timer, released when the source is destroyed.
using TimerHandle = std::shared_ptr<GlibScheduler::Timer>;

// The destroy notify of each source: deleting the heap handle drops the source's share of the
// timer.
void dropHandle(void* data) {
  std::unique_ptr<TimerHandle>(static_cast<TimerHandle*>(data));
}

}  // namespace

GlibScheduler::~GlibScheduler() {
  for (auto& [id, timer] : timers_) {
    timer->alive = false;
    if (timer->sourceId != 0) g_source_remove(timer->sourceId);
  }
}

void GlibScheduler::post(std::function<void()> task) {
  add(0, false, std::move(task));
}

std::int64_t GlibScheduler::nowMs() {
  return g_get_real_time() / 1000;
}

std::int64_t GlibScheduler::monotonicMs() {
  return g_get_monotonic_time() / 1000;
}

core::TimerId GlibScheduler::setTimeout(std::int64_t delayMs, std::function<void()> task) {
  return add(std::max<std::int64_t>(delayMs, 0), false, std::move(task));
}

core::TimerId GlibScheduler::setInterval(std::int64_t intervalMs, std::function<void()> task) {
  // Clamped to at least 1 ms so a repeating source cannot refire on every pass of the main loop.
  return add(std::max<std::int64_t>(intervalMs, 1), true, std::move(task));
}

void GlibScheduler::cancel(core::TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second->alive = false;
  if (found->second->sourceId != 0) g_source_remove(found->second->sourceId);
  timers_.erase(found);
}

core::TimerId GlibScheduler::add(std::int64_t delayMs, bool repeat, std::function<void()> task) {
  auto timer = std::make_shared<Timer>();
  timer->owner = this;
  timer->id = nextId_++;
  timer->repeat = repeat;
  timer->task = std::move(task);
  auto handle = std::make_unique<TimerHandle>(timer);
  // Delays beyond what a guint holds are cut to G_MAXUINT ms instead of wrapping.
  const auto interval = static_cast<guint>(std::min<std::int64_t>(delayMs, G_MAXUINT));
  timer->sourceId =
      g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &GlibScheduler::fire, handle.release(), &dropHandle);
  timers_.emplace(timer->id, timer);
  return timer->id;
}

int GlibScheduler::fire(void* data) {
  // A copy of the share, so the Timer stays alive for this call and for the queued task even if
  // the handle goes.
  const TimerHandle timer = *static_cast<TimerHandle*>(data);
  if (!timer->alive) return G_SOURCE_REMOVE;
  // A one-shot source ends with this call; the timer stays cancellable until its task runs.
  if (!timer->repeat) timer->sourceId = 0;
  // A repeating timer whose earlier run still waits at the gate skips this tick: with a 100 ms
  // period and a gate held for 1 s, only one run is queued.
  if (timer->waiting) return G_SOURCE_CONTINUE;
  timer->waiting = true;
  timer->owner->gate_->run([timer] {
    timer->waiting = false;
    if (!timer->alive) return;
    if (!timer->repeat) {
      timer->alive = false;
      // A one-shot timer leaves `timers_` before its task runs, so cancelling it from inside the
      // task finds nothing.
      timer->owner->timers_.erase(timer->id);
    }
    // Copied: the task may cancel its own timer.
    std::function<void()> task = timer->task;
    task();
  });
  return timer->repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

LogicGate::Defer glibDefer() {
  return [](std::function<void()> task) {
    using Task = std::function<void()>;
    auto held = std::make_unique<Task>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
          (*static_cast<Task*>(data))();
          return G_SOURCE_REMOVE;
        },
        held.release(), +[](gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); });
  };
}

}  // namespace quorvel::host
