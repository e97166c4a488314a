// The program killed at random moments while it saves: the game in progress, the settings, an archive
// of a thousand games and the puzzle results. After every kill a fresh controller reads the folder back:
// each key holds one whole value that was written (the last one or the one being written), the stores
// accept it, and every game the archive held before the kill is still there.
//
// QUORVEL_FAULTS_FULL=1 runs 1000 kills; QUORVEL_FAULT_KILLS=N any other number.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/storage/storage_keys.h"
#include "core/temp_folder.h"
#include "faults/controller_on_storage.h"
#include "faults/journaled_store.h"
#include "host/storage/file_key_value_store.h"

namespace quorvel::faults {
namespace {

using core::StoredJson;
namespace fs = std::filesystem;

constexpr int kArchivedAtStart = 1000;
// Every this many kills the folder starts again from the thousand-game archive, so it does not grow
// without end over a long run.
constexpr int kKillsPerFolder = 50;
// The four keys whose stored values are checked against the journal after each kill.
constexpr std::string_view kSavedKeys[] = {core::kSettingsKey, core::kCurrentGameKey, core::kArchiveKey,
                                           core::kPuzzleResultsKey};

// QUORVEL_FAULT_KILLS wins when set; otherwise "1" in QUORVEL_FAULTS_FULL gives 1000 kills and
// anything else gives 20.
int killCount() {
  if (const char* count = std::getenv("QUORVEL_FAULT_KILLS")) return std::atoi(count);
  const char* full = std::getenv("QUORVEL_FAULTS_FULL");
  return full != nullptr && std::string_view(full) == "1" ? 1000 : 20;
}

// A thousand different finished games, stored the way the archive stores them.
void writeArchiveOfAThousandGames(const fs::path& folder) {
  host::FileKeyValueStore files(folder);
  core::ArchiveStore archive(
      files, [] { return std::int64_t{1'700'000'000'000}; }, numberedGames("t"));
  const std::vector<std::string> openings[] = {
      {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6"},
      {"d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6", "c1g5"},
      {"c2c4", "e7e5", "b1c3", "g8f6", "g2g3", "d7d5", "c4d5"}};
  std::vector<game::GameState> games;
  games.reserve(kArchivedAtStart);
  for (int i = 0; i < kArchivedAtStart; ++i) {
    // Each game gets its own id sequence "t<i>-", so its id is "t<i>-1", matching the set built in
    // the test. The numbered comment makes every stored game differ even when the openings repeat.
    game::GameState& state = games.emplace_back(numberedGames("t" + std::to_string(i) + "-"));
    state.moveUciLine(openings[i % 3]);
    state.setComment(state.current(), "partita " + std::to_string(i));
  }
  std::vector<core::GameToArchive> toStore;
  for (const auto& state : games) toStore.push_back({state, "1/2-1/2"});
  // All 1000 games are new, so upsertMany must report storing each one.
  ASSERT_EQ(archive.upsertMany(toStore), static_cast<std::size_t>(kArchivedAtStart));
}

std::optional<std::string> storedText(const fs::path& folder, std::string_view key) {
  host::FileKeyValueStore files(folder);
  return files.read(key);
}

// A missing key counts as fingerprint 0, so "still absent" is one of the allowed outcomes for a
// key that had no value before.
std::uint64_t fingerprintOf(const std::optional<std::string>& value) {
  return value ? fingerprint(*value) : 0;
}

// The writer: the controller on the real file store, saving as fast as it can until it is killed.
[[noreturn]] void saveUntilKilled(const fs::path& folder, const std::string& journal, int round,
                                  int readyFd) {
  host::FileKeyValueStore files(folder);
  JournaledStore storage(files, journal);
  ControllerOnStorage run(storage, numberedGames("k" + std::to_string(round) + "-"));
  core::AppController& app = run.app();
  app.settings().set(StoredJson{{"mode", "two"}});
  // The game the last run left (half played, perhaps) goes to the archive first.
  app.startNewGame();
  const char ready = 1;
  // _exit leaves the child without running the test framework's exit handlers, which belong to the
  // parent. Codes 3 and 4 show up in the parent's status check as a stop that was not a kill.
  if (::write(readyFd, &ready, 1) != 1) ::_exit(3);
  for (int i = 0;; ++i) {
    app.settings().set(StoredJson{{"chess960Id", i % 960}});
    if (!run.play(matingGames()[i % 2], core::Autosave::kDefaultDelayMs)) ::_exit(4);
    const std::string id = app.game().gameId();
    // The line is written only after the archive returns the game, so every game the journal lists
    // was really archived before the kill.
    if (app.archive().get(id) != nullptr) storage.note("A " + id + "\n");
    app.puzzleResults().set(id, "p" + std::to_string(i),
                            i % 3 ? core::PuzzleOutcome::Solved : core::PuzzleOutcome::Failed);
    app.startNewGame();
    run.scheduler.advance(core::Autosave::kDefaultDelayMs);
  }
}

struct KillFigures {
  int kills = 0;
  int midWrite = 0;
  std::map<std::string, int> midWriteByKey;
  std::size_t writes = 0;
};

bool hasTemporaryFiles(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().native().starts_with(".tmp-")) return true;
  }
  return false;
}

// Reads the folder back as the next start does, and checks it against what the writer's journal allows.
void expectReadBackWhole(const fs::path& folder, const JournalReading& journal,
                         const std::set<std::string>& archivedBefore, int kill) {
  SCOPED_TRACE("kill " + std::to_string(kill));
  host::FileKeyValueStore files(folder);
  // Constructing the file store above is expected to remove any ".tmp-" files a killed write left
  // behind.
  EXPECT_FALSE(hasTemporaryFiles(folder)) << "the next start clears what a killed write left";
  std::map<std::string, StoredJson, std::less<>> stored;
  for (std::string_view key : kSavedKeys) {
    const std::optional<std::string> text = files.read(key);
    const auto allowed = journal.allowed.find(std::string(key));
    ASSERT_TRUE(allowed != journal.allowed.end()) << key;
    // The value read must be one the journal allows: the last write that finished, or the write
    // cut off by the kill. If no write finished, it is the value from before this writer started.
    EXPECT_TRUE(allowed->second.contains(fingerprintOf(text)))
        << key << " holds a value that was never written whole (" << (text ? text->size() : 0) << " bytes)";
    if (!text) continue;
    ASSERT_TRUE(StoredJson::accept(*text)) << key;
    stored[std::string(key)] = StoredJson::parse(*text);
  }

  // The restarted controller uses the plain file store, reading the folder the way the next start
  // of the program does.
  ControllerOnStorage restarted(files, numberedGames("check-"));
  core::AppController& app = restarted.app();
  // No toast means the restart reported no damaged data.
  EXPECT_TRUE(restarted.takeToasts().empty());
  EXPECT_FALSE(files.read(core::kDamagedArchiveKey)) << "the archive read back whole";
  if (auto archive = stored.find(core::kArchiveKey); archive != stored.end()) {
    EXPECT_EQ(app.archive().list().size(), archive->second.size()) << "the archive keeps every stored entry";
  }
  for (const std::string& id : archivedBefore)
    EXPECT_NE(app.archive().get(id), nullptr) << "game " << id << " lost";
  if (auto current = stored.find(core::kCurrentGameKey); current != stored.end()) {
    EXPECT_EQ(app.game().gameId(), current->second.at("game").at("id")) << "the game in progress comes back";
  }
  if (auto settings = stored.find(core::kSettingsKey); settings != stored.end()) {
    // The writer always stores mode "two", so any settings value that was written whole must carry
    // it.
    EXPECT_EQ(app.settings().get().mode, core::Mode::Two);
    if (settings->second.contains("chess960Id")) {
      EXPECT_EQ(app.settings().get().chess960Id, settings->second.at("chess960Id").get<int>());
    }
  }
  if (auto puzzles = stored.find(core::kPuzzleResultsKey); puzzles != stored.end()) {
    ASSERT_TRUE(puzzles->second.is_object());
    for (const auto& [id, record] : puzzles->second.items()) {
      EXPECT_EQ(app.puzzleResults().get(id).size(), record.at("results").size()) << id;
    }
  }
}

TEST(CrashSafety, KilledWhileSavingEveryStoredValueReadsBackWholeAndNoArchivedGameIsLost) {
  testing::TempFolder temp;
  const fs::path model = temp.path() / "model";
  writeArchiveOfAThousandGames(model);
  std::set<std::string> modelIds;
  // These are the ids writeArchiveOfAThousandGames gives: "t<i>-1".
  for (int i = 0; i < kArchivedAtStart; ++i) modelIds.insert("t" + std::to_string(i) + "-1");

  // The seed is printed with any failure so that the kill timings can be repeated.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> killAfterUs(0, 150'000);

  const auto started = std::chrono::steady_clock::now();
  const int kills = killCount();
  KillFigures figures;
  fs::path folder;
  std::set<std::string> archivedBefore;
  for (int kill = 0; kill < kills && !HasFatalFailure(); ++kill) {
    // Every 50 kills the test starts from a fresh copy of the thousand-game archive and forgets
    // the games archived since.
    if (kill % kKillsPerFolder == 0) {
      folder = temp.path() / ("data-" + std::to_string(kill));
      fs::copy(model, folder);
      archivedBefore = modelIds;
    }
    // The values held before this writer starts. If the kill lands before any write finishes,
    // readJournal must accept exactly these.
    std::map<std::string, std::set<std::uint64_t>> before;
    for (std::string_view key : kSavedKeys)
      before[std::string(key)] = {fingerprintOf(storedText(folder, key))};
    const std::string journal = (temp.path() / ("journal-" + std::to_string(kill))).native();

    // The parent waits on the pipe until the writer has started its new game, so the random delay
    // is measured from a writer that is saving.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(ready[0]);
      saveUntilKilled(folder, journal, kill, ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    // read returns 0 if the child closed its end or died before writing the ready byte. The check
    // waits until after the child has been reaped.
    const bool writerStarted = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(writerStarted) << "the writer did not start";
    // The writer must have died from this SIGKILL, not stopped through one of its own _exit codes.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself: " << status;

    const JournalReading reading = readJournal(journal, before);
    ++figures.kills;
    figures.writes += reading.writes;
    if (!reading.interrupted.empty()) ++figures.midWrite;
    for (const std::string& key : reading.interrupted) ++figures.midWriteByKey[key];
    expectReadBackWhole(folder, reading, archivedBefore, kill);
    // Games the journal saw archived join the set, so every later kill in the same folder must
    // also find them.
    archivedBefore.insert(reading.archived.begin(), reading.archived.end());
    fs::remove(journal);
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("crash safety: %d kills, %d during a write, %zu writes finished, %.0f s\n", figures.kills,
              figures.midWrite, figures.writes, seconds);
  for (const auto& [key, count] : figures.midWriteByKey)
    std::printf("  killed while writing %s: %d\n", key.c_str(), count);
  RecordProperty("kills", figures.kills);
  RecordProperty("killedMidWrite", figures.midWrite);
  EXPECT_EQ(figures.kills, kills);
  EXPECT_GT(figures.writes, 0u);
}

}  // namespace
}  // namespace quorvel::faults
