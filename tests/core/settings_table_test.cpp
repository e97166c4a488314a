// The settings table: a stored file round-trips byte for byte, every key repairs each kind of bad value
// by its own entry, `setSetting` and `setMode` refuse by it with their texts, and the form the page draws
// shows and enables each control by its rules.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "bridge_test_fixture.h"
#include "core/bridge/settings_form_part.h"
#include "core/settings/settings_repair.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

// A record as the program writes it, every value other than its default.
constexpr std::string_view kStoredFile =
    R"({"theme":"light","pieceSet":"merida","boardTheme":"green","sound":false,"volume":0.35,)"
    R"("showArrow":false,"mode":"analysis","playerColor":"random","variant":"chess960",)"
    R"("chess960Random":false,"chess960Id":0,"skill":3,"limitStrength":true,"elo":2500,"moveMode":"depth",)"
    R"("moveTime":30000,"moveDepth":1,"clockOn":true,"premove":true,"clockPreset":"custom","clockBase":180,)"
    R"("clockInc":60,"analysisOn":true,"multiPv":5,"maxDepth":0,"hash":512,"threads":32,"fullDepth":30,)"
    R"("liveReview":false,"reviewDepth":6})";

// Every key in `kStoredFile` differs from its default. Parsing, repairing and dumping must
// reproduce the text byte for byte, which fixes key order and number formatting such as 0.35 and
// integers without a decimal point.
TEST(SettingsTable, AStoredFileLoadsAndIsWrittenBackUnchanged) {
  const Settings loaded = repairSettings(StoredJson::parse(kStoredFile));
  EXPECT_EQ(loaded.theme, Theme::Light);
  EXPECT_EQ(loaded.mode, Mode::Analysis);
  EXPECT_EQ(loaded.playerColor, PlayerColor::Random);
  EXPECT_EQ(loaded.variant, Variant::Chess960);
  EXPECT_EQ(loaded.moveMode, MoveMode::Depth);
  EXPECT_EQ(loaded.clockPreset, ClockPreset::Custom);
  EXPECT_EQ(settingsToJson(loaded).dump(), kStoredFile);
}

TEST(SettingsTable, EveryChoiceIsTakenOverAndWrittenAsItsOwnText) {
  // For each choice entry, every allowed value must survive repair as its own text and carry a
  // non-empty label.
  for (const SettingEntry& entry : settingsTable()) {
    if (entry.kind != SettingKind::Choice) continue;
    ASSERT_FALSE(entry.choices.empty()) << entry.key;
    for (const SettingChoice& choice : entry.choices) {
      StoredJson input = StoredJson::object();
      input[std::string(entry.key)] = choice.value;
      EXPECT_EQ(settingsToJson(repairSettings(input))[std::string(entry.key)], choice.value) << entry.key;
      EXPECT_FALSE(choice.label.empty()) << entry.key << " " << choice.value;
    }
  }
  // `settingText` gives the stored text of an enum value.
  EXPECT_EQ(settingText(ClockPreset::OnePlusZero), "1+0");
  EXPECT_EQ(settingText(ClockPreset::TenPlusFive), "10+5");
  EXPECT_EQ(settingText(PlayerColor::Black), "black");
}

// Values no key of that kind takes: each leaves the key at its default.
std::vector<StoredJson> wrongKinds(SettingKind kind) {
  // Null, a one-element array and an empty object are wrong for every kind of key.
  std::vector<StoredJson> values{nullptr, StoredJson::array({1}), StoredJson::object()};
  switch (kind) {
    case SettingKind::Choice:
      // A choice takes only one of its listed texts, so numbers, booleans, unknown texts and the
      // empty text are all wrong.
      values.insert(values.end(),
                    {StoredJson(1), StoredJson(true), StoredJson("no such choice"), StoredJson("")});
      break;
    case SettingKind::Bool:
      // Only true and false count as booleans: 1, 0 and the text "true" do not.
      values.insert(values.end(), {StoredJson(1), StoredJson("true"), StoredJson(0)});
      break;
    case SettingKind::Fraction:
    case SettingKind::Integer:
      // Numeric keys reject booleans, numbers given as text, and NaN.
      values.insert(values.end(), {StoredJson(true), StoredJson("1"), StoredJson(std::nan(""))});
      break;
  }
  return values;
}

