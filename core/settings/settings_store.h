#pragma once
// Owns the settings record: loads and repairs it at start, writes it whole after every change and tells
// listeners which keys changed. A failed write keeps the new values for this run and is announced once
// until a write succeeds again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/key_value_store.h"
#include "core/settings/settings.h"
#include "core/storage/stored_value.h"
#include "game/event_channel.h"

namespace quorvel::core {

class SettingsStore {
 public:
  // `change` carries the changed keys in the record's order; `saveFailed` an empty list.
  using Events = game::EventChannel<std::vector<std::string>>;
  static constexpr std::string_view kChangeEvent = "change";
  static constexpr std::string_view kSaveFailedEvent = "saveFailed";

  // A missing or unreadable stored record counts as an empty one. The store must outlive this object.
  explicit SettingsStore(KeyValueStore& storage);

  const Settings& get() const { return values_; }
  Events& events() { return events_; }

  // Merges the keys of `partial` (a JSON object; anything else changes nothing) over the current record
  // and repairs the result, so a value of the wrong kind resets its key to the default and a number out
  // of range becomes the nearest bound. True without writing or announcing anything when no value
  // changed; otherwise whether the whole record was written.
  bool set(const StoredJson& partial);

 private:
  KeyValueStore* storage_;
  Settings values_;
  bool saveFailureAnnounced_ = false;
  std::uint64_t writeCount_ = 0;
  Events events_;
};

}  // namespace quorvel::core
