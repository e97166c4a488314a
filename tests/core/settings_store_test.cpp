// The settings store: loading, `set`, writing the whole record and announcing changes and failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/settings_repair.h"
#include "core/settings/settings_store.h"
#include "core/storage/storage_keys.h"
#include "support/memory_key_value_store.h"

namespace quorvel::core {
namespace {

using Keys = std::vector<std::string>;

// Subscribes to both store events when constructed. It records each change's key list and counts
// save-failure events.
struct EventLog {
  explicit EventLog(SettingsStore& store) {
    store.events().on(std::string(SettingsStore::kChangeEvent),
                      [this](const Keys& keys) { changes.push_back(keys); });
    store.events().on(std::string(SettingsStore::kSaveFailedEvent), [this](const Keys&) { ++saveFailures; });
  }
  std::vector<Keys> changes;
  int saveFailures = 0;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Parses the record the store last wrote under the settings key.
  StoredJson storedRecord() const {
    return StoredJson::parse(storage.values().at(std::string(kSettingsKey)));
  }

  testing::MemoryKeyValueStore storage;
};

TEST_F(SettingsStoreTest, LoadsAndRepairsTheStoredRecord) {
  // Values are repaired as they load: skill 25.4 becomes 20, elo given as text becomes 1800,
  // volume 1.5 becomes 1, an unknown piece set becomes "varnet", and the extra "v2only" key is
  // ignored.
  storage.put(
      std::string(kSettingsKey),
      R"({"skill":25.4,"elo":"2000","volume":1.5,"theme":"light","pieceSet":"nope","v2only":{"a":1}})");
  const SettingsStore store(storage);
  EXPECT_EQ(store.get().skill, 20);
  EXPECT_EQ(store.get().elo, 1800);
  EXPECT_EQ(store.get().volume, 1.0);
  EXPECT_EQ(store.get().theme, Theme::Light);
  EXPECT_EQ(store.get().pieceSet, "varnet");
  EXPECT_EQ(storage.writeCount(), 0u) << "loading writes nothing";
}

TEST_F(SettingsStoreTest, UnusableStoredValuesGiveTheDefaults) {
  // Along with cut-off JSON, non-JSON, an array, a string, empty text and overflowing numbers,
  // 100000 nested brackets must also load as the defaults.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& text :
       {std::string("{\"skill\":"), std::string("not json"), std::string("[1,2]"), std::string("\"text\""),
        std::string(""), deep, std::string(R"({"volume":1e999,"skill":-1e999})")}) {
    storage.put(std::string(kSettingsKey), text);
    EXPECT_EQ(SettingsStore(storage).get(), Settings{}) << text.substr(0, 40);
  }
  // Storage that fails on every call also gives the defaults.
  storage.setFailing(true);
  EXPECT_EQ(SettingsStore(storage).get(), Settings{});
}

TEST_F(SettingsStoreTest, SetRepairsMergesAndWritesTheWholeRecord) {
  SettingsStore store(storage);
  EventLog log(store);

  EXPECT_TRUE(store.set(StoredJson{{"theme", "light"}}));
  // In this second call "blue" is not an allowed theme, so the theme goes back to the Dark default
  // rather than keeping "light". moveTime 5 is raised to its minimum of 100, and the unknown key
  // is ignored.
  EXPECT_TRUE(store.set(StoredJson{{"skill", 4}, {"theme", "blue"}, {"moveTime", 5}, {"unknown", 1}}));

  EXPECT_EQ(store.get().theme, Theme::Dark)
      << "a value of the wrong kind gives the default, not the old value";
  EXPECT_EQ(store.get().skill, 4);
  EXPECT_EQ(store.get().moveTime, 100) << "out of range gives the nearest bound";
  // The second announcement lists its keys in record order: theme, skill, moveTime.
  EXPECT_EQ(log.changes, (std::vector<Keys>{{"theme"}, {"theme", "skill", "moveTime"}}));
  EXPECT_EQ(repairSettings(storedRecord()), store.get());
  EXPECT_EQ(storedRecord().size(), settingsKeyNames().size());
  EXPECT_FALSE(storedRecord().contains("unknown"));
}

TEST_F(SettingsStoreTest, SetWithoutADifferenceWritesAndAnnouncesNothing) {
  SettingsStore store(storage);
  EventLog log(store);
  for (const StoredJson& partial :
       {StoredJson{{"multiPv", 3}}, StoredJson{{"multiPv", 3.2}}, StoredJson{{"nothing", "known"}},
        StoredJson::object(), StoredJson::array(), StoredJson("theme")}) {
    EXPECT_TRUE(store.set(partial)) << partial.dump();
  }
  EXPECT_EQ(storage.writeCount(), 0u);
  EXPECT_TRUE(log.changes.empty());
}

TEST_F(SettingsStoreTest, FailedWritesKeepTheValuesAndAreAnnouncedOnceUntilAWriteSucceeds) {
  SettingsStore store(storage);
  EventLog log(store);

  storage.setFailing(true);
  // Each failing `set` still changes the in-memory value. The failure event fires only for the
  // first of a run of failures.
  EXPECT_FALSE(store.set(StoredJson{{"skill", 1}}));
  EXPECT_FALSE(store.set(StoredJson{{"skill", 2}}));
  EXPECT_EQ(store.get().skill, 2);
  EXPECT_EQ(log.changes.size(), 2u) << "changes are announced even when not saved";
  EXPECT_EQ(log.saveFailures, 1);

  storage.setFailing(false);
  // A successful write ends the run, so the next failure is announced again and the count reaches
  // 2.
  EXPECT_TRUE(store.set(StoredJson{{"skill", 3}}));
  storage.setFailing(true);
  EXPECT_FALSE(store.set(StoredJson{{"skill", 4}}));
  EXPECT_EQ(log.saveFailures, 2);
}

TEST_F(SettingsStoreTest, QuotaRefusalCountsAsAFailedWrite) {
  SettingsStore store(storage);
  EventLog log(store);
  // A 10-byte quota refuses the whole record. The in-memory value still changes, and the refusal
  // is announced as a failure.
  storage.setQuotaBytes(10);
  EXPECT_FALSE(store.set(StoredJson{{"sound", false}}));
  EXPECT_FALSE(store.get().sound);
  EXPECT_EQ(log.saveFailures, 1);
}

// A listener may answer a change with another `set` (entering analysis switches analysis on); the
// outcome of the latest write, which stored the whole record, is what gets reported.
TEST_F(SettingsStoreTest, NestedSetReportsTheOutcomeOfTheLatestWrite) {
  SettingsStore store(storage);
  EventLog log(store);
  // This listener reacts only to a change of exactly "mode". It turns storage back on and sets
  // "analysisOn", and that write succeeds and stores the whole record, mode included.
  store.events().on(std::string(SettingsStore::kChangeEvent), [&](const Keys& keys) {
    if (keys == Keys{"mode"}) {
      storage.setFailing(false);
      store.set(StoredJson{{"analysisOn", true}});
    }
  });

  storage.setFailing(true);
  // The outer `set` returns false for its own failed write. No failure is announced, because the
  // nested write after it stored everything.
  EXPECT_FALSE(store.set(StoredJson{{"mode", "analysis"}}));
  EXPECT_EQ(log.saveFailures, 0);
  EXPECT_EQ(storedRecord().at("mode"), "analysis");
  EXPECT_EQ(storedRecord().at("analysisOn"), true);

  storage.setFailing(true);
  // The earlier failure was never announced, so this one is the first of a new run and is
  // announced.
  EXPECT_FALSE(store.set(StoredJson{{"skill", 5}}));
  EXPECT_EQ(log.saveFailures, 1) << "the next failure is still reported";
}

}  // namespace
}  // namespace quorvel::core