TEST(SettingsTable, EveryKeyRepairsEachKindOfBadValue) {
  const StoredJson defaults = settingsToJson(Settings{});
  for (const SettingEntry& entry : settingsTable()) {
    const std::string key(entry.key);
    // Stores only this key, then reads it back after repair and serialisation.
    auto repaired = [&](const StoredJson& value) {
      StoredJson input = StoredJson::object();
      input[key] = value;
      return settingsToJson(repairSettings(input))[key];
    };
    for (const StoredJson& bad : wrongKinds(entry.kind)) {
      // Each bad value repairs to the default, and the entry's `accepts` must also reject it.
      EXPECT_EQ(repaired(bad), defaults[key]) << key << " = " << bad.dump();
      EXPECT_FALSE(entry.accepts(bad)) << key << " = " << bad.dump();
    }
    if (entry.kind == SettingKind::Choice) {
      // Exactly the stored text: another case is another text.
      std::string upper(entry.choices.back().value);
      for (char& letter : upper) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      if (upper != entry.choices.back().value) EXPECT_EQ(repaired(upper), defaults[key]) << key;
    }
    if (entry.kind == SettingKind::Fraction || entry.kind == SettingKind::Integer) {
      // Out of range: the nearest bound, never the default.
      EXPECT_EQ(repaired(entry.range.max + 1000), entry.range.max) << key;
      EXPECT_EQ(repaired(entry.range.min - 1000), entry.range.min) << key;
      EXPECT_FALSE(entry.accepts(entry.range.max + 1)) << key;
      EXPECT_TRUE(entry.accepts(entry.range.min)) << key;
      EXPECT_TRUE(entry.accepts(entry.range.max)) << key;
    }
    if (entry.kind == SettingKind::Integer) {
      // Repair rounds a half up (for example min 1 plus 0.5 gives 2), while `accepts` refuses a
      // non-integer even inside the range.
      EXPECT_EQ(repaired(entry.range.min + 0.5), entry.range.min + 1) << key << ": halves round upward";
      EXPECT_FALSE(entry.accepts(entry.range.min + 0.5)) << key;
    }
  }
}

TEST(SettingsTable, DefaultsLieWithinTheTable) {
  const Settings defaults;
  for (const SettingEntry& entry : settingsTable()) {
    // Each default, read through the entry, must pass that entry's own `accepts`.
    EXPECT_TRUE(entry.accepts(entry.read(defaults))) << entry.key;
  }
}

using SettingsTableBridgeTest = BridgeTest;

TEST_F(SettingsTableBridgeTest, CommandsRefuseByTheTableWithTheirTexts) {
  // Every refusal must leave the settings exactly as they were before the calls.
  AppController& app = startBridge();
  const StoredJson before = settingsToJson(app.settings().get());
  struct Refusal {
    const char* op;
    StoredJson args;
    const char* error;
  };
  // Arrays and null get a different text from values outside the table. Unlike loading, these
  // commands do not repair: moveTime 150.5 and elo "2000" are refused rather than rounded or
  // defaulted.
  const std::vector<Refusal> refusals{
      {"setSetting", {{"key", "colour"}, {"value", "white"}}, "unknown setting: colour"},
      {"setSetting",
       {{"key", "theme"}, {"value", StoredJson::array({"light"})}},
       "setting theme takes a plain value"},
      {"setSetting", {{"key", "sound"}, {"value", nullptr}}, "setting sound takes a plain value"},
      {"setSetting", {{"key", "theme"}, {"value", "Light"}}, "value not allowed for setting theme"},
      {"setSetting", {{"key", "clockPreset"}, {"value", "2+1"}}, "value not allowed for setting clockPreset"},
      {"setSetting", {{"key", "pieceSet"}, {"value", "staunty"}}, "value not allowed for setting pieceSet"},
      {"setSetting", {{"key", "premove"}, {"value", 1}}, "value not allowed for setting premove"},
      {"setSetting", {{"key", "volume"}, {"value", 1.01}}, "value not allowed for setting volume"},
      {"setSetting", {{"key", "chess960Id"}, {"value", 960}}, "value not allowed for setting chess960Id"},
      {"setSetting", {{"key", "moveTime"}, {"value", 150.5}}, "value not allowed for setting moveTime"},
      {"setSetting", {{"key", "elo"}, {"value", "2000"}}, "value not allowed for setting elo"},
      {"setMode", {{"mode", "Play"}}, "mode must be play, two or analysis"},
      {"editorRead", {{"chess960Id", 960}}, nullptr},
  };
  for (const Refusal& r : refusals) {
    const StoredJson answer = reply(call(r.op, r.args));
    ASSERT_TRUE(answer.contains("error")) << r.op << " " << r.args.dump();
    // A null error text means only the presence of an error is checked, as for editorRead.
    if (r.error != nullptr) EXPECT_EQ(answer["error"], r.error) << r.args.dump();
  }
  EXPECT_EQ(settingsToJson(app.settings().get()), before);

  struct Accepted {
    const char* key;
    StoredJson value;
    StoredJson stored;
  };
  // When `stored` is left null, the value itself is expected back. Volume 0 and 1 are the bounds,
  // and 30000.0 given as a double is taken as the integer 30000.
  const std::vector<Accepted> accepted{
      {"moveTime", 30000.0, 30000},
      {"volume", 0},
      {"volume", 1},
      {"clockPreset", "10+5", "10+5"},
      {"playerColor", "random", "random"},
      {"chess960Id", 959, 959},
  };
  for (const Accepted& a : accepted) {
    EXPECT_EQ(reply(call("setSetting", {{"key", a.key}, {"value", a.value}}))["value"], true) << a.key;
    const StoredJson expected = a.stored.is_null() ? a.value : a.stored;
    EXPECT_EQ(settingsToJson(app.settings().get())[a.key], expected) << a.key;
  }
  // setMode answers with a null value, where setSetting answers true.
  EXPECT_EQ(reply(call("setMode", {{"mode", "two"}}))["value"], nullptr);
  EXPECT_EQ(app.settings().get().mode, Mode::Two);
}

