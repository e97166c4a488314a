// The opening explorer over the controller: the archive's index follows the archive, a PGN database is
// read by a worker with its progress shown, and a game opens at the position it was found through.

#include <gtest/gtest.h>

#include "core/controller_fixture.h"
#include "core/explorer/explorer.h"
#include "core/temp_folder.h"
#include "support/fake_background_work.h"

namespace quorvel::core {
namespace {

// Both games open 1. d4. The second lacks the Event and Date tags. One player is White in the
// first game and Black in the second, which the player filter relies on.
constexpr std::string_view kTwoGames = R"pgn([Event "Sociale"]
[White "Anna"]
[Black "Bruno"]
[Date "2024.05.06"]
[Result "1-0"]

1. d4 d5 2. c4 e6 1-0

[White "Carla"]
[Black "Anna"]
[Result "0-1"]

1. d4 Nf6 2. Nf3 0-1
)pgn";

class ExplorerTest : public ControllerTest {
 protected:
  // Built lazily on first use, so a test can start the controller first. After explorer_ is reset,
  // the next call builds a new explorer from what was stored.
  Explorer& explorer() {
    if (!explorer_) {
      explorer_ = std::make_unique<Explorer>(*controller,
                                             ExplorerPorts{scheduler, background, folder.path().string()});
      // Counts change events, so a test can check that progress was announced.
      explorer_->events().on(std::string(Explorer::kChangeEvent), [this](const auto&) { ++changes; });
    }
    return *explorer_;
  }
  // The archive's changes wait a moment, then a worker brings the index in step.
  void settle() {
    // The archive's sync fires only after its delay. The worker's jobs are then finished, and
    // runReady delivers their results back on the scheduler.
    scheduler.advance(Explorer::kArchiveSyncDelayMs);
    background.finishAll();
    scheduler.runReady();
  }
  // Flattens the lookup into pairs of SAN and game count, for direct comparison.
  std::vector<std::pair<std::string, std::uint32_t>> moves() {
    std::vector<std::pair<std::string, std::uint32_t>> list;
    for (const auto& move : explorer().lookup().moves) list.emplace_back(move.san, move.stats.games);
    return list;
  }

