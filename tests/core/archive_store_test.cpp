// The archive store: reading a stored archive, entries and their summary, storing without needless
// writes, batch stores that roll back, removal and clearing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/storage_keys.h"
#include "core/stores/archive_store.h"
#include "game/pgn_reader.h"
#include "support/memory_key_value_store.h"

namespace quorvel::core {
namespace {

// Each call makes its own counter, so ids restart at g1 for every fixture, and each new game takes
// the next one (g1, g2, ...). The counter sits in a shared_ptr so that all copies of the generator
// advance one count and ids stay distinct across games. The second function always gives the same
// date, which a new game's summary shows, as the summary test expects.
game::GameContext numberedContext() {
  auto counter = std::make_shared<int>(0);
  return game::GameContext{[counter] { return "g" + std::to_string(++*counter); },
                           [] { return "2024.03.05"; }};
}

// Keeps the list's order, so comparing the result checks both which entries exist and where they
// stand.
std::vector<std::string> idsOf(const std::vector<ArchiveEntry>& entries) {
  std::vector<std::string> ids;
  for (const ArchiveEntry& entry : entries) ids.push_back(entry.id);
  return ids;
}

// Storage lives in memory and outlives every store made from it, the clock reads the `now` field,
// and `changes` counts the change events the stores send.
class ArchiveStoreTest : public ::testing::Test {
 protected:
  // Each call reads the archive afresh from the same storage, so a second call acts as a restart.
  // Only the store returned here gets the listener that counts changes.
  ArchiveStore openArchive() {
    ArchiveStore archive(
        storage, [this] { return now; }, context);
    // Tests compare `changes` with the number of events expected: one per successful upsert,
    // batch, removal or clearing, and none for a call that alters nothing.
    archive.events().on(std::string(ArchiveStore::kChangeEvent), [this](const auto&) { ++changes; });
    return archive;
  }

  // Games share the fixture's context, so their ids come from the numbered counter in creation
  // order.
  game::GameState gameWith(const std::vector<std::string>& moves) {
    game::GameState game(context);
    game.moveUciLine(moves);
    return game;
  }

  // Parses the raw value under the archive key. at() throws if nothing was stored, which the test
  // then reports as an error.
  StoredJson storedArchive() const {
    return StoredJson::parse(storage.values().at(std::string(kArchiveKey)));
  }
  void putArchive(const std::string& text) { storage.put(std::string(kArchiveKey), text); }
  // Rebuilds, from the in-memory list, the text the store should have written, so tests can
  // compare the stored value with it byte for byte.
  static std::string storedArchiveTextOf(const ArchiveStore& archive) {
    StoredJson array = StoredJson::array();
    for (const ArchiveEntry& entry : archive.list()) array.push_back(archiveEntryToJson(entry));
    return array.dump();
  }

  testing::MemoryKeyValueStore storage;
  game::GameContext context = numberedContext();
  // The first upsert in a test therefore stamps savedAt 1000, unless the test moves the clock.
  std::int64_t now = 1'000;
  int changes = 0;
};

// Kept here: elements whose id is a string and whose game is an object or a non-empty string. A
// numeric or absent id, a non-object element, and a game of null, false, 0, "" or nothing drop the
// element. Order is kept as stored.
TEST_F(ArchiveStoreTest, KeepsOnlyElementsWithATextIdAndAGame) {
  putArchive(R"([
    {"id":"a","savedAt":5,"white":"Anna","black":"Bruno","event":"E","date":"2024.01.02","result":"1-0",
     "plies":3,"game":{"v":2}},
    {"savedAt":6,"game":{"v":2}},
    {"id":7,"game":{"v":2}},
    {"id":"null","game":null}, {"id":"false","game":false}, {"id":"zero","game":0},
    {"id":"empty","game":""}, {"id":"missing"},
    "b", 12, null, [],
    {"id":"c","white":5,"plies":"many","savedAt":"now","game":"opaque"}
  ])");
  const ArchiveStore archive = openArchive();
  ASSERT_EQ(idsOf(archive.list()), (std::vector<std::string>{"a", "c"}));

