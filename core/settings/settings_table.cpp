/*
 * Builds the settings table once and implements the entry methods every consumer goes through.
 * Each entry pairs a key with a SettingMember: either a pointer to a plain field, or, for enum
 * settings, a get/set pair that maps the enum's value to an index into the entry's choices. This
 * only works when the choice lists follow the enums' declaration order. read turns a field into
 * stored JSON; take repairs a JSON value into the record, while accepts demands an exact value;
 * settingText and modeFromText translate enums through the same choice lists.
 */
#include "core/settings/settings_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "analysis/mainline_review.h"
#include "core/settings/board_themes.h"
#include "core/settings/piece_sets.h"
#include "engine/time_control.h"

namespace quorvel::core {
namespace {

// Converts between an enum member and a choice index by static_cast. This matches only when the
// choices are listed in the enum's order: for example, Mode::Analysis is 2 and "analysis" is the
// third mode choice.
template <auto Member>
EnumAccess enumAccess() {
  using Enum = std::remove_cvref_t<decltype(std::declval<Settings&>().*Member)>;
  return {[](const Settings& settings) { return static_cast<std::size_t>(settings.*Member); },
          [](Settings& settings, std::size_t index) { settings.*Member = static_cast<Enum>(index); }};
}

template <class Table>
std::vector<SettingChoice> choicesOf(const Table& table) {
  std::vector<SettingChoice> choices;
  // Copies key and label from a piece-set or board-theme table, so the stored text of each choice
  // is that item's key; there is no tooltip.
  for (const auto& entry : table) choices.push_back({entry.key, entry.label, {}});
  return choices;
}

// The presets in the engine layer's order, then the custom cadence (the enum's order).
std::vector<SettingChoice> clockPresetChoices() {
  // Built once. tooltips[i] belongs to preset i because both loops walk engine::kClockPresets in
  // the same order; a preset of 3 and 2 would read "3 min + 2 s per mossa".
  static const std::vector<std::string> tooltips = [] {
    std::vector<std::string> texts;
    for (const engine::ClockPreset& preset : engine::kClockPresets) {
      texts.push_back(std::to_string(preset.baseMinutes) + " min + " + std::to_string(preset.incSeconds) +
                      " s per mossa");
    }
    return texts;
  }();
  std::vector<SettingChoice> choices;
  for (std::size_t i = 0; i < engine::kClockPresets.size(); ++i) {
    choices.push_back({engine::kClockPresets[i].name, engine::kClockPresets[i].name, tooltips[i]});
  }
  // Appended after all presets to match the enum, which lists four presets before Custom. The
  // indexes line up only while engine::kClockPresets holds those four in the enum's order.
  choices.push_back({"custom", "Personalizzato", {}});
  return choices;
}

// The designated initialisers in these helpers leave formRange null and every field they do not
// name at its default. A choice or a flag thus keeps range {0, 0, 1}, which only numeric kinds
// read.
SettingEntry choice(std::string_view key, SettingMember member, std::vector<SettingChoice> choices,
                    FormRule shown = nullptr) {
  return SettingEntry{.key = key,
                      .kind = SettingKind::Choice,
                      .member = member,
                      .choices = std::move(choices),
                      .shown = shown};
}

SettingEntry flag(std::string_view key, bool Settings::*member, FormRule shown = nullptr,
                  FormRule enabled = nullptr) {
  return SettingEntry{
      .key = key, .kind = SettingKind::Bool, .member = member, .shown = shown, .enabled = enabled};
}

SettingEntry integer(std::string_view key, int Settings::*member, SettingRange range,
                     FormRule shown = nullptr, FormRule enabled = nullptr) {
  return SettingEntry{.key = key,
                      .kind = SettingKind::Integer,
                      .member = member,
                      .range = range,
                      .shown = shown,
                      .enabled = enabled};
}

// The form's rules.
bool againstEngine(const FormContext& c) {
  return c.settings.mode == Mode::Play;
}
bool chess960(const FormContext& c) {
  return c.settings.variant == Variant::Chess960;
}
bool chess960Fixed(const FormContext& c) {
  return !c.settings.chess960Random;
}
bool skillCounts(const FormContext& c) {
  return !c.settings.limitStrength;
}
bool eloCounts(const FormContext& c) {
  return c.settings.limitStrength;
}
// With the clock on, the clock decides the engine's time.
bool moveTimeShown(const FormContext& c) {
  return againstEngine(c) && c.settings.moveMode == MoveMode::Time && !c.settings.clockOn;
}
bool moveDepthShown(const FormContext& c) {
  return againstEngine(c) && c.settings.moveMode == MoveMode::Depth;
}
// Free analysis has no clock.
bool clockShown(const FormContext& c) {
  return c.settings.mode != Mode::Analysis;
}
bool cadenceShown(const FormContext& c) {
  return clockShown(c) && c.settings.clockOn;
}
bool customClockShown(const FormContext& c) {
  // Chains through cadenceShown and clockShown, so the custom base and increment appear only
  // outside analysis mode, with the clock on and Custom chosen.
  return cadenceShown(c) && c.settings.clockPreset == ClockPreset::Custom;
}
bool threadsCount(const FormContext& c) {
  return c.engine.threadsSupported;
}
bool reviewDepthCounts(const FormContext& c) {
  return c.settings.liveReview;
}
bool volumeCounts(const FormContext& c) {
  return c.settings.sound;
}

SettingRange eloRange(const engine::EngineLimits& limits) {
  // When the engine reports no Elo bounds, the form falls back to 1320..3190 with step 10, the
  // same as the repair range the table gives elo.
  return {double(limits.eloMin.value_or(1320)), double(limits.eloMax.value_or(3190)), 10};
}
SettingRange hashRange(const engine::EngineLimits& limits) {
  // The form takes these bounds from the running engine, while repair uses fixed ceilings, so a
  // stored value can lie outside what the form offers.
  return {double(limits.hashMin), double(limits.hashMax), 16};
}
SettingRange threadsRange(const engine::EngineLimits& limits) {
  return {1, double(limits.threadsMax), 1};
}

std::vector<SettingEntry> makeTable() {
  // Built by hand because no helper makes a Fraction. It is the only double setting: it is clamped
  // to 0..1 and not rounded, so 0.755 stays 0.755.
  SettingEntry volume{.key = "volume",
                      .kind = SettingKind::Fraction,
                      .member = &Settings::volume,
                      .range = {0, 1, 0.01},
                      .enabled = volumeCounts};
  // elo, hash and threads are built first so their formRange can be set before they are moved into
  // the list.
  SettingEntry elo = integer("elo", &Settings::elo, {1320, 3190, 10}, againstEngine, eloCounts);
  elo.formRange = eloRange;
  SettingEntry hash = integer("hash", &Settings::hash, {1, engine::kHashCeilingMb, 16});
  hash.formRange = hashRange;
  SettingEntry threads =
      integer("threads", &Settings::threads, {1, engine::kThreadsCeiling, 1}, nullptr, threadsCount);
  threads.formRange = threadsRange;
  // This list's order is the record's order that settingsToJson, changedSettingsKeys and
  // settingsKeyNames expose. Keys must stay distinct because findSetting returns the first match.
  return {
      choice("theme", enumAccess<&Settings::theme>(), {{"dark", "Scuro", {}}, {"light", "Chiaro", {}}}),
      choice("pieceSet", &Settings::pieceSet, choicesOf(pieceSets())),
      choice("boardTheme", &Settings::boardTheme, choicesOf(boardThemes())),
      flag("sound", &Settings::sound),
      std::move(volume),
      flag("showArrow", &Settings::showArrow),
      choice("mode", enumAccess<&Settings::mode>(),
             {{"play", "Contro Quorvel", {}},
              {"two", "Due giocatori", "Due persone sulla stessa scacchiera, senza engine"},
              {"analysis", "Analisi libera", "Muovi i pezzi di entrambi i lati mentre l'engine analizza"}}),
      choice("playerColor", enumAccess<&Settings::playerColor>(),
             {{"white", "Bianco", {}}, {"black", "Nero", {}}, {"random", "Casuale", {}}}, againstEngine),
      choice(
          "variant", enumAccess<&Settings::variant>(),
          {{"standard", "Classica", {}},
           {"chess960", "Chess960", "Fischer Random: prima traversa mescolata, 960 posizioni di partenza"}}),
      flag("chess960Random", &Settings::chess960Random, chess960),
      integer("chess960Id", &Settings::chess960Id, {0, 959, 1}, chess960, chess960Fixed),
      integer("skill", &Settings::skill, {0, 20, 1}, againstEngine, skillCounts),
      flag("limitStrength", &Settings::limitStrength, againstEngine),
      std::move(elo),
      choice("moveMode", enumAccess<&Settings::moveMode>(),
             {{"time", "Tempo per mossa", {}}, {"depth", "Profondità fissa", {}}}, againstEngine),
      integer("moveTime", &Settings::moveTime, {100, 30000, 100}, moveTimeShown),
      integer("moveDepth", &Settings::moveDepth, {1, 30, 1}, moveDepthShown),
      flag("clockOn", &Settings::clockOn, clockShown),
      flag("premove", &Settings::premove, againstEngine),
      choice("clockPreset", enumAccess<&Settings::clockPreset>(), clockPresetChoices(), cadenceShown),
      integer("clockBase", &Settings::clockBase, {1, 180, 1}, customClockShown),
      integer("clockInc", &Settings::clockInc, {0, 60, 1}, customClockShown),
      flag("analysisOn", &Settings::analysisOn),
      integer("multiPv", &Settings::multiPv, {1, 5, 1}),
      integer("maxDepth", &Settings::maxDepth, {0, 60, 1}),
      std::move(hash),
      std::move(threads),
      integer("fullDepth", &Settings::fullDepth,
              {analysis::MainlineReview::kMinDepth, analysis::MainlineReview::kMaxDepth, 1}),
      flag("liveReview", &Settings::liveReview),
      integer("reviewDepth", &Settings::reviewDepth, {6, 24, 1}, nullptr, reviewDepthCounts),
  };
}

std::optional<double> finiteNumber(const StoredJson& value) {
  // Refuses anything that is not a JSON number, so a numeric string such as "5" fails; NaN and
  // infinities fail too.
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// Limited before rounding so that huge values cannot overflow the conversion; halves round upward.
int roundedInto(double number, const SettingRange& range) {
  // With range 0..20: 2.5 gives 3, -3.7 is clamped to 0, and 1e300 becomes 20 before the cast.
  return static_cast<int>(std::floor(std::clamp(number, range.min, range.max) + 0.5));
}

template <class Enum>
std::string_view textOf(std::string_view key, Enum value) {
  // Finds the entry by its literal key and indexes its choices by the enum's value; at throws
  // std::out_of_range for an index past the list.
  return findSetting(key)->choices.at(static_cast<std::size_t>(value)).value;
}

}  // namespace

std::span<const SettingEntry> settingsTable() {
  // A function-local static, built on the first call and initialised once even when first calls
  // overlap; the returned span stays valid for the rest of the program.
  static const std::vector<SettingEntry> table = makeTable();
  return table;
}

const SettingEntry* findSetting(std::string_view key) {
  const auto table = settingsTable();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const SettingEntry& e) { return e.key == key; });
  // A linear scan over the thirty entries; the pointer points into the static table, so it stays
  // valid.
  return found == table.end() ? nullptr : &*found;
}

