// Keeping the game in progress saved: coalesced autosaves, saving when hidden, one warning per run of
// failures, and erasing all data.

#include <string>
#include <vector>

#include "controller_fixture.h"

namespace quorvel::core {
namespace {

class SavingTest : public ControllerTest {
 protected:
  // Settings are put into storage directly, so in games without an end every write is an autosave.
  std::size_t currentGameWrites() const { return storage.writeCount(); }
};

// Worked timing: e4 at t=0 sets the save due at 300. e5 at t=200 keeps that due time, so it equals
// now+100. At 299 nothing is written; at 300 one write holds both plies.
TEST_F(SavingTest, MovesWithinTheDelayShareOneSaveThatIsNeverPostponed) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4"});
  scheduler.advance(200);
  userMoves({"e7e5"});
  EXPECT_EQ(app.saveDue(), scheduler.nowMs() + 100) << "the second move keeps the first one's due time";
  scheduler.advance(99);
  EXPECT_EQ(currentGameWrites(), 0u);
  scheduler.advance(1);
  EXPECT_EQ(currentGameWrites(), 1u);
  EXPECT_EQ(stored(kCurrentGameKey)->at("game").at("nodes").size(), 2u);
  // Once the write happens nothing is pending, so waiting five more seconds adds no write.
  scheduler.advance(5000);
  EXPECT_EQ(currentGameWrites(), 1u);

  app.scheduleSave(Autosave::kAnalysisDelayMs);
  app.scheduleSave(100);
  scheduler.advance(100);
  EXPECT_EQ(currentGameWrites(), 2u) << "an earlier request replaces a later pending one";
}

TEST_F(SavingTest, APageHidingSavesAtOnceAndTheEngineHearsOnlyWhenNoPageIsLeftVisible) {
  putSettings({{"mode", "two"}});
  RecordingSeams seams;
  AppController& app = start(seams.all());
  userMoves({"e2e4"});
  seams.take();
  const PageVisibility::Page first = app.addPage(false);
  const PageVisibility::Page second = app.addPage(false);
  // A second tab hides and closes: saved at once, while the first tab still shows the game.
  app.onVisibilityChange(second, true);
  EXPECT_EQ(currentGameWrites(), 1u);
  EXPECT_FALSE(app.saveDue()) << "the pending save was the one just written";
  // Hiding the same page again and then removing it writes nothing more, because no save is
  // pending. The engine hears nothing, because the first page is still visible.
  app.onVisibilityChange(second, true);
  app.removePage(second);
  EXPECT_EQ(currentGameWrites(), 1u);
  EXPECT_TRUE(seams.take().empty());
  EXPECT_FALSE(app.pageHidden());

  // Only when the last visible page hides does the engine get a sync, and showing it again sends
  // another.
  app.onVisibilityChange(first, true);
  EXPECT_EQ(seams.take(), std::vector<std::string>{"engine.sync"});
  EXPECT_TRUE(app.pageHidden());
  app.onVisibilityChange(first, false);
  EXPECT_EQ(seams.take(), std::vector<std::string>{"engine.sync"});
  EXPECT_FALSE(app.pageHidden());
  app.removePage(first);
  EXPECT_TRUE(app.pageHidden()) << "no page is left to show the analysis";
}

// The clock seam supplies a record, and the saved current-game record holds it unchanged.
TEST_F(SavingTest, RecordHoldsGameOrientationSideAndTheLiveClock) {
  putSettings({{"mode", "play"}, {"playerColor", "black"}});
  RecordingSeams seams;
  seams.clockRecord = StoredJson{{"running", "w"}};
  AppController& app = start(seams.all());
  app.saveNow();
  StoredJson record = *stored(kCurrentGameKey);
  EXPECT_EQ(record.at("orientation"), "black");
  EXPECT_EQ(record.at("humanColor"), "b");
  EXPECT_EQ(record.at("clock"), seams.clockRecord);
  EXPECT_EQ(record.at("game").at("id"), app.game().gameId());

  seams.take();
  // A second start hands the saved clock to clock.restore, and that is the first seam call.
  start(seams.all());
  EXPECT_EQ(seams.take().front(), R"(clock.restore {"running":"w"})")
      << "the saved clock goes back to the clock";

  // Without a clock record, the saved record leaves out the clock key entirely.
  seams.clockRecord.reset();
  controller->saveNow();
  EXPECT_FALSE(stored(kCurrentGameKey)->contains("clock"));
}

// Two failing saves raise a single error toast. autosaveWarned stays set until a save succeeds,
// which clears it, so the next failure warns again.
TEST_F(SavingTest, FailedSavesWarnOnceUntilASaveSucceeds) {
  const std::string warning =
      "Salvataggio automatico non riuscito: scrittura non riuscita (I/O error). Esporta il PGN o usa «Svuota "
      "archivio».";
  AppController& app = start();
  storage.setFailing(true);
  app.saveNow();
  app.saveNow();
  EXPECT_EQ(toastTexts(), std::vector<std::string>{warning});
  EXPECT_EQ(toasts.front().kind, ToastKind::Error);
  EXPECT_TRUE(app.autosaveWarned());
  storage.setFailing(false);
  app.saveNow();
  EXPECT_FALSE(app.autosaveWarned());
  storage.setFailing(true);
  app.saveNow();
  EXPECT_EQ(toastTexts(), (std::vector<std::string>{warning, warning}));
}

TEST_F(SavingTest, ResetAllDataErasesEveryKeyAndSavesNothingMore) {
  putSettings({{"mode", "two"}});
  putStored(kTabKey, "moves");
  AppController& app = start();
  userMoves({"f2f3", "e7e5", "g2g4", "d8h4"});
  app.saveNow();
  ASSERT_TRUE(stored(kArchiveKey));
  // Flipping the board leaves a save pending, so the test can show that resetting cancels it.
  app.flip();
  ASSERT_TRUE(app.saveDue());

  // Resetting erases every stored key and restarts the page once.
  app.resetAllData();
  EXPECT_TRUE(storage.values().empty());
  EXPECT_EQ(page.restarts, 1);
  // After the reset, flipping, an explicit save, hiding a page and the passing of time all write
  // nothing, and resetting() stays true.
  scheduler.advance(1000);
  app.flip();
  app.saveNow();
  app.onVisibilityChange(app.addPage(false), true);
  scheduler.advance(1000);
  EXPECT_TRUE(storage.values().empty());
  EXPECT_TRUE(app.resetting());
}

}  // namespace
}  // namespace quorvel::core
