// The puzzle-results store: reading what is usable, recording outcomes, counting, and keeping only the
// most recently updated games.

#include <gtest/gtest.h>

#include <string>

#include "core/storage/storage_keys.h"
#include "core/stores/puzzle_results_store.h"
#include "support/memory_key_value_store.h"

namespace quorvel::core {
namespace {

using enum PuzzleOutcome;

// Pairs an in-memory key-value store with an adjustable clock; every store a test opens reads and
// writes this same storage.
class PuzzleResultsTest : public ::testing::Test {
 protected:
  PuzzleResultsStore open() {
    // The lambda reads `now` each time the store asks for the time, so a test can change `now` and
    // the store sees the new value.
    return PuzzleResultsStore(storage, [this] { return now; });
  }
  // Writes raw text under the results key without going through the store, so tests can plant
  // malformed or oversized values.
  void putStored(const std::string& text) { storage.put(std::string(kPuzzleResultsKey), text); }
  // Parses whatever text the store last wrote under the results key.
  StoredJson stored() const { return StoredJson::parse(storage.values().at(std::string(kPuzzleResultsKey))); }

  testing::MemoryKeyValueStore storage;
  std::int64_t now = 50'000;
};

TEST_F(PuzzleResultsTest, ReadsOnlySolvedAndFailedResults) {
  // Entry "g1" keeps only its "solved" and "failed" strings. "g2" has its results as an array,
  // "g3" is not an object and "g4" has no results, so each reads as empty, like an unknown id.
  putStored(R"({
    "g1": {"updated": 5, "results": {"a": "solved", "b": "failed", "c": "skipped", "d": 1, "e": null}},
    "g2": {"updated": 6, "results": ["solved"]},
    "g3": "solved",
    "g4": {"updated": 7}
  })");
  const PuzzleResultsStore store = open();
  EXPECT_EQ(store.get("g1"), (PuzzleResults{{"a", Solved}, {"b", Failed}}));
  for (const char* id : {"g2", "g3", "g4", "unknown"}) EXPECT_TRUE(store.get(id).empty()) << id;
}

TEST_F(PuzzleResultsTest, UnusableStoredValuesGiveNoResults) {
  // Each text is unusable as a whole: an array at the top, a bare string, cut-off JSON, or null.
  for (const std::string& text : {std::string(R"([{"g1":{"results":{"a":"solved"}}}])"),
                                  std::string("\"g1\""), std::string("{\"g1\":"), std::string("null")}) {
    putStored(text);
    EXPECT_TRUE(open().get("g1").empty()) << text;
  }
}

TEST_F(PuzzleResultsTest, SetKeepsValidResultsAddsTheOutcomeAndWritesEverything) {
  // "other" carries an extra "note" field that the store must write back untouched while it
  // rewrites "g1".
  putStored(R"({"g1": {"updated": 5, "results": {"a": "solved", "c": "skipped"}},
                "other": {"updated": 9, "results": {"x": "failed"}, "note": "kept as stored"}})");
  PuzzleResultsStore store = open();

  EXPECT_TRUE(store.set("g1", "b", Failed));
  // Setting a puzzle that already has an outcome replaces it. The stored "skipped" entry for "c"
  // is dropped when the game is rewritten.
  EXPECT_TRUE(store.set("g1", "a", Failed));
  EXPECT_TRUE(store.set("new", "z", Solved));

  EXPECT_EQ(store.get("g1"), (PuzzleResults{{"a", Failed}, {"b", Failed}}));
  const StoredJson written = stored();
  // "updated" takes the clock's 50000, and only valid outcomes remain in the results.
  EXPECT_EQ(written.at("g1"),
            StoredJson::parse(R"({"updated":50000,"results":{"a":"failed","b":"failed"}})"));
  EXPECT_EQ(written.at("other").at("note"), "kept as stored");
  EXPECT_EQ(written.at("new").at("results").at("z"), "solved");
  // A second store with a different clock reads the same results back, so `set` wrote them to
  // storage and did not only keep them in memory.
  EXPECT_EQ(PuzzleResultsStore(storage, [] { return 0; }).get("g1"), store.get("g1"))
      << "read back after restart";
}

TEST_F(PuzzleResultsTest, FailedWriteReportsFalseAndKeepsTheOutcomeForThisRun) {
  PuzzleResultsStore store = open();
  // A 10-byte quota refuses the write. `set` reports false, yet the outcome stays readable in this
  // store.
  storage.setQuotaBytes(10);
  EXPECT_FALSE(store.set("g1", "a", Solved));
  EXPECT_EQ(store.get("g1"), (PuzzleResults{{"a", Solved}}));
  storage.setFailing(true);
  EXPECT_FALSE(store.set("g1", "b", Failed));
  // Both outcomes recorded in memory are counted: "a" solved and "b" failed give {1, 1}.
  EXPECT_EQ(store.tally("g1"), (PuzzleTally{1, 1}));
}

