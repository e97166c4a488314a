#pragma once
// Turning any JSON value into a valid settings record, and back. Repair starts from the defaults and
// takes over a key only when its value passes that key's check; a failing value gives the key its
// DEFAULT, not the value it had before. Numbers are limited to their key's range, integers rounded
// (halves upward); unknown keys are dropped; anything that is not an object gives the defaults.

#include <string>
#include <vector>

#include "core/storage/stored_value.h"

namespace quorvel::core {

struct Settings;

Settings repairSettings(const StoredJson& input);

// Every key, in the record's order.
StoredJson settingsToJson(const Settings& settings);

// The keys whose values differ, in the record's order.
std::vector<std::string> changedSettingsKeys(const Settings& before, const Settings& after);

// Every key name, in the record's order.
const std::vector<std::string>& settingsKeyNames();

}  // namespace quorvel::core
