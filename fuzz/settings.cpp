// The stored settings record (JSON written by an earlier run, or damaged): read by the settings store at
// start, then the same value offered as a change. Repair must give a record that repairs to itself.

#include "core/settings/settings.h"
#include "core/settings/settings_repair.h"
#include "core/settings/settings_store.h"
#include "core/storage/storage_keys.h"
#include "fuzz_support.h"
#include "stored_values.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto store = fuzz::storeHolding(core::kSettingsKey, fuzz::asText(data, size));
  core::SettingsStore settings(store);
  const core::StoredJson first = core::settingsToJson(settings.get());
  fuzz::require(core::settingsToJson(core::repairSettings(first)) == first,
                "a repaired record repairs to itself");

  const std::optional<core::StoredJson> value = core::readStored(store, core::kSettingsKey);
  if (!value) return 0;
  (void)settings.set(*value);
  const core::StoredJson after = core::settingsToJson(settings.get());
  fuzz::require(core::settingsToJson(core::repairSettings(after)) == after,
                "a changed record repairs to itself");
  fuzz::require(core::changedSettingsKeys(settings.get(), settings.get()).empty(), "a record equals itself");
  return 0;
}
