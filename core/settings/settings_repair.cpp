/*
 * Every function here walks the settings table, so repairing, writing, diffing and naming all
 * agree on the keys and their order. Repair lets each entry pull its own key out of the JSON; the
 * other three read each entry's value from the record.
 */
#include "core/settings/settings_repair.h"

#include "core/settings/settings.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {

Settings repairSettings(const StoredJson& input) {
  Settings settings;
  if (!input.is_object()) return settings;
  for (const SettingEntry& entry : settingsTable()) {
    const auto found = input.find(entry.key);
    // A key that is absent, or whose value take refuses, keeps the default it got from the freshly
    // built record.
    if (found != input.end()) entry.take(*found, settings);
  }
  return settings;
}

StoredJson settingsToJson(const Settings& settings) {
  StoredJson json = StoredJson::object();
  for (const SettingEntry& entry : settingsTable()) json[std::string(entry.key)] = entry.read(settings);
  return json;
}

std::vector<std::string> changedSettingsKeys(const Settings& before, const Settings& after) {
  std::vector<std::string> changed;
  for (const SettingEntry& entry : settingsTable()) {
    if (entry.read(before) != entry.read(after)) changed.emplace_back(entry.key);
  }
  return changed;
}

const std::vector<std::string>& settingsKeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const SettingEntry& entry : settingsTable()) all.emplace_back(entry.key);
    return all;
  }();
  return names;
}

}  // namespace quorvel::core
