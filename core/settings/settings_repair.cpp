#include "core/settings/settings_repair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <variant>

#include "core/settings/board_themes.h"
#include "core/settings/piece_sets.h"
#include "core/settings/settings.h"

namespace quorvel::core {
namespace {

struct TextRule {
  std::string Settings::*member;
  std::vector<std::string_view> allowed;
};
struct BoolRule {
  bool Settings::*member;
};
struct FractionRule {
  double Settings::*member;
  double min;
  double max;
};
struct IntegerRule {
  int Settings::*member;
  int min;
  int max;
};
using Rule = std::variant<TextRule, BoolRule, FractionRule, IntegerRule>;

struct KeyRule {
  std::string name;
  Rule rule;
};

template <class Table>
std::vector<std::string_view> keysOf(const Table& table) {
  std::vector<std::string_view> keys;
  for (const auto& entry : table) keys.push_back(entry.key);
  return keys;
}

std::vector<KeyRule> makeRules() {
  return {
      {"theme", TextRule{&Settings::theme, {"dark", "light"}}},
      {"pieceSet", TextRule{&Settings::pieceSet, keysOf(pieceSets())}},
      {"boardTheme", TextRule{&Settings::boardTheme, keysOf(boardThemes())}},
      {"sound", BoolRule{&Settings::sound}},
      {"volume", FractionRule{&Settings::volume, 0.0, 1.0}},
      {"showArrow", BoolRule{&Settings::showArrow}},
      {"mode", TextRule{&Settings::mode, {"play", "two", "analysis"}}},
      {"playerColor", TextRule{&Settings::playerColor, {"white", "black", "random"}}},
      {"variant", TextRule{&Settings::variant, {"standard", "chess960"}}},
      {"chess960Random", BoolRule{&Settings::chess960Random}},
      {"chess960Id", IntegerRule{&Settings::chess960Id, 0, 959}},
      {"skill", IntegerRule{&Settings::skill, 0, 20}},
      {"limitStrength", BoolRule{&Settings::limitStrength}},
      {"elo", IntegerRule{&Settings::elo, 1320, 3190}},
      {"moveMode", TextRule{&Settings::moveMode, {"time", "depth"}}},
      {"moveTime", IntegerRule{&Settings::moveTime, 100, 30000}},
      {"moveDepth", IntegerRule{&Settings::moveDepth, 1, 30}},
      {"clockOn", BoolRule{&Settings::clockOn}},
      {"premove", BoolRule{&Settings::premove}},
      {"clockPreset", TextRule{&Settings::clockPreset, {"custom", "1+0", "3+2", "5+0", "10+5"}}},
      {"clockBase", IntegerRule{&Settings::clockBase, 1, 180}},
      {"clockInc", IntegerRule{&Settings::clockInc, 0, 60}},
      {"analysisOn", BoolRule{&Settings::analysisOn}},
      {"multiPv", IntegerRule{&Settings::multiPv, 1, 5}},
      {"maxDepth", IntegerRule{&Settings::maxDepth, 0, 60}},
      {"hash", IntegerRule{&Settings::hash, 1, 512}},
      {"threads", IntegerRule{&Settings::threads, 1, 32}},
      {"fullDepth", IntegerRule{&Settings::fullDepth, 6, 30}},
      {"liveReview", BoolRule{&Settings::liveReview}},
      {"reviewDepth", IntegerRule{&Settings::reviewDepth, 6, 24}},
  };
}

const std::vector<KeyRule>& rules() {
  static const std::vector<KeyRule> table = makeRules();
  return table;
}

std::optional<double> finiteNumber(const StoredJson& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// Applies one key's check to `value` and, when it passes, stores the repaired value in `settings`.
struct TakeOver {
  const StoredJson& value;
  Settings& settings;

  void operator()(const TextRule& rule) const {
    if (!value.is_string()) return;
    const auto& text = value.get_ref<const std::string&>();
    if (std::find(rule.allowed.begin(), rule.allowed.end(), text) != rule.allowed.end()) {
      settings.*rule.member = text;
    }
  }
  void operator()(const BoolRule& rule) const {
    if (value.is_boolean()) settings.*rule.member = value.get<bool>();
  }
  void operator()(const FractionRule& rule) const {
    if (const auto number = finiteNumber(value))
      settings.*rule.member = std::clamp(*number, rule.min, rule.max);
  }
  void operator()(const IntegerRule& rule) const {
    const auto number = finiteNumber(value);
    if (!number) return;
    // Limited before rounding so that huge values cannot overflow the conversion.
    const double limited = std::clamp(*number, double(rule.min), double(rule.max));
    settings.*rule.member = static_cast<int>(std::floor(limited + 0.5));
  }
};

bool sameValue(const Rule& rule, const Settings& a, const Settings& b) {
  return std::visit([&](const auto& r) { return a.*r.member == b.*r.member; }, rule);
}

}  // namespace

Settings repairSettings(const StoredJson& input) {
  Settings settings;
  if (!input.is_object()) return settings;
  for (const KeyRule& key : rules()) {
    const auto found = input.find(key.name);
    if (found != input.end()) std::visit(TakeOver{*found, settings}, key.rule);
  }
  return settings;
}

StoredJson settingsToJson(const Settings& settings) {
  StoredJson json = StoredJson::object();
  for (const KeyRule& key : rules()) {
    json[key.name] =
        std::visit([&](const auto& rule) { return StoredJson(settings.*rule.member); }, key.rule);
  }
  return json;
}

std::vector<std::string> changedSettingsKeys(const Settings& before, const Settings& after) {
  std::vector<std::string> changed;
  for (const KeyRule& key : rules()) {
    if (!sameValue(key.rule, before, after)) changed.push_back(key.name);
  }
  return changed;
}

const std::vector<std::string>& settingsKeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const KeyRule& key : rules()) all.push_back(key.name);
    return all;
  }();
  return names;
}

}  // namespace quorvel::core
