// Repair of stored or requested settings: every value that is missing, of the wrong kind or out of
// range gives a valid record.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/settings.h"
#include "core/settings/settings_repair.h"

namespace quorvel::core {
namespace {

TEST(SettingsRepair, AnythingButAnObjectGivesTheDefaults) {
  // "{}" is an object with no keys, so it also yields the defaults. The last text is an array
  // holding an object, which is not read as the record.
  for (const char* text : {"{}", "[]", "null", "\"dark\"", "42", "true", "[{\"skill\":3}]"}) {
    EXPECT_EQ(repairSettings(StoredJson::parse(text)), Settings{}) << text;
  }
}

// One key per case, with both values given as JSON text so that any kind of value can be stored.
struct RepairCase {
  const char* key;
  const char* stored;    // JSON text of the stored value
  const char* expected;  // JSON text of the value after repair
};

class SettingsRepairCase : public ::testing::TestWithParam<RepairCase> {};

TEST_P(SettingsRepairCase, TakesOverOrFallsBackToTheDefault) {
  const RepairCase& c = GetParam();
  StoredJson input = StoredJson::object();
  // Only this key is set, so every other key takes its default and only this key is compared after
  // the round trip through `settingsToJson`.
  input[c.key] = StoredJson::parse(c.stored);
  const StoredJson repaired = settingsToJson(repairSettings(input));
  EXPECT_EQ(repaired.at(c.key), StoredJson::parse(c.expected)) << c.key << " = " << c.stored;
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsRepairCase,
    ::testing::Values(
        // integers: rounded halves upward, then limited; a text is not a number
        RepairCase{"skill", "25.4", "20"}, RepairCase{"skill", "7", "7"}, RepairCase{"skill", "2.5", "3"},
        RepairCase{"skill", "-0.5", "0"}, RepairCase{"maxDepth", "10.49", "10"},
        RepairCase{"maxDepth", "0", "0"}, RepairCase{"elo", "\"2000\"", "1800"},
        RepairCase{"elo", "1e300", "3190"}, RepairCase{"elo", "-1e300", "1320"},
        RepairCase{"hash", "18446744073709551615", "512"}, RepairCase{"threads", "0", "1"},
        RepairCase{"chess960Id", "960", "959"}, RepairCase{"multiPv", "null", "3"},
        RepairCase{"moveTime", "true", "1000"},
        // volume: limited, never rounded
        RepairCase{"volume", "1.5", "1"}, RepairCase{"volume", "-0.2", "0"},
        RepairCase{"volume", "0.25", "0.25"}, RepairCase{"volume", "\"0.3\"", "0.6"},
        // booleans: only true and false pass
        RepairCase{"limitStrength", "true", "true"}, RepairCase{"limitStrength", "\"true\"", "false"},
        RepairCase{"limitStrength", "1", "false"}, RepairCase{"sound", "false", "false"},
        // texts: exactly one of the allowed values
        RepairCase{"theme", "\"light\"", "\"light\""}, RepairCase{"theme", "\"blue\"", "\"dark\""},
        RepairCase{"theme", "\"Light\"", "\"dark\""}, RepairCase{"mode", "[\"two\"]", "\"play\""},
        RepairCase{"pieceSet", "\"celtic\"", "\"celtic\""},
        RepairCase{"pieceSet", "\"staunty\"", "\"varnet\""},
        RepairCase{"boardTheme", "\"green\"", "\"green\""},
        RepairCase{"boardTheme", "\"pink\"", "\"classic\""},
        RepairCase{"clockPreset", "\"10+5\"", "\"10+5\""}, RepairCase{"clockPreset", "\"2+1\"", "\"5+0\""},
        RepairCase{"playerColor", "\"random\"", "\"random\""},
        RepairCase{"variant", "\"960\"", "\"standard\""}));

TEST(SettingsRepair, NonFiniteNumbersAreRefused) {
  StoredJson input = StoredJson::object();
  // Infinity and NaN fall back to each key's default, not to a bound. So elo at minus infinity
  // gives the default, unlike -1e300, which gave the minimum 1320.
  input["volume"] = std::numeric_limits<double>::infinity();
  input["skill"] = std::numeric_limits<double>::quiet_NaN();
  input["elo"] = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(repairSettings(input), Settings{});
}

TEST(SettingsRepair, RecordWrittenWithEveryKeyInOrderAndReadBackUnchanged) {
  Settings custom;
  custom.theme = Theme::Light;
  custom.volume = 0.35;
  custom.elo = 2500;
  custom.clockPreset = ClockPreset::Custom;
  custom.premove = true;

  // `settingsToJson` writes all 30 keys in the order `settingsKeyNames` gives, from "theme" to
  // "reviewDepth". Dumping and repairing the result returns the same record, non-default values
  // included.
  const StoredJson json = settingsToJson(custom);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, settingsKeyNames());
  ASSERT_EQ(keys.size(), 30u);
  EXPECT_EQ(keys.front(), "theme");
  EXPECT_EQ(keys.back(), "reviewDepth");
  EXPECT_EQ(repairSettings(StoredJson::parse(json.dump())), custom);
}

TEST(SettingsRepair, UnknownKeysAreDropped) {
  // The unknown "newKey" is not carried into the repaired record, while the known "skill" keeps
  // its value.
  const StoredJson repaired =
      settingsToJson(repairSettings(StoredJson::parse(R"({"skill":4,"newKey":true})")));
  EXPECT_FALSE(repaired.contains("newKey"));
  EXPECT_EQ(repaired.at("skill"), 4);
}

TEST(SettingsRepair, ChangedKeysInRecordOrder) {
  Settings before;
  Settings after;
  after.reviewDepth = 20;
  after.theme = Theme::Light;
  after.volume = 0.61;
  // Differing keys come out in record order, not in the order they were assigned: "reviewDepth"
  // was changed first but is listed last.
  EXPECT_EQ(changedSettingsKeys(before, after), (std::vector<std::string>{"theme", "volume", "reviewDepth"}));
  EXPECT_TRUE(changedSettingsKeys(before, before).empty());
}

}  // namespace
}  // namespace quorvel::core