  const ArchiveEntry& a = archive.list()[0];
  EXPECT_EQ(a.savedAt, 5);
  EXPECT_EQ(a.white, "Anna");
  EXPECT_EQ(a.result, "1-0");
  EXPECT_EQ(a.plies, 3);
  const ArchiveEntry& c = archive.list()[1];
  // In "c", white is 5, plies is "many" and savedAt is "now". Each reads as its default ("?", 0,
  // 0) and does not drop the entry.
  EXPECT_EQ(c.white, "?") << "summary fields of the wrong type read as their defaults";
  EXPECT_EQ(c.plies, 0);
  EXPECT_EQ(c.savedAt, 0);
  // get() points into the list itself, at the same address as list()[1], and gives nullptr for an
  // id that was dropped.
  EXPECT_EQ(archive.get("c"), &c);
  EXPECT_EQ(archive.get("b"), nullptr);
}

TEST_F(ArchiveStoreTest, UnusableStoredValuesGiveAnEmptyArchive) {
  // These are a lone object, a truncated array, text that is not JSON, a JSON string, and 200000
  // nested brackets. None yields an entry, and none makes the constructor fail.
  for (const std::string& text : {std::string("{\"id\":\"a\",\"game\":{}}"), std::string("[{\"id\":\"a\""),
                                  std::string("nonsense"), std::string("\"[]\""), std::string(200000, '[')}) {
    putArchive(text);
    EXPECT_TRUE(openArchive().list().empty()) << text.substr(0, 40);
  }
  // A store that fails its reads opens as empty too.
  storage.setFailing(true);
  EXPECT_TRUE(openArchive().list().empty());
}

TEST_F(ArchiveStoreTest, ADamagedArchiveIsKeptAsideBeforeItIsWrittenAgain) {
  const std::string damaged = "[{\"id\":\"a\",\"game\":{\"v\":2}}, {\"id\":5}, tr";
  putArchive(damaged);
  ArchiveStore archive = openArchive();
  game::GameState game = gameWith({"e2e4"});
  // The first write over the unreadable text copies the original under kDamagedArchiveKey before
  // the archive key is replaced.
  ASSERT_TRUE(archive.upsert(game, std::nullopt));
  EXPECT_EQ(storage.values().at(std::string(kDamagedArchiveKey)), damaged);

  // A later damage does not replace the copy kept first; a sound archive keeps nothing aside.
  putArchive("[{\"id\":7}]");
  // Reopening over new damage leaves the copy made first unchanged.
  openArchive();
  EXPECT_EQ(storage.values().at(std::string(kDamagedArchiveKey)), damaged);
  storage.remove(kDamagedArchiveKey);
  // The archive text is rebuilt from the store's own list, so it reads back whole, and no copy
  // reappears once the old one is removed.
  putArchive(storedArchiveTextOf(archive));
  openArchive();
  EXPECT_FALSE(storage.values().contains(std::string(kDamagedArchiveKey)));
}

TEST_F(ArchiveStoreTest, EntrySummaryComesFromHeadersMainLineAndGivenResult) {
  ArchiveStore archive = openArchive();
  game::GameState game = gameWith({"e2e4", "e7e5", "g1f3"});
  // Going back to the node after 1. e4 and playing c5 adds a side line. Plies count only the main
  // line, so the count stays 3.
  game.goTo(*game.tree().get(1));
  game.moveUci("c7c5");  // a variation does not count as plies
  game.setHeader("White", "Anna");
  game.setHeader("Result", "1-0");

  ASSERT_TRUE(archive.upsert(game, std::nullopt));
  const ArchiveEntry& entry = archive.list().front();
  EXPECT_EQ(entry.id, game.gameId());
  EXPECT_EQ(entry.savedAt, now);
  EXPECT_EQ(entry.white, "Anna");
  // Black and Event are absent from the game's headers here, so their values come from the
  // defaults a new game is given.
  EXPECT_EQ(entry.black, "Nero");
  EXPECT_EQ(entry.event, "Partita casuale");
  EXPECT_EQ(entry.date, "2024.03.05");
  EXPECT_EQ(entry.result, "1-0") << "without a given result, the Result header";
  EXPECT_EQ(entry.plies, 3);
  EXPECT_EQ(entry.game.value(), game.toJSON());
  // The stored value is an array holding only this entry, in the same form archiveEntryToJson
  // gives.
  EXPECT_EQ(storedArchive(), StoredJson::array({archiveEntryToJson(entry)}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(entry.opening, "");

  ASSERT_TRUE(archive.upsert(game, "0-1"));
  EXPECT_EQ(archive.list().front().result, "0-1") << "a given result wins over the header";
}

// makeArchiveEntry is called directly, with savedAt 9 and no store. With only Site given, White
// and Black read "?", Event and Date are empty, and the result falls back to "*".
TEST_F(ArchiveStoreTest, MissingHeadersGiveQuestionMarksEmptyTextsAndAStar) {
  game::Headers bare{{"Site", "x"}};
  auto game = game::GameState::create(context, chess::kStartFen, bare);
  ASSERT_TRUE(game);
  const ArchiveEntry entry = makeArchiveEntry(*game, std::nullopt, 9);
  EXPECT_EQ(entry.white, "?");
  EXPECT_EQ(entry.black, "?");
  EXPECT_EQ(entry.event, "");
  EXPECT_EQ(entry.date, "");
  EXPECT_EQ(entry.result, "*");
}

TEST_F(ArchiveStoreTest, StoringAnUnchangedGameWritesNothingAndKeepsItsPlace) {
  ArchiveStore archive = openArchive();
  game::GameState first = gameWith({"e2e4", "e7e5"});
  game::GameState second = gameWith({"d2d4"});
  ASSERT_TRUE(archive.upsert(first, "1-0"));
  now = 2'000;
  ASSERT_TRUE(archive.upsert(second, std::nullopt));
  // This baseline write count checks that the next upsert writes nothing.
  const std::size_t writes = storage.writeCount();

  now = 3'000;
  // Only the current position moved, so the entry counts as unchanged. The upsert reports success,
  // writes nothing, sends no event, keeps savedAt 1000, and leaves `second` (saved at 2000) in
  // front.
  first.toStart();  // only the current node differs
  EXPECT_TRUE(archive.upsert(first, "1-0"));
  EXPECT_EQ(storage.writeCount(), writes);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(idsOf(archive.list()), (std::vector<std::string>{second.gameId(), first.gameId()}));
  EXPECT_EQ(archive.get(first.gameId())->savedAt, 1'000);

  // A comment is a real change, so the entry is written, moves to the front and takes the new
  // time, 3000.
  first.setComment(*first.tree().get(1), "solida");
  EXPECT_TRUE(archive.upsert(first, "1-0"));
  EXPECT_EQ(idsOf(archive.list()), (std::vector<std::string>{first.gameId(), second.gameId()}));
  EXPECT_EQ(archive.get(first.gameId())->savedAt, 3'000);

  now = 4'000;
  EXPECT_TRUE(archive.upsert(first, "1/2-1/2")) << "another result is a change";
  EXPECT_EQ(archive.get(first.gameId())->savedAt, 4'000);
  // Two writes: the comment and the result change. The unchanged store added none.
  EXPECT_EQ(storage.writeCount(), writes + 2);
}

TEST_F(ArchiveStoreTest, BatchGoesFirstInGivenOrderBeforeTheOtherOldEntries) {
  ArchiveStore archive = openArchive();
  game::GameState a = gameWith({"e2e4"});
  game::GameState b = gameWith({"d2d4"});
  game::GameState c = gameWith({"c2c4"});
  game::GameState d = gameWith({"g1f3"});
  for (const game::GameState* game : {&a, &b, &c}) ASSERT_TRUE(archive.upsert(*game, std::nullopt));
  // The newest entry comes first, so three upserts list c, b, a.
  ASSERT_EQ(idsOf(archive.list()), (std::vector<std::string>{c.gameId(), b.gameId(), a.gameId()}));
  changes = 0;

  // c now differs from its entry, but it is not in the batch, so its stored entry and place stay
  // as they were.
  c.moveUci("e7e5");
  const std::vector<GameToArchive> batch{{b, "1-0"}, {d, std::nullopt}, {b, "0-1"}};
  // The first b (1-0) is stored and the later b is ignored, so two entries are stored: b updated
  // and d new. Together they go before c and a, and one event covers the batch.
  EXPECT_EQ(archive.upsertMany(batch), 2u) << "a repeated id is stored once, as first given";
  EXPECT_EQ(idsOf(archive.list()),
            (std::vector<std::string>{b.gameId(), d.gameId(), c.gameId(), a.gameId()}));
  EXPECT_EQ(archive.get(b.gameId())->result, "1-0");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(storedArchive().size(), 4u);

  const std::size_t writes = storage.writeCount();
  // An empty batch stores nothing, writes nothing and sends no event.
  EXPECT_EQ(archive.upsertMany({}), 0u);
  EXPECT_EQ(storage.writeCount(), writes);
  EXPECT_EQ(changes, 1);
}

TEST_F(ArchiveStoreTest, FailedWriteLeavesArchiveAndStorageAsTheyWere) {
  ArchiveStore archive = openArchive();
  game::GameState kept = gameWith({"e2e4"});
  ASSERT_TRUE(archive.upsert(kept, std::nullopt));
  const std::string storedBefore = storage.values().at(std::string(kArchiveKey));
  const std::vector<ArchiveEntry> before = archive.list();
  changes = 0;

  // The quota equals the bytes already used, so any write that makes the archive larger fails.
  storage.setQuotaBytes(storage.usedBytes());
  game::GameState x = gameWith({"d2d4"});
  game::GameState y = gameWith({"c2c4"});
  kept.moveUci("e7e5");
  // A batch is all or nothing. With the write refused, it stores none of its three games, not even
  // the change to `kept`.
  EXPECT_EQ(archive.upsertMany(std::vector<GameToArchive>{{x, {}}, {y, {}}, {kept, {}}}), 0u);
  EXPECT_FALSE(archive.upsert(x, std::nullopt));

  EXPECT_EQ(archive.list(), before);
  EXPECT_EQ(storage.values().at(std::string(kArchiveKey)), storedBefore);
  EXPECT_EQ(changes, 0);
}

// upsertGames gives each game the prefix plus its index from 0, in input order. The batch goes
// first, as one write.
TEST_F(ArchiveStoreTest, ImportedGamesGetDefaultHeadersPrefixedIdsAndTheirResults) {
  const auto read = game::readGames(
      "[White \"Anna\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
      "[Event \"Torneo\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n\n"
      "[Black \"Carla\"]\n\n1. d4 1/2-1/2\n",
      10);
  ASSERT_TRUE(std::holds_alternative<game::ReadGamesResult>(read));
  const auto& games = std::get<game::ReadGamesResult>(read).games;
  ASSERT_EQ(games.size(), 3u);

  ArchiveStore archive = openArchive();
  EXPECT_EQ(archive.upsertGames(games, "imp-"), 3u);
  ASSERT_EQ(idsOf(archive.list()), (std::vector<std::string>{"imp-0", "imp-1", "imp-2"}));
  EXPECT_EQ(changes, 1) << "one write for the whole batch";

  const ArchiveEntry& first = *archive.get("imp-0");
  EXPECT_EQ(first.white, "Anna");
  EXPECT_EQ(first.black, "Nero");
  EXPECT_EQ(first.event, "Partita casuale");
  EXPECT_EQ(first.result, "1-0");
  // 4. Qxf7# is ply 7. The import adds default headers absent from the text, such as Black, Event
  // and Site.
  EXPECT_EQ(first.plies, 7);
  EXPECT_EQ(first.game.value().at("headers").at("Site"), "Quorvel GUI");

  const ArchiveEntry& second = *archive.get("imp-1");
  EXPECT_EQ(second.event, "Torneo");
  EXPECT_EQ(second.game.value().at("rootFen"), "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  // The game starts from its FEN, so O-O is its only ply.
  EXPECT_EQ(second.plies, 1);
  // The third game has no Result header. Its result is the movetext's 1/2-1/2.
  EXPECT_EQ(archive.get("imp-2")->result, "1/2-1/2");
  EXPECT_EQ(archive.get("imp-2")->black, "Carla");

  // The stored JSON opens back into a game with the prefixed id, and its last position is mate.
  auto reopened = game::GameState::fromJSON(first.game.value(), context);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->gameId(), "imp-0");
  reopened->toEnd();
  EXPECT_EQ(reopened->status().reason, "checkmate");
}

TEST_F(ArchiveStoreTest, ImportWithoutRoomStoresNothing) {
  const auto read =
      game::readGames("[Round \"1\"]\n1. e4 *\n[Round \"2\"]\n1. d4 *\n[Round \"3\"]\n1. c4 *\n", 10);
  ASSERT_TRUE(std::holds_alternative<game::ReadGamesResult>(read));
  const auto& games = std::get<game::ReadGamesResult>(read).games;
  ArchiveStore archive = openArchive();
  // The quota is set after opening, so the store starts empty and then fails its only write.
  storage.setQuotaBytes(0);
  ASSERT_EQ(games.size(), 3u);
  // Nothing is stored and upsertGames reports 0. The list stays empty and no event is sent.
  EXPECT_EQ(archive.upsertGames(games, "imp-"), 0u);
  EXPECT_TRUE(archive.list().empty());
  EXPECT_EQ(changes, 0);
}

TEST_F(ArchiveStoreTest, EntriesWrittenByANewerProgramSurviveRewrites) {
  const std::string future = R"({"v":3,"id":"f","moves":"e4 e5","extra":{"x":[1,2]}})";
  putArchive(
      R"([{"id":"f","savedAt":7,"white":"W","black":"B","event":"","date":"","result":"*","plies":2,"game":)" +
      future + "}]");
  ArchiveStore archive = openArchive();
  ASSERT_EQ(archive.list().size(), 1u);
  // This entry's game cannot be opened here, but it is still listed and not dropped.
  EXPECT_FALSE(game::GameState::fromJSON(archive.list().front().game.value(), context))
      << "cannot be opened here";

  ASSERT_TRUE(archive.upsert(gameWith({"e2e4"}), std::nullopt));
  // The new entry takes index 0. The unreadable one follows at index 1, with its game JSON and
  // savedAt as read.
  EXPECT_EQ(storedArchive().at(1).at("game"), StoredJson::parse(future));
  EXPECT_EQ(storedArchive().at(1).at("savedAt"), 7);
}

TEST_F(ArchiveStoreTest, RemoveAndClearChangeMemoryEvenWhenTheWriteFails) {
  ArchiveStore archive = openArchive();
  game::GameState a = gameWith({"e2e4"});
  game::GameState b = gameWith({"d2d4"});
  ASSERT_TRUE(archive.upsert(a, std::nullopt));
  ASSERT_TRUE(archive.upsert(b, std::nullopt));
  changes = 0;

  // Removing an unknown id sends no event.
  archive.remove("no-such-id");
  EXPECT_EQ(changes, 0);
  archive.remove(a.gameId());
  EXPECT_EQ(idsOf(archive.list()), std::vector<std::string>{b.gameId()});
  EXPECT_EQ(storedArchive().size(), 1u);
  EXPECT_EQ(changes, 1);

  storage.setFailing(true);
  // With writes failing, the entry still leaves memory, and the event still counts, as 2.
  archive.remove(b.gameId());
  EXPECT_TRUE(archive.list().empty());
  EXPECT_EQ(changes, 2);

  storage.setFailing(false);
  ASSERT_TRUE(archive.upsert(a, std::nullopt));
  archive.clear();
  EXPECT_TRUE(archive.list().empty());
  EXPECT_EQ(storedArchive(), StoredJson::array());
  // Four events: the two removals, the upsert of a and the clearing. After clearing, the stored
  // value is an empty array.
  EXPECT_EQ(changes, 4);
}

// Refuses every write but can still delete, as a full disk does.
class FullDisk final : public KeyValueStore {
 public:
  std::optional<std::string> read(std::string_view key) override { return memory.read(key); }
  WriteResult write(std::string_view, std::string_view) override {
    return WriteError{WriteFailure::NoSpace, "No space left on device"};
  }
  bool remove(std::string_view key) override { return memory.remove(key); }
  testing::MemoryKeyValueStore memory;
};

// Clearing cannot write an empty array here, so the stored archive must go by removal, or the old
// entry would return on the next start.
TEST_F(ArchiveStoreTest, ClearRemovesTheStoredArchiveWhenItCannotBeRewritten) {
  FullDisk disk;
  disk.memory.put(std::string(kArchiveKey), R"([{"id":"a","game":{"v":2}}])");
  // The clock is fixed at 0, since no write can succeed to be stamped.
  ArchiveStore archive(
      disk, [] { return 0; }, context);
  ASSERT_EQ(archive.list().size(), 1u);
  archive.clear();
  EXPECT_TRUE(archive.list().empty());
  EXPECT_TRUE(ArchiveStore(
                  disk, [] { return 0; }, context)
                  .list()
                  .empty())
      << "empty on the next start too";
}

}  // namespace
// The opening joins ECO, Opening and Variation with single spaces and leaves out absent or empty
// parts: C60 + Ruy Lopez + Berlin, B20 alone when Opening is empty, or Sicilian alone.
TEST_F(ArchiveStoreTest, TheOpeningComesFromTheHeadersThatAreGiven) {
  const struct {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string opening;
  } cases[] = {
      {{{"ECO", "C60"}, {"Opening", "Ruy Lopez"}, {"Variation", "Berlin"}}, "C60 Ruy Lopez Berlin"},
      {{{"ECO", "B20"}, {"Opening", ""}}, "B20"},
      {{{"Opening", "Sicilian"}}, "Sicilian"},
  };
  for (const auto& item : cases) {
    // Each case opens a new store on the same storage. The game just saved is the newest, so
    // front() is its entry.
    ArchiveStore archive = openArchive();
    game::GameState game = gameWith({"e2e4"});
    for (const auto& [tag, value] : item.headers) game.setHeader(tag, value);
    ASSERT_TRUE(archive.upsert(game, std::nullopt));
    EXPECT_EQ(archive.list().front().opening, item.opening);
    // Reopening checks that the opening was written to storage and read back, not only held in
    // memory.
    EXPECT_EQ(openArchive().list().front().opening, item.opening) << "read back from storage";
  }
}

TEST_F(ArchiveStoreTest, TheStoredTextIsTheWholeArchiveWrittenAsOneValue) {
  putArchive(
      R"([{"id":"old","savedAt":7,"white":"W","black":"B","event":"","date":"","result":"*","plies":2,)"
      R"("game":{"v":3,"n":1.5,"s":"è "q"","a":[true,null,{}]}}])");
  ArchiveStore archive = openArchive();
  ASSERT_TRUE(archive.upsert(gameWith({"e2e4", "e7e5"}), "1/2-1/2"));
  // The stored value is exactly the dump of the listed entries, in list order.
  EXPECT_EQ(storage.values().at(std::string(kArchiveKey)), storedArchiveTextOf(archive));
  EXPECT_EQ(openArchive().list(), archive.list());
}

TEST_F(ArchiveStoreTest, AGameWithTextThatIsNotUtf8IsNotStored) {
  ArchiveStore archive = openArchive();
  ASSERT_TRUE(archive.upsert(gameWith({"e2e4"}), std::nullopt));
  const std::string before = storage.values().at(std::string(kArchiveKey));
  changes = 0;

  game::GameState game = gameWith({"d2d4"});
  // 0xff cannot occur in UTF-8, so this header makes the game unstorable.
  game.setHeader("White", "bad \xff byte");
  // The upsert fails, keeps the one earlier entry, leaves the stored text as it was and sends no
  // event.
  EXPECT_FALSE(archive.upsert(game, std::nullopt));
  EXPECT_EQ(archive.list().size(), 1u);
  EXPECT_EQ(storage.values().at(std::string(kArchiveKey)), before);
  EXPECT_EQ(changes, 0);
}

}  // namespace quorvel::core