TEST_F(SettingsTableBridgeTest, TheFormShowsAndEnablesEachControlByItsRules) {
  struct Case {
    StoredJson settings;
    const char* key;
    bool shown;
    bool enabled;
  };
  // The cases cover these rules. chess960Id is hidden outside Chess960 and disabled while the
  // start is random. skill is disabled while strength is limited, and elo is enabled only then.
  // moveTime is hidden while the clock is on. clockBase is shown with the custom preset, and
  // clockInc is hidden with a fixed one. reviewDepth needs liveReview, volume needs sound, and
  // threads is disabled even with the defaults.
  const std::vector<Case> cases{
      {{{"variant", "standard"}}, "chess960Id", false, false},
      {{{"variant", "chess960"}, {"chess960Random", true}}, "chess960Id", true, false},
      {{{"variant", "chess960"}, {"chess960Random", false}}, "chess960Id", true, true},
      {{{"mode", "two"}}, "playerColor", false, true},
      {{{"mode", "play"}, {"limitStrength", true}}, "skill", true, false},
      {{{"mode", "play"}, {"limitStrength", true}}, "elo", true, true},
      {{{"mode", "play"}, {"limitStrength", false}}, "elo", true, false},
      {{{"mode", "play"}, {"moveMode", "time"}, {"clockOn", false}}, "moveTime", true, true},
      {{{"mode", "play"}, {"moveMode", "time"}, {"clockOn", true}}, "moveTime", false, true},
      {{{"mode", "play"}, {"moveMode", "depth"}}, "moveDepth", true, true},
      {{{"mode", "analysis"}, {"clockOn", true}}, "clockOn", false, true},
      {{{"mode", "two"}, {"clockOn", true}, {"clockPreset", "custom"}}, "clockBase", true, true},
      {{{"mode", "two"}, {"clockOn", true}, {"clockPreset", "3+2"}}, "clockInc", false, true},
      {{{"mode", "two"}, {"premove", true}}, "premove", false, true},
      {{{"liveReview", false}}, "reviewDepth", true, false},
      {{{"sound", false}}, "volume", true, false},
      {StoredJson::object(), "threads", true, false},
  };
  for (const Case& c : cases) {
    // Settings are stored before each bridge start, so the form is drawn from them.
    putSettings(c.settings);
    startBridge();
    const StoredJson field = settingsFormPart(*core)[c.key];
    EXPECT_EQ(field["shown"], c.shown) << c.key << " " << c.settings.dump();
    EXPECT_EQ(field["enabled"], c.enabled) << c.key << " " << c.settings.dump();
  }

  // With the defaults, numeric fields carry min, max and step, and choices carry value, label and
  // an optional tooltip. The custom clock preset has no tooltip, and a boolean such as sound has
  // no range.
  startBridge();
  const StoredJson form = settingsFormPart(*core);
  EXPECT_EQ(form["moveTime"],
            (StoredJson{{"shown", true}, {"enabled", true}, {"min", 100}, {"max", 30000}, {"step", 100}}));
  EXPECT_EQ(form["volume"]["step"], 0.01);
  EXPECT_EQ(form["elo"]["step"], 10);
  EXPECT_EQ(form["mode"]["choices"][1],
            (StoredJson{{"value", "two"},
                        {"label", "Due giocatori"},
                        {"tooltip", "Due persone sulla stessa scacchiera, senza engine"}}));
  EXPECT_EQ(form["clockPreset"]["choices"].back(),
            (StoredJson{{"value", "custom"}, {"label", "Personalizzato"}}));
  EXPECT_EQ(form["clockPreset"]["choices"][1]["tooltip"], "3 min + 2 s per mossa");
  EXPECT_FALSE(form["sound"].contains("min"));
}

}  // namespace
}  // namespace quorvel::core
