#include "core/settings/settings_store.h"

#include <utility>

#include "core/settings/settings_repair.h"
#include "core/storage/storage_keys.h"

namespace quorvel::core {

SettingsStore::SettingsStore(KeyValueStore& storage)
    : storage_(&storage),
      values_(repairSettings(readStored(storage, kSettingsKey).value_or(StoredJson::object()))) {}

bool SettingsStore::set(const StoredJson& partial) {
  StoredJson merged = settingsToJson(values_);
  if (partial.is_object()) {
    for (const auto& [key, value] : partial.items()) merged[key] = value;
  }
  Settings next = repairSettings(merged);
  const std::vector<std::string> changed = changedSettingsKeys(values_, next);
  if (changed.empty()) return true;

  values_ = std::move(next);
  const bool written = writeStored(*storage_, kSettingsKey, settingsToJson(values_));
  const std::uint64_t thisWrite = ++writeCount_;
  if (written) saveFailureAnnounced_ = false;
  events_.emit(kChangeEvent, changed);
  // A listener may have set other keys meanwhile; that later write stored the whole record and has
  // already reported its own outcome, which is the one that counts.
  const bool superseded = writeCount_ != thisWrite;
  if (!written && !superseded && !saveFailureAnnounced_) {
    saveFailureAnnounced_ = true;
    events_.emit(kSaveFailedEvent);
  }
  return written;
}

}  // namespace quorvel::core