  testing::TempFolder folder;
  testing::FakeBackgroundWork background;
  std::unique_ptr<Explorer> explorer_;
  int changes = 0;
};

TEST_F(ExplorerTest, ArchiveIndexFollowsTheArchive) {
  start().setMode(Mode::Analysis);
  // Before the first sync the archive index is still being read.
  EXPECT_EQ(explorer().lookup().status, Explorer::Status::Reading);
  settle();
  EXPECT_EQ(explorer().lookup().status, Explorer::Status::NoGames);
  EXPECT_EQ(explorerStatusText(Explorer::Status::NoGames, true), "Nessuna partita in questa fonte.");

  userMoves({"e2e4", "e7e5", "g1f3"});
  controller->saveToArchive();
  const std::string id = controller->archive().list().front().id;
  controller->startNewGame();
  settle();
  // The saved game 1. e4 e5 Nf3 is the archive's only one, so the start position shows e4 in one
  // game.
  EXPECT_EQ(moves(), (std::vector<std::pair<std::string, std::uint32_t>>{{"e4", 1}}));
  EXPECT_EQ(explorer().sources().front().games, 1u);
  userMoves({"d2d4"});
  // After 1. d4 no archived game reaches the position. This differs from NoGames, which means the
  // source holds no games.
  EXPECT_EQ(explorer().lookup().status, Explorer::Status::NotReached);

  controller->archive().remove(id);
  settle();
  EXPECT_EQ(explorer().sources().front().games, 0u);
  EXPECT_EQ(explorer().lookup().status, Explorer::Status::NoGames);
}

TEST_F(ExplorerTest, PgnDatabaseReadByAWorkerThenOpenedAtItsPosition) {
  start().setMode(Mode::Analysis);
  settle();
  // A nullopt means the upload was accepted. A string is the refusal shown to the user.
  ASSERT_EQ(explorer().importUpload("sociale.pgn", kTwoGames), std::nullopt);
  ASSERT_TRUE(explorer().reading());
  EXPECT_EQ(explorer().reading()->name, "sociale");
  EXPECT_EQ(explorer().lookup().status, Explorer::Status::Reading);
  // A second upload is refused while one is being read.
  EXPECT_EQ(explorer().importUpload("altro.pgn", kTwoGames), "Un altro database è in lettura.");
  background.finishAll();
  scheduler.runReady();
  EXPECT_FALSE(explorer().reading());
  // The new source follows the archive source at index 0, and it becomes the selected one.
  ASSERT_EQ(explorer().sources().size(), 2u);
  EXPECT_EQ(explorer().sources()[1].name, "sociale");
  EXPECT_EQ(explorer().sources()[1].games, 2u);
  EXPECT_EQ(explorer().selected(), explorer().sources()[1].id);
  EXPECT_EQ(toastTexts().back(), "Database «sociale»: 2 partite lette, 0 saltate.");
  EXPECT_EQ(moves(), (std::vector<std::pair<std::string, std::uint32_t>>{{"d4", 2}}));

  explorer().setPlayer("Anna", explorer::PlayerSide::Black);
  // Limited to games where the named player had Black, only the second game remains.
  EXPECT_EQ(moves(), (std::vector<std::pair<std::string, std::uint32_t>>{{"d4", 1}}));
  EXPECT_EQ(stored(Explorer::kStorageKey)->at("side"), "black");

  userMoves({"d2d4"});
  // Only the first game reaches d5 after d4, and there the player had White, so a Black filter
  // finds nothing.
  EXPECT_TRUE(explorer().gamesThrough("d7d5").empty());  // Anna had White there
  explorer().setPlayer("Anna", explorer::PlayerSide::White);
  const auto games = explorer().gamesThrough("d7d5");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].white, "Anna");
  // Ply 2 is the position after the second half-move, d5.
  EXPECT_EQ(games[0].ply, 2);
  ASSERT_TRUE(explorer().openGame(explorer().selected(), games[0].id, games[0].ply));
  scheduler.runReady();
  EXPECT_EQ(header("White"), "Anna");
  EXPECT_EQ(header("Event"), "Sociale");
  EXPECT_EQ(controller->game().current().ply(), 2);
  EXPECT_EQ(controller->game().current().san, "d5");

  // The choice of source and player outlives the run.
  const std::string chosen = explorer().selected();
  // Drops the explorer. The next explorer() call reads the source and player back from storage.
  explorer_.reset();
  EXPECT_EQ(explorer().selected(), chosen);
  ASSERT_TRUE(explorer().player());
  EXPECT_EQ(explorer().player()->name, "Anna");
  EXPECT_TRUE(explorer().remove(chosen));
  // Removing the selected source falls back to the archive.
  EXPECT_EQ(explorer().selected(), Explorer::kArchiveSource);
  EXPECT_EQ(explorer().sources().size(), 1u);
}

TEST_F(ExplorerTest, CancelledReadingLeavesNoSource) {
  start();
  settle();
  ASSERT_EQ(explorer().importUpload("sociale.pgn", kTwoGames), std::nullopt);
  const int before = changes;
  // The worker has not finished yet, so this tick can only be a progress update.
  scheduler.advance(Explorer::kProgressEveryMs);
  EXPECT_GT(changes, before);  // the progress is shown while the worker reads
  explorer().cancelImport();
  // The worker then finishes, but the cancelled read adds no source.
  background.finishAll();
  scheduler.runReady();
  EXPECT_EQ(explorer().sources().size(), 1u);
  EXPECT_EQ(explorer().selected(), Explorer::kArchiveSource);
  EXPECT_EQ(toastTexts().back(), "Lettura del database annullata.");
  // A file with no games is still accepted for reading. The worker's result then reports that
  // nothing could be read.
  EXPECT_EQ(explorer().importUpload("vuoto.pgn", "nessuna partita qui"), std::nullopt);
  background.finishAll();
  scheduler.runReady();
  EXPECT_EQ(toastTexts().back(), "Nessuna partita leggibile nel file.");
  EXPECT_FALSE(explorer().mayChooseFile());
}

}  // namespace
}  // namespace quorvel::core
