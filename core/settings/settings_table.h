#pragma once
// The one table of the settings: per key, in the record's order, its kind, its choices with the labels the
// page shows, its range and step, and when its control is shown and enabled. Repair on load, the checks of
// the command that sets a setting and the form the page draws all read it; a choice's stored text appears
// nowhere else.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings/settings.h"
#include "core/storage/stored_value.h"
#include "engine/engine_limits.h"

namespace quorvel::core {

enum class SettingKind { Choice, Bool, Fraction, Integer };

struct SettingChoice {
  std::string_view value;  // the stored text
  std::string_view label;
  std::string_view tooltip;  // empty: none
};

struct SettingRange {
  double min = 0;
  double max = 0;
  double step = 1;
};

// What the form's rules look at: the settings and the running engine's limits.
struct FormContext {
  const Settings& settings;
  const engine::EngineLimits& engine;
};

using FormRule = bool (*)(const FormContext&);

// A choice held as an enum: its index in the entry's choices.
struct EnumAccess {
  std::size_t (*get)(const Settings&);
  void (*set)(Settings&, std::size_t);
};
// A piece set or board theme is held as its key, a choice of its own table.
using SettingMember =
    std::variant<EnumAccess, std::string Settings::*, bool Settings::*, double Settings::*, int Settings::*>;

struct SettingEntry {
  std::string_view key;
  SettingKind kind;
  SettingMember member;
  std::vector<SettingChoice> choices;  // Choice only, in the order the page shows them
  SettingRange range;                  // Fraction and Integer only; what repair allows
  FormRule shown = nullptr;            // null: always
  FormRule enabled = nullptr;          // null: always
  // The range the form offers when it depends on the engine (within `range` or not); null: `range`.
  SettingRange (*formRange)(const engine::EngineLimits&) = nullptr;

  // The value of this key in `settings` as stored.
  StoredJson read(const Settings& settings) const;
  // Takes over `value` into `settings` as repair does (see settings_repair.h); false when it does not
  // pass and the key keeps what it had.
  bool take(const StoredJson& value, Settings& settings) const;
  // Whether `value` is one this key holds exactly, needing no repair.
  bool accepts(const StoredJson& value) const;
  // The index of a choice by its stored text.
  std::optional<std::size_t> choiceIndex(std::string_view text) const;

  bool isShown(const FormContext& context) const { return shown == nullptr || shown(context); }
  bool isEnabled(const FormContext& context) const { return enabled == nullptr || enabled(context); }
  SettingRange rangeFor(const engine::EngineLimits& limits) const {
    return formRange != nullptr ? formRange(limits) : range;
  }
};

// Every key, in the record's order.
std::span<const SettingEntry> settingsTable();
// None for a key the record has not.
const SettingEntry* findSetting(std::string_view key);

// The stored texts of an entry's choices as a refusal names them: "play, two or analysis".
std::string choiceList(const SettingEntry& entry);

// The stored text of a choice.
std::string_view settingText(Theme value);
std::string_view settingText(Mode value);
std::string_view settingText(PlayerColor value);
std::string_view settingText(Variant value);
std::string_view settingText(MoveMode value);
std::string_view settingText(ClockPreset value);

// The mode named by its stored text; none for any other text.
std::optional<Mode> modeFromText(std::string_view text);

}  // namespace quorvel::core
