/*
 * Writes the current game record under `kCurrentGameKey`, with at most one pending timer at a
 * time. `schedule` keeps whichever save falls due sooner. `saveNow` cancels any pending timer
 * before writing, and the timer itself calls it. `warned_` reports a run of failed writes once and
 * is cleared by the next success. `stopped_` silences every later call.
 */
#include "core/controller/autosave.h"

#include <utility>

#include "core/storage/storage_keys.h"

namespace quorvel::core {

Autosave::Autosave(Scheduler& scheduler, KeyValueStore& storage, RecordSource record, FailureWarning warn)
    : scheduler_(&scheduler), storage_(&storage), record_(std::move(record)), warn_(std::move(warn)) {}

Autosave::~Autosave() {
  cancelPending();
}

void Autosave::schedule(std::int64_t delayMs) {
  if (stopped_) return;
  const std::int64_t due = scheduler_->nowMs() + delayMs;
  // For example, with a save pending at 1300 ms, a request at 1000 ms with a 1500 ms delay falls
  // due at 2500 ms. It returns here, and the earlier save stands.
  if (timer_ && dueMs_ <= due) return;
  cancelPending();
  dueMs_ = due;
  timer_ = scheduler_->setTimeout(delayMs, [this] {
    // The id is dropped before saving so `cancelPending` does not cancel the timer that is firing.
    timer_.reset();
    saveNow();
  });
}

void Autosave::saveNow() {
  cancelPending();
  if (stopped_) return;
  // A success clears the warning, so the next failure warns again.
  if (writeStored(*storage_, kCurrentGameKey, record_())) {
    warned_ = false;
  } else if (!warned_) {
    warned_ = true;
    warn_();
  }
}

void Autosave::stopForGood() {
  stopped_ = true;
  cancelPending();
}

void Autosave::cancelPending() {
  if (timer_) scheduler_->cancel(*timer_);
  timer_.reset();
}

}  // namespace quorvel::core