TEST_F(PuzzleResultsTest, TallyCountsAmongTheGivenKeysOrAllResults) {
  // "d" is skipped, so it counts in neither total. The whole game gives 2 solved ("a", "c") and 1
  // failed ("b").
  putStored(R"({"g1": {"results": {"a": "solved", "b": "failed", "c": "solved", "d": "skipped"}}})");
  const PuzzleResultsStore store = open();
  EXPECT_EQ(store.tally("g1"), (PuzzleTally{2, 1}));
  // Among "a", "b", "d" and "unknown", only "a" (solved) and "b" (failed) count. An empty key list
  // counts nothing, unlike leaving the keys out, which counts all.
  EXPECT_EQ(store.tally("g1", std::vector<std::string>{"a", "b", "d", "unknown"}), (PuzzleTally{1, 1}));
  EXPECT_EQ(store.tally("g1", std::vector<std::string>{}), (PuzzleTally{0, 0}));
  EXPECT_EQ(store.tally("nobody"), (PuzzleTally{0, 0}));
}

// Fills the store to 200 games, the limit that the tests below show pruning keeps.
class PuzzleResultsPruneTest : public PuzzleResultsTest {
 protected:
  // Games "g1" ... "g200" updated at 1 ... 200, except `oldest`, which has no time at all.
  void putFullStore(const std::string& oldest) {
    StoredJson games = StoredJson::object();
    for (int n = 1; n <= 200; ++n) {
      const std::string id = "g" + std::to_string(n);
      games[id] = StoredJson{{"updated", n}, {"results", {{"p", "solved"}}}};
      // Removing "updated" leaves that one game with no time.
      if (id == oldest) games[id].erase("updated");
    }
    putStored(games.dump());
  }
};

TEST_F(PuzzleResultsPruneTest, AGameBeyondTwoHundredDropsTheOldest) {
  putFullStore("");
  PuzzleResultsStore store = open();
  // Adding "g201" makes 201 games, so the game with the lowest time, "g1" at 1, is dropped and 200
  // remain.
  ASSERT_TRUE(store.set("g201", "p", Failed));
  EXPECT_EQ(stored().size(), 200u);
  EXPECT_FALSE(stored().contains("g1"));
  EXPECT_TRUE(stored().contains("g2"));
  // The pruned game is gone from memory as well as from storage.
  EXPECT_TRUE(store.get("g1").empty());
  EXPECT_EQ(store.get("g201"), (PuzzleResults{{"p", Failed}}));
}

TEST_F(PuzzleResultsPruneTest, AGameWithoutATimeCountsAsTheOldest) {
  // "g150" has no time, so it ranks below "g1" at time 1 and is the game dropped.
  putFullStore("g150");
  PuzzleResultsStore store = open();
  ASSERT_TRUE(store.set("g201", "p", Solved));
  EXPECT_FALSE(stored().contains("g150"));
  EXPECT_TRUE(stored().contains("g1"));
}

TEST_F(PuzzleResultsPruneTest, UpdatingAStoredGameDropsNothing) {
  putFullStore("");
  PuzzleResultsStore store = open();
  // "g1" is already stored, so the count stays at 200 and nothing has to go.
  ASSERT_TRUE(store.set("g1", "q", Solved));
  EXPECT_EQ(stored().size(), 200u);
  EXPECT_EQ(store.get("g1"), (PuzzleResults{{"p", Solved}, {"q", Solved}}));
}

TEST_F(PuzzleResultsPruneTest, TheGameJustSetStaysWhenStoredTimesLieInTheFuture) {
  putFullStore("");
  // Every stored time (1 to 200) now exceeds the new game's time of 0. The game just set must
  // still survive, so "g1" is dropped instead.
  now = 0;  // the clock was set back since those games were stored
  PuzzleResultsStore store = open();
  ASSERT_TRUE(store.set("g201", "p", Failed));
  EXPECT_TRUE(stored().contains("g201"));
  EXPECT_FALSE(stored().contains("g1"));
  EXPECT_EQ(PuzzleResultsStore(storage, [] { return 0; }).get("g201"), (PuzzleResults{{"p", Failed}}));
}

TEST_F(PuzzleResultsPruneTest, AnOversizedStoredValueIsCutToTheNewestGames) {
  StoredJson games = StoredJson::object();
  // This builds 1000 games timed 1 to 1000, all without results. After "fresh" is added, 200
  // remain: "fresh" plus the 199 newest, "g802" through "g1000".
  for (int n = 1; n <= 1000; ++n) games["g" + std::to_string(n)] = StoredJson{{"updated", n}};
  putStored(games.dump());
  PuzzleResultsStore store = open();
  ASSERT_TRUE(store.set("fresh", "p", Solved));
  const StoredJson written = stored();
  EXPECT_EQ(written.size(), 200u);
  EXPECT_TRUE(written.contains("fresh"));
  EXPECT_TRUE(written.contains("g802"));
  EXPECT_FALSE(written.contains("g801"));
}

}  // namespace
}  // namespace quorvel::core
