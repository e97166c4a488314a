// New games, FEN positions and the archive: the game in progress is archived before it is replaced, the
// user is asked when that fails, and archived games reopen in free analysis.

#include <string>
#include <vector>

#include "controller_fixture.h"

namespace quorvel::core {
namespace {

// The question the user sees when storage cannot take the current game; the folder named in it is
// the one fillStorage sets.
constexpr const char* kFullArchiveQuestion =
    "La partita corrente non può essere archiviata: spazio riservato ai dati esaurito (cartella ~/dati). "
    "Andrà persa se continui.\n\n"
    "Premi Annulla per tenerla (poi esporta il PGN o usa «Svuota archivio»), OK per scartarla.";
// The answer loadFen reports when the user chooses to keep the current game.
constexpr const char* kKeptText = "Operazione annullata: la partita corrente non è stata cambiata.";
constexpr const char* kFen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";

class ArchiveFlowTest : public ControllerTest {
 protected:
  // Storage refuses every write from now on; reads still work.
  void fillStorage() {
    storage.setLocation("~/dati");
    // With the quota equal to the bytes already used, any write that adds bytes fails; the
    // location set above is the folder the messages name.
    storage.setQuotaBytes(storage.usedBytes());
  }
  std::optional<std::string> loadFenNow(std::string_view fen) {
    // The starting text is neither nullopt nor any controller message, so a callback that never
    // ran shows up as "no answer".
    std::optional<std::string> answer = "no answer";
    controller->loadFen(fen, [&](std::optional<std::string> result) { answer = std::move(result); });
    // Runs the work the controller handed to the scheduler, so the callback has had its chance to
    // run before answer is read.
    scheduler.runReady();
    return answer;
  }
};

TEST_F(ArchiveFlowTest, FullArchiveAsksBeforeDiscardingAndRefusalKeepsTheGame) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4", "e7e5"});
  const std::string gameId = app.game().gameId();
  fillStorage();

  // The next question is answered false, meaning Annulla: the game with two plies must stay, and
  // no toast is shown.
  confirmation.queueAnswers({false});
  EXPECT_EQ(loadFenNow(kFen), kKeptText);
  EXPECT_EQ(confirmation.questions(), std::vector<std::string>{kFullArchiveQuestion});
  EXPECT_EQ(app.game().gameId(), gameId);
  EXPECT_EQ(app.game().plies(), 2);
  EXPECT_TRUE(toasts.empty());

  // This time OK discards the game: the FEN position loads, only the start sound plays, and one
  // toast says the old game was lost.
  confirmation.queueAnswers({true});
  sounds.clear();
  EXPECT_EQ(loadFenNow(kFen), std::nullopt);
  EXPECT_EQ(app.game().rootFen(), kFen);
  EXPECT_EQ(sounds.kinds(), std::vector<SoundKind>{SoundKind::Start});
  EXPECT_EQ(toastTexts(),
            std::vector<std::string>{"Partita precedente persa: spazio riservato ai dati esaurito "
                                     "(cartella ~/dati). In futuro esporta il PGN o usa «Svuota archivio»."});
}

TEST_F(ArchiveFlowTest, AnOkGivenAfterTheGameChangedDiscardsNothing) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4", "e7e5"});
  fillStorage();

  std::optional<std::string> answer = "no answer";
  // The question stays open while another move is played, and OK comes afterwards.
  app.loadFen(kFen, [&](std::optional<std::string> result) { answer = std::move(result); });
  userMoves({"g1f3"});  // played while the question is still open
  // Because the game changed after the question was asked, the OK applies to nothing: the answer
  // is the kept text and all three plies remain.
  ASSERT_TRUE(confirmation.answerOldest(true));
  scheduler.runReady();

  EXPECT_EQ(answer, kKeptText);
  EXPECT_EQ(app.game().plies(), 3);
  EXPECT_EQ(app.game().rootFen(), chess::kStartFen);
}

TEST_F(ArchiveFlowTest, ReplacedGamesAreArchivedWithoutAskingAndEmptyOnesAreNotStored) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  bool started = false;
  // A game with no moves needs no archiving and no question, so the callback is expected to run
  // with true before startNewGame returns.
  app.startNewGame(std::nullopt, false, [&](bool result) { started = result; });
  EXPECT_TRUE(started) << "no question: answered before returning";
  EXPECT_TRUE(app.archive().list().empty()) << "a game without moves is not worth keeping";

  userMoves({"d2d4"});
  const std::string first = app.game().gameId();
  app.startNewGame();
  ASSERT_EQ(app.archive().list().size(), 1u);
  EXPECT_EQ(app.archive().list().front().id, first);
  // A game replaced before it ended is archived with the unfinished result "*".
  EXPECT_EQ(app.archive().list().front().result, "*");
  EXPECT_TRUE(confirmation.questions().empty());
  EXPECT_NE(app.game().gameId(), first);
  // Counts only the fullAnalysis events seen since start() attached the listeners.
  EXPECT_EQ(std::count(events.begin(), events.end(), "fullAnalysis"), 2);
}

