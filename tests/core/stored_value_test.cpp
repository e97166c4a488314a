/*
 * Tests readStored, writeStored and removeStored over an in-memory key-value store. A value is
 * written as compact JSON text and read back as StoredJson, with object keys kept in insertion
 * order. Text that does not parse, nests too deeply or is not UTF-8 either reads as absent or is
 * refused. A store that fails, runs out of quota or throws gives a false or empty result instead
 * of an exception.
 */
#include "core/storage/stored_value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/storage/storage_keys.h"
#include "support/memory_key_value_store.h"

namespace quorvel::core {
namespace {

using testing::MemoryKeyValueStore;

TEST(StoredValue, RoundTripKeepsTheOrderOfObjectKeys) {
  MemoryKeyValueStore store;
  // The keys are given as z, a, m on purpose: a writer that sorted keys would put a before z, and
  // the text check below would fail.
  StoredJson value = {{"z", 1}, {"a", {1, 2, "tre"}}, {"m", nullptr}};

  ASSERT_TRUE(writeStored(store, kSettingsKey, value));

  EXPECT_EQ(store.values().at(std::string(kSettingsKey)), R"({"z":1,"a":[1,2,"tre"],"m":null})");
  const auto read = readStored(store, kSettingsKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->dump(), value.dump());
}

TEST(StoredValue, ReadGivesNoneForAbsentOrInvalidText) {
  MemoryKeyValueStore store;
  EXPECT_EQ(readStored(store, kArchiveKey), std::nullopt);

  // Each text is rejected as a whole, including truncated text, a trailing comma, single quotes,
  // bare words and two values in a row; none of them yields a partial value. The last entry holds
  // a byte that is not valid UTF-8.
  for (const char* text : {"", "{", "[1,]", "{'a':1}", "undefined", "NaN", "play", "{} {}", "\"\xff\""}) {
    store.put(std::string(kArchiveKey), text);
    EXPECT_EQ(readStored(store, kArchiveKey), std::nullopt) << text;
  }
}

// Copying and writing a value recurse once per level, so a deeply nested value must never get in.
TEST(StoredValue, ValuesNestedTooDeeplyReadAsDamaged) {
  MemoryKeyValueStore store;
  auto nested = [](int depth) {
    // The field "s" holds brackets and an escaped quote inside a string, so only the real arrays
    // under "game" count toward the nesting depth.
    return "{\"game\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"s\":\"[[[\\\"\"}";
  };
  // Just under kMaxStoredNesting, so this value must read, copy and write back without being
  // refused.
  store.put(std::string(kArchiveKey), nested(kMaxStoredNesting - 1));
  const auto deepButFine = readStored(store, kArchiveKey);
  ASSERT_TRUE(deepButFine);
  EXPECT_EQ((*deepButFine)["s"], "[[[\"");
  StoredJson copy = *deepButFine;
  EXPECT_TRUE(writeStored(store, kCurrentGameKey, copy));

  // At 100000 levels the text must be refused instead of being recursed into.
  store.put(std::string(kArchiveKey), nested(100000));
  EXPECT_EQ(readStored(store, kArchiveKey), std::nullopt);
}

TEST(StoredValue, FailuresOfTheStoreAreReportedNotThrown) {
  MemoryKeyValueStore store;
  ASSERT_TRUE(writeStored(store, kCurrentGameKey, {{"game", 1}}));
  // From here on the store fails every call, while the value written above stays in it.
  store.setFailing(true);

  EXPECT_EQ(readStored(store, kCurrentGameKey), std::nullopt);
  EXPECT_FALSE(writeStored(store, kCurrentGameKey, {{"game", 2}}));
  // Removing while the store fails must neither throw nor delete: after recovery the read still
  // finds game 1.
  removeStored(store, kCurrentGameKey);

  store.setFailing(false);
  EXPECT_EQ(readStored(store, kCurrentGameKey)->at("game"), 1);
}

TEST(StoredValue, AWriteBeyondTheQuotaFailsAndKeepsTheOldValue) {
  MemoryKeyValueStore store;
  // The quota leaves 20 bytes beyond the key: [1,2,3] needs 7 and fits, while the four words need
  // 29 and do not.
  store.setQuotaBytes(kPuzzleResultsKey.size() + 20);
  ASSERT_TRUE(writeStored(store, kPuzzleResultsKey, StoredJson::array({1, 2, 3})));

  EXPECT_FALSE(writeStored(store, kPuzzleResultsKey, StoredJson::array({"uno", "due", "tre", "quattro"})));

  EXPECT_EQ(readStored(store, kPuzzleResultsKey), StoredJson::array({1, 2, 3}));
}

TEST(StoredValue, TextThatIsNotUtf8IsRefusedRatherThanStored) {
  MemoryKeyValueStore store;
  // The name holds a byte sequence that is not UTF-8, so nothing may reach the store at all.
  EXPECT_FALSE(writeStored(store, kSettingsKey, {{"name", "\xc3("}}));
  EXPECT_TRUE(store.values().empty());
}

// A store that breaks its promise not to throw must still not take the caller down.
class ThrowingStore final : public KeyValueStore {
 public:
  // Every operation throws, whatever its arguments.
  std::optional<std::string> read(std::string_view) override { throw std::runtime_error("read"); }
  WriteResult write(std::string_view, std::string_view) override { throw std::runtime_error("write"); }
  bool remove(std::string_view) override { throw std::runtime_error("remove"); }
};

TEST(StoredValue, NeverThrowsEvenWhenTheStoreDoes) {
  ThrowingStore store;
  EXPECT_EQ(readStored(store, kTabKey), std::nullopt);
  EXPECT_FALSE(writeStored(store, kTabKey, "play"));
  EXPECT_NO_THROW(removeStored(store, kTabKey));
}

}  // namespace
}  // namespace quorvel::core
