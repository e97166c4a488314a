#pragma once
// Saving the game in progress: coalesced saves that fall due a little after a change, immediate saves
// when the window is hidden or closed, one warning per run of failures, and a stop for good while all
// data is being erased.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/ports/key_value_store.h"
#include "core/ports/scheduler.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

class Autosave {
 public:
  static constexpr std::int64_t kDefaultDelayMs = 300;
  // After a batch of analysis results, which arrive often during long analyses.
  static constexpr std::int64_t kAnalysisDelayMs = 1500;

  using RecordSource = std::function<StoredJson()>;
  using FailureWarning = std::function<void()>;

  // `record` makes what is written; `warn` is called on the first failure after a success (or ever).
  // The scheduler and storage must outlive this object.
  Autosave(Scheduler& scheduler, KeyValueStore& storage, RecordSource record, FailureWarning warn);
  ~Autosave();
  Autosave(const Autosave&) = delete;
  Autosave& operator=(const Autosave&) = delete;

  // A save due `delayMs` from now. A pending save due no later stays; a later request never postpones one.
  void schedule(std::int64_t delayMs = kDefaultDelayMs);
  // Cancels the pending save and writes now.
  void saveNow();
  // No save happens any more, pending or asked for, in this run.
  void stopForGood();

  bool stopped() const { return stopped_; }
  bool warned() const { return warned_; }
  // Milliseconds since the epoch at which the pending save falls due.
  std::optional<std::int64_t> due() const { return timer_ ? std::optional(dueMs_) : std::nullopt; }

 private:
  void cancelPending();

  Scheduler* scheduler_;
  KeyValueStore* storage_;
  RecordSource record_;
  FailureWarning warn_;
  std::optional<TimerId> timer_;
  std::int64_t dueMs_ = 0;
  bool warned_ = false;
  bool stopped_ = false;
};

}  // namespace quorvel::core