std::optional<std::size_t> SettingEntry::choiceIndex(std::string_view text) const {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The comparison is exact and case-sensitive: "Dark" does not match "dark".
    if (choices[i].value == text) return i;
  }
  return std::nullopt;
}

StoredJson SettingEntry::read(const Settings& settings) const {
  return std::visit(
      [&](const auto& access) -> StoredJson {
        // An enum setting is written as its choice text; every other member is written as its raw
        // JSON bool, number or string, so pieceSet stores its key as held.
        if constexpr (std::is_same_v<std::decay_t<decltype(access)>, EnumAccess>) {
          return std::string(choices.at(access.get(settings)).value);
        } else {
          return StoredJson(settings.*access);
        }
      },
      member);
}

bool SettingEntry::take(const StoredJson& value, Settings& settings) const {
  switch (kind) {
    case SettingKind::Choice: {
      if (!value.is_string()) return false;
      const auto index = choiceIndex(value.get_ref<const std::string&>());
      if (!index) return false;
      // The std::get calls below assume each entry's kind matches the alternative its member
      // holds; a mismatch would throw std::bad_variant_access.
      if (const auto* access = std::get_if<EnumAccess>(&member)) {
        access->set(settings, *index);
      } else {
        settings.*std::get<std::string Settings::*>(member) = std::string(choices[*index].value);
      }
      return true;
    }
    case SettingKind::Bool:
      if (!value.is_boolean()) return false;
      settings.*std::get<bool Settings::*>(member) = value.get<bool>();
      return true;
    case SettingKind::Fraction: {
      const auto number = finiteNumber(value);
      if (!number) return false;
      // Fraction values are clamped but not snapped to the step: 1.7 becomes 1.
      settings.*std::get<double Settings::*>(member) = std::clamp(*number, range.min, range.max);
      return true;
    }
    case SettingKind::Integer: {
      const auto number = finiteNumber(value);
      if (!number) return false;
      settings.*std::get<int Settings::*>(member) = roundedInto(*number, range);
      return true;
    }
  }
  return false;
}