TEST_F(ArchiveFlowTest, LoadFenReportsItsErrorOrStartsFromTheNormalisedPosition) {
  putSettings({{"mode", "analysis"}});
  AppController& app = start();
  // Text that is not a FEN gives an error other than the kept text, and the board stays at the
  // standard start.
  const std::optional<std::string> error = loadFenNow("not a fen");
  ASSERT_TRUE(error);
  EXPECT_NE(*error, kKeptText);
  EXPECT_EQ(app.game().rootFen(), chess::kStartFen);

  // Spaces around the FEN are trimmed, so the root matches kFen exactly.
  EXPECT_EQ(loadFenNow("  4k3/8/8/8/8/8/4P3/4K3 w - - 0 1  "), std::nullopt);
  EXPECT_EQ(app.game().rootFen(), kFen);
  EXPECT_FALSE(app.game().headers().contains("Variant"));
  // A standard position gets no Variant header; the analysis-mode game is labelled with the Event
  // "Analisi".
  EXPECT_EQ(header("Event"), "Analisi");
}

TEST_F(ArchiveFlowTest, Chess960GamesTakeTheirNumberFromTheSettingsOrAtRandom) {
  putSettings({{"mode", "two"}, {"variant", "chess960"}, {"chess960Random", false}, {"chess960Id", 518}});
  AppController& app = start();
  app.startNewGame();
  // Position 518 from the settings is expected to be the ordinary starting array with all castling
  // rights.
  EXPECT_EQ(app.game().rootFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(header("Variant"), "Chess960");
  EXPECT_EQ(toastTexts().back(), "Chess960: posizione n. 518.");

  app.settings().set({{"chess960Random", true}});
  // A draw just under 1 is expected to pick the last position number, 959.
  random.queueDoubles({0.999999});
  app.startNewGame();
  EXPECT_EQ(toastTexts().back(), "Chess960: posizione n. 959.");
  EXPECT_TRUE(app.game().chess960());
}

TEST_F(ArchiveFlowTest, RandomColourIsAFairChoiceThatTurnsTheBoard) {
  putSettings({{"mode", "play"}, {"playerColor", "random"}});
  start();
  // A high draw (0.7) is expected to give black and a low one (0.2) white; each case also turns
  // the board and puts the player's name under that colour.
  for (const auto& [draw, side] : std::vector<std::pair<double, char>>{{0.7, 'b'}, {0.2, 'w'}}) {
    random.queueDoubles({draw});
    controller->startNewGame();
    EXPECT_EQ(controller->humanColor(), side);
    EXPECT_EQ(controller->orientation(), side == 'b' ? Orientation::Black : Orientation::White);
    EXPECT_EQ(header(side == 'b' ? "Black" : "White"), "Giocatore");
  }
}

TEST_F(ArchiveFlowTest, SaveToArchiveToastsItsOutcome) {
  AppController& app = start();
  app.saveToArchive();
  // Saving by hand archives even a game without moves and reports it with an Info toast.
  EXPECT_EQ(app.archive().list().size(), 1u) << "saving by hand keeps even a game without moves";
  fillStorage();
  userMoves({"e2e4"});
  // Once storage is full, the manual save fails with an Error toast that names the folder.
  app.saveToArchive();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0], (Toast{"Partita salvata in archivio.", ToastKind::Info}));
  EXPECT_EQ(toasts[1], (Toast{"Impossibile salvare: spazio riservato ai dati esaurito (cartella ~/dati).",
                              ToastKind::Error}));
}

TEST_F(ArchiveFlowTest, FinishedGameThatCannotBeArchivedSaysSo) {
  putSettings({{"mode", "two"}});
  start();
  fillStorage();
  // Fool's mate ends the game, and the archiving that follows the end fails on the full storage.
  userMoves({"f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(toastTexts(), std::vector<std::string>{
                              "Partita conclusa ma non archiviata: spazio riservato ai "
                              "dati esaurito (cartella ~/dati). Esporta il PGN o usa «Svuota archivio»."});
}

TEST_F(ArchiveFlowTest, ArchivedGameReopensInFreeAnalysisWhereItWasLeft) {
  putSettings({{"mode", "play"}});
  RecordingSeams seams;
  AppController& app = start(seams.all());
  userMoves({"e2e4"});
  app.edits().playEngineMove("e7e5");
  // Stepping back leaves e2e4 as the current move, which is where the reopened game is expected to
  // resume.
  app.back();
  app.saveToArchive();
  const std::string archived = app.game().gameId();
  app.startNewGame();
  // A move in the new game makes it worth archiving when openArchived replaces it.
  userMoves({"d2d4"});
  toasts.clear();
  // Clears toasts and the seam log so that only what the reopening does is checked.
  seams.take();

  app.openArchived(archived);
  EXPECT_EQ(app.game().gameId(), archived);
  EXPECT_EQ(app.game().current().uci(), "e2e4");
  EXPECT_EQ(app.settings().get().mode, Mode::Analysis);
  EXPECT_TRUE(app.settings().get().analysisOn);
  EXPECT_EQ(app.archive().list().size(), 2u) << "the game it replaced was archived";
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Partita riaperta dall'archivio (analisi libera)."});
  const std::vector<std::string> log = seams.take();
  // Reopening resets the full review first and refreshes the summary last.
  EXPECT_EQ(log.front(), "review.resetFull");
  EXPECT_EQ(log.back(), "review.refreshSummary");

  toasts.clear();
  // An archive entry whose rootFen cannot be read; start() builds a new core that reads this
  // stored archive.
  putStored(kArchiveKey, R"([{"id":"broken","game":{"v":2,"rootFen":"nonsense","nodes":[]}}])");
  start();
  controller->openArchived("broken");
  controller->openArchived("missing");
  // A broken entry and an unknown id both give the same error toast.
  EXPECT_EQ(toasts, (std::vector<Toast>{{"Partita archiviata non leggibile.", ToastKind::Error},
                                        {"Partita archiviata non leggibile.", ToastKind::Error}}));
}

}  // namespace
}  // namespace quorvel::core