bool SettingEntry::accepts(const StoredJson& value) const {
  switch (kind) {
    case SettingKind::Choice:
      return value.is_string() && choiceIndex(value.get_ref<const std::string&>()).has_value();
    case SettingKind::Bool:
      return value.is_boolean();
    case SettingKind::Fraction: {
      const auto number = finiteNumber(value);
      return number && *number >= range.min && *number <= range.max;
    }
    case SettingKind::Integer: {
      const auto number = finiteNumber(value);
      // Unlike take, this refuses anything that needs repair. For an integer, 12.0 passes, while
      // 12.5 or a value past a bound fails. The step is not checked, so a Fraction of 0.555
      // passes.
      return number && *number >= range.min && *number <= range.max && std::floor(*number) == *number;
    }
  }
  return false;
}

std::string choiceList(const SettingEntry& entry) {
  std::string text;
  for (std::size_t i = 0; i < entry.choices.size(); ++i) {
    // A separator goes before each element after the first: ", " between elements and " or "
    // before the last. One choice gives just its text, no choices give an empty string, and three
    // give "a, b or c".
    if (i > 0) text += i + 1 == entry.choices.size() ? " or " : ", ";
    text += entry.choices[i].value;
  }
  return text;
}

std::string_view settingText(Theme value) {
  return textOf("theme", value);
}
std::string_view settingText(Mode value) {
  return textOf("mode", value);
}
std::string_view settingText(PlayerColor value) {
  return textOf("playerColor", value);
}
std::string_view settingText(Variant value) {
  return textOf("variant", value);
}
std::string_view settingText(MoveMode value) {
  return textOf("moveMode", value);
}
std::string_view settingText(ClockPreset value) {
  return textOf("clockPreset", value);
}

std::optional<Mode> modeFromText(std::string_view text) {
  const auto index = findSetting("mode")->choiceIndex(text);
  if (!index) return std::nullopt;
  // Casts the index back to Mode, relying on the same match between enum order and choice order as
  // settingText.
  return static_cast<Mode>(*index);
}

}  // namespace quorvel::core
