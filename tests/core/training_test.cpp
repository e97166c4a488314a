// The training on the game's mistakes, driven through the controller on a scripted engine with virtual
// time: quick verdicts, verification searches and their tokens, hints, solutions, stored outcomes, and
// the view part that the training view and the board draw.

#include <gtest/gtest.h>

#include <algorithm>

#include "controller_fixture.h"
#include "core/bridge/command_table.h"
#include "core/bridge/training_parts.h"
#include "core/bridge/view_state.h"
#include "support/scripted_engine.h"

namespace quorvel::core {
namespace {

using analysis::PuzzlePhase;
using analysis::TrainingOutcome;
using chess::Score;

// Builds a controller on a scripted engine with virtual time and a reviewed game holding three
// classified mistakes, so that each test can open a training run on known puzzles.
class TrainingTest : public ControllerTest {
 protected:
  // 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? (g6 was best) 4. Qh3?? (Bxf7+ stored as best; Qxf7 mates)
  // 4... a6? (d5 was best), reviewed.
  AppController& startReviewed() {
    // Two-player mode with live review and analysis off; the tests that count searches expect zero
    // whenever no verification runs.
    putSettings({{"mode", "two"}, {"liveReview", false}, {"analysisOn", false}});
    // The scripted engine answers the handshake, counts every go line in `searches`, and answers
    // stop with a null best move, so a stopped verification still ends.
    factory.setReplies([this](std::string_view line) -> std::vector<std::string> {
      if (line == "uci") return {"id name Scripted", "uciok"};
      if (line == "isready") return {"readyok"};
      if (line.starts_with("go")) ++searches;
      if (line == "stop") return {"bestmove 0000"};
      return {};
    });
    build(
        ControllerPorts{storage, scheduler, confirmation, sounds, random, page, context()},
        EngineSetup{&factory, [](int) { return engine::LaunchOutcome(engine::LaunchPlan{{"engine"}}); }, 4});
    controller->events().on(std::string(controller_event::kToast), [this](const std::optional<Toast>& toast) {
      if (toast) toasts.push_back(*toast);
    });
    // Each training event is logged by name, whatever it carries.
    controller->events().on(std::string(controller_event::kTraining),
                            [this](const auto&) { events.emplace_back("training"); });
    // Lets the engine handshake finish before any move is played.
    scheduler.runReady();
    // The game from the comment above in coordinates: eight plies, ending with Black's a6.
    userMoves({"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5h3", "a7a6"});
    GameEdits& edits = controller->edits();
    const auto line = controller->game().tree().mainline();
    // Node 5 is the position after 3. Bc4, and its evaluation (+20, depth 14, best g7g6) is what
    // the Nf6 puzzle is judged against. The classification sits on the move node itself: node 6 is
    // Nf6, with a 480 cp loss.
    edits.setEval(*line[5], game::Evaluation{Score::centipawns(20), 14, "g7g6"});
    edits.setClassification(*line[6], "blunder", 480, 10);
    // The next two puzzles follow the same pattern: the position after Nf6 stores c4f7 as best for
    // Qh3, and the one after Qh3 stores d7d5 for a6. Three classified moves give the three puzzles
    // that the entry counts.
    edits.setEval(*line[6], game::Evaluation{Score::centipawns(500), 30, "c4f7"});
    edits.setClassification(*line[7], "blunder", 450, 10);
    edits.setEval(*line[7], game::Evaluation{Score::centipawns(50), 5, "d7d5"});
    edits.setClassification(*line[8], "mistake", 120, 40);
    // Drops the move sounds of the setup, so tests hear only what the training plays.
    sounds.clear();
    return *controller;
  }
  Training& training() { return *core->training(); }
  // Only valid while a run is open, since open() is dereferenced without a check.
  const analysis::TrainingRun& run() { return training().open()->run; }
  StoredJson part() { return trainingPart(*core); }
  // Joins the bold part, the text and any hint of the run's message into one string, so a test can
  // check the whole message at once.
  std::string message() {
    const StoredJson message = part()["run"]["message"];
    std::string text = message["strong"].get<std::string>() + message["text"].get<std::string>();
    if (message["hint"].is_string()) text += message["hint"].get<std::string>();
    return text;
  }
  bool answer(std::string_view uci) {
    // A fifth character is the promotion piece: "e7e8q" splits into e7, e8 and 'q'.
    const std::optional<char> promotion = uci.size() > 4 ? std::optional(uci[4]) : std::nullopt;
    const bool accepted = training().trainingMove(uci.substr(0, 2), uci.substr(2, 2), promotion);
    scheduler.runReady();  // a verification's options are settled before its search starts
    return accepted;
  }
  // Searches every line sent to the newest engine, not only the last one.
  bool sent(std::string_view line) const {
    const auto& lines = factory.last()->sent();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string lastSent() const { return factory.last()->sent().back(); }
  // Ends a verification search: the info line carries the score, the bestmove line closes the
  // search, and running the scheduler delivers the result.
  void engineSays(const std::string& info) {
    factory.last()->emit(info);
    factory.last()->emit("bestmove a1a2");
    scheduler.runReady();
  }

  testing::ScriptedEngineChannelFactory factory{scheduler};
  // Number of go lines any scripted engine has received.
  int searches = 0;
};

TEST_F(TrainingTest, TheEntryOffersThePuzzlesAndARunStartsAtTheFirst) {
  AppController& app = startReviewed();
  StoredJson entry = part()["entry"];
  EXPECT_EQ(entry["visible"], true);
  // Three puzzles, one per classified move.
  EXPECT_EQ(entry["label"], "Allenati sugli errori (3)");
  EXPECT_EQ(entry["enabled"], true);
  EXPECT_TRUE(entry["note"].is_null());

  const std::string gameFen = app.game().fen();
  training().startTraining();
  ASSERT_TRUE(app.trainingOpen());
  // While a run is open, the game board takes no user moves.
  EXPECT_FALSE(app.canUserMove());
  EXPECT_EQ(part()["entry"]["label"], "Esci dall'allenamento");
  const StoredJson view = part()["run"];
  EXPECT_EQ(view["title"], "Allenamento sugli errori");
  EXPECT_EQ(view["counter"], "Puzzle 1 di 3");
  EXPECT_EQ(view["score"], "✓ 0 · ✗ 0");
  EXPECT_EQ(view["scoreTooltip"], "Riusciti 0, falliti 0 su 3");
  EXPECT_EQ(view["dots"][2]["tooltip"], "4... a6 — da fare");
  EXPECT_EQ(message(), "Tocca al Nero: trova la mossa migliore.");
  EXPECT_EQ(view["context"], "In partita: 3... Nf6 (Svista, \u2212480 cp)");
  // The first puzzle is Black's Nf6, so the board faces Black and shows White's Bc4 as the last
  // move.
  EXPECT_EQ(view["board"]["orientation"], "black");
  EXPECT_EQ(view["board"]["lastMove"], StoredJson::array({"f1", "c4"}));
  EXPECT_TRUE(view["board"]["dests"].contains("g8"));
  // e4 holds a White pawn, while Black is to move.
  EXPECT_FALSE(view["board"]["dests"].contains("e4")) << "only the mover's pieces";
  EXPECT_EQ(app.game().fen(), gameFen) << "the game is never changed";
}

TEST_F(TrainingTest, WithoutPuzzlesOrEngineTrainingDoesNotStart) {
  // Here the controller starts without the scripted engine, and starting is refused with the
  // engine toast.
  ControllerTest::start();
  core->training()->startTraining();
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Engine non disponibile."});

  startReviewed();
  // With no classifications there is nothing to train on: the entry hides, and starting is refused
  // with a toast.
  controller->edits().clearClassifications();
  EXPECT_EQ(part()["entry"]["visible"], false);
  training().startTraining();
  EXPECT_FALSE(controller->trainingOpen());
  EXPECT_EQ(toastTexts().back(), "Nessun errore su cui allenarsi: analizza prima la partita.");
}

TEST_F(TrainingTest, QuickVerdictsForTheBestMoveAndTheMovePlayed) {
  startReviewed();
  training().startTraining();
  // e2e4 moves a White piece while Black is to move, and g8g5 is no legal move. Each one is
  // refused with an error sound and no search.
  EXPECT_FALSE(answer("e2e4")) << "not the mover's piece";
  EXPECT_FALSE(answer("g8g5")) << "illegal";
  EXPECT_EQ(sounds.kinds(), (std::vector{SoundKind::Error, SoundKind::Error}));
  sounds.clear();

  // The move played in the game: wrong at once, with the game's loss.
  ASSERT_TRUE(answer("g8f6"));
  // The game's own move is judged by its stored loss, so no engine search is needed.
  EXPECT_EQ(searches, 0);
  EXPECT_EQ(run().current().outcome, TrainingOutcome::Failed);
  EXPECT_EQ(message(), "✗ Nf6 — Non è la mossa giusta (\u2212480 cp). Riprova.");
  EXPECT_EQ(part()["run"]["board"]["shapes"],
            StoredJson::parse(R"([{"from":"g8","to":"f6","brush":"red"}])"));
  EXPECT_EQ(part()["run"]["board"]["fen"], run().puzzle().fen) << "back at the puzzle";
  EXPECT_EQ(sounds.kinds(), (std::vector{SoundKind::Move, SoundKind::Error}));

  // The best move afterwards: solved on the board, but the outcome stays failed.
  ASSERT_TRUE(answer("g7g6"));
  EXPECT_EQ(run().current().phase, PuzzlePhase::Solved);
  EXPECT_EQ(message(), "✓ g6 — Corretto: è la mossa migliore.");
  EXPECT_EQ(part()["run"]["dots"][0]["state"], "failed");
  // The stored result for the game keeps the first verdict, Failed.
  EXPECT_EQ(controller->puzzleResults().get(controller->game().gameId()).begin()->second,
            PuzzleOutcome::Failed);
  // A solved puzzle no longer offers the solution.
  EXPECT_EQ(part()["run"]["mayReveal"], false);
  EXPECT_EQ(searches, 0);
}

TEST_F(TrainingTest, AnotherMoveIsVerifiedAndAcceptedWithinFiftyCentipawns) {
  startReviewed();
  training().startTraining();
  ASSERT_TRUE(answer("d8e7"));
  EXPECT_EQ(run().current().phase, PuzzlePhase::Checking);
  EXPECT_EQ(message(), "Verifica di Qe7…");
  // A verification searches the position after the answer to depth 14, the same depth as the
  // stored evaluation.
  EXPECT_EQ(lastSent(), "go depth 14");
  EXPECT_TRUE(training().verifying());
  // White to move after the answer: +50 for White is 30 cp worse for Black than the best line (+20).
  engineSays("info depth 14 multipv 1 score cp 50 pv a2a3");
  // 30 cp is within the 50 cp allowance, so Qe7 counts as solved and the score goes to one.
  EXPECT_EQ(run().current().phase, PuzzlePhase::Solved);
  EXPECT_EQ(message(), "✓ Qe7 — Corretto: vale quanto la migliore (g6, \u221230 cp).");
  EXPECT_EQ(part()["run"]["score"], "✓ 1 · ✗ 0");
  EXPECT_EQ(part()["run"]["board"]["lastMove"], StoredJson::array({"d8", "e7"}));
  EXPECT_EQ(part()["run"]["board"]["canMove"], false);
}

TEST_F(TrainingTest, FiftyOneCentipawnsWorseFailsAndMayBeTriedAgain) {
  startReviewed();
  training().startTraining();
  ASSERT_TRUE(answer("d8e7"));
  sounds.clear();
  // +71 for White is 71 − 20 = 51 cp worse for Black, one past the allowance.
  engineSays("info depth 14 multipv 1 score cp 71 pv a2a3");
  // The run goes back to Solve, so another answer may be tried, while the outcome is already
  // Failed.
  EXPECT_EQ(run().current().phase, PuzzlePhase::Solve);
  EXPECT_EQ(run().current().outcome, TrainingOutcome::Failed);
  EXPECT_EQ(message(), "✗ Qe7 — Non è la mossa giusta (\u221251 cp). Riprova.");
  EXPECT_EQ(sounds.kinds(), std::vector{SoundKind::Error});
}

TEST_F(TrainingTest, AMatingAnswerIsJudgedWithoutASearch) {
  startReviewed();
  training().startTraining();
  // The second puzzle is White's Qh3, so the board turns to White.
  training().trainingGoto(1);
  EXPECT_EQ(part()["run"]["board"]["orientation"], "white");
  // Qxf7 is mate in the puzzle position and is judged on the board without a search.
  ASSERT_TRUE(answer("h5f7"));
  EXPECT_EQ(searches, 0);
  EXPECT_EQ(run().current().outcome, TrainingOutcome::Solved);
  EXPECT_EQ(part()["run"]["board"]["check"], true);
  EXPECT_EQ(sounds.kinds().front(), SoundKind::Check);
}

TEST_F(TrainingTest, HintAndSolution) {
  startReviewed();
  training().startTraining();
  // The hint marks only the from square of the best move, decides nothing, and can be used once.
  training().trainingHint();
  EXPECT_EQ(message(), "Tocca al Nero: trova la mossa migliore. Muovi il pezzo cerchiato.");
  EXPECT_EQ(part()["run"]["board"]["shapes"], StoredJson::parse(R"([{"from":"g7","brush":"green"}])"));
  EXPECT_EQ(part()["run"]["mayHint"], false);
  EXPECT_FALSE(run().current().outcome) << "a hint decides nothing";

  // Revealing plays the solution on the board, draws the full arrow and records the puzzle as
  // failed in the stored results.
  training().trainingReveal();
  EXPECT_EQ(message(), "Soluzione: g6 (puzzle fallito)");
  EXPECT_EQ(part()["run"]["board"]["shapes"],
            StoredJson::parse(R"([{"from":"g7","to":"g6","brush":"green"}])"));
  EXPECT_EQ(part()["run"]["board"]["lastMove"], StoredJson::array({"g7", "g6"}));
  EXPECT_EQ(controller->puzzleResults().tally(controller->game().gameId()), (PuzzleTally{0, 1}));
}

TEST_F(TrainingTest, ClosingOrRevealingDuringAVerificationDropsItsResult) {
  AppController& app = startReviewed();
  training().startTraining();
  ASSERT_TRUE(answer("d8e7"));
  // Stopping during a verification sends stop to the engine, and the result that still arrives
  // afterwards must store nothing.
  training().stopTraining();
  EXPECT_FALSE(app.trainingOpen());
  EXPECT_TRUE(sent("stop"));
  scheduler.runReady();
  factory.last()->emit("info depth 14 multipv 1 score cp 50 pv a2a3");
  factory.last()->emit("bestmove a2a3");
  scheduler.runReady();
  // No result was stored for the game.
  EXPECT_TRUE(controller->puzzleResults().get(app.game().gameId()).empty());

  training().startTraining();
  ASSERT_TRUE(answer("d8e7"));
  // Revealing while the check runs fails the puzzle at once.
  training().trainingReveal();
  EXPECT_EQ(run().current().phase, PuzzlePhase::Revealed);
  engineSays("info depth 14 multipv 1 score cp 50 pv a2a3");
  EXPECT_EQ(run().current().phase, PuzzlePhase::Revealed) << "a late result has no effect";
  EXPECT_EQ(run().current().outcome, TrainingOutcome::Failed);
}

TEST_F(TrainingTest, AVerificationWithoutAnyInfoForgetsTheAnswer) {
  startReviewed();
  training().startTraining();
  ASSERT_TRUE(answer("d8e7"));
  // A search that ends without an info line gives no score to judge by, so the answer is dropped
  // without a verdict.
  factory.last()->emit("bestmove a2a3");
  scheduler.runReady();
  EXPECT_EQ(run().current().phase, PuzzlePhase::Solve);
  EXPECT_FALSE(run().current().last);
  EXPECT_FALSE(run().current().outcome);
  EXPECT_FALSE(training().verifying());
}

TEST_F(TrainingTest, AnEngineLostBeforeTheCheckCannotVerify) {
  startReviewed();
  training().startTraining();
  // The engine channel fails after the run has opened: the legal answer is still taken, but it
  // cannot be checked.
  factory.last()->fail("gone");
  scheduler.runReady();
  ASSERT_TRUE(answer("d8e7"));
  EXPECT_EQ(toastTexts().back(), "Engine non disponibile: impossibile verificare la mossa.");
  EXPECT_EQ(run().current().phase, PuzzlePhase::Solve);
  EXPECT_FALSE(run().current().outcome);
}

TEST_F(TrainingTest, AGameResetClosesTheRun) {
  AppController& app = startReviewed();
  training().startTraining();
  ASSERT_TRUE(app.archiveCurrent());
  // Starting a new game must close the open run.
  app.startNewGame();
  scheduler.runReady();
  EXPECT_FALSE(app.trainingOpen());
}

TEST_F(TrainingTest, ReopeningResumesAtTheFirstUnsolvedAndShowsEarlierResults) {
  AppController& app = startReviewed();
  training().startTraining();
  // Puzzle 0 is solved with g6 and puzzle 1 with Qxf7, which leaves puzzle 2 unsolved.
  ASSERT_TRUE(answer("g7g6"));
  training().trainingNext();
  EXPECT_EQ(run().index(), 1u);
  ASSERT_TRUE(answer("c4f7"));
  training().stopTraining();
  EXPECT_EQ(part()["entry"]["note"], "Allenamento su questa partita: 2 riusciti, 0 falliti (su 3).");

  training().startTraining();
  EXPECT_EQ(run().index(), 2u);
  EXPECT_EQ(part()["run"]["dots"][0]["state"], "todo");
  training().trainingGoto(0);
  EXPECT_EQ(part()["run"]["context"],
            "In partita: 3... Nf6 (Svista, \u2212480 cp) · l'ultima volta: riuscito");
  // Moving between puzzles never moves the game, which stays at the end of its mainline.
  EXPECT_EQ(app.game().fen(),
            game::positionAt(app.game().tree(), *app.game().tree().mainline().back(), false)->fen());
}

TEST_F(TrainingTest, AFullStorageIsReportedAndTheRunGoesOn) {
  startReviewed();
  training().startTraining();
  // Every write fails from now on. The reveal still fails the puzzle in the run, and only a toast
  // reports the lost write.
  storage.setFailing(true);
  training().trainingReveal();
  EXPECT_EQ(toastTexts().back(),
            "Impossibile salvare l'esito del puzzle: scrittura non riuscita (I/O error).");
  EXPECT_EQ(run().current().outcome, TrainingOutcome::Failed);
  // These steps leave all three puzzles revealed, so the run completes with none solved even
  // though none of the outcomes could be stored.
  training().trainingNext();
  training().trainingNext();
  training().trainingReveal();
  training().trainingNext();
  training().trainingReveal();
  EXPECT_EQ(part()["run"]["completed"], "Allenamento completato: 0 riusciti su 3.");
}

TEST_F(TrainingTest, OneRunOverEveryArchivedGame) {
  AppController& app = startReviewed();
  const std::string first = app.game().gameId();
  // After archiving and starting a new game, the current game has no puzzles, but the archive
  // holds three.
  ASSERT_TRUE(app.archiveCurrent());
  app.startNewGame();
  scheduler.runReady();
  EXPECT_EQ(part()["entry"]["visible"], false);
  EXPECT_EQ(part()["entry"]["allVisible"], true);
  EXPECT_EQ(part()["entry"]["allLabel"], "Allenati su tutte le partite (3)");

  training().startTrainingAll();
  ASSERT_TRUE(app.trainingOpen());
  EXPECT_EQ(part()["run"]["title"], "Allenamento su tutte le partite");
  // The source line names the game the puzzle comes from.
  EXPECT_EQ(part()["run"]["source"], "Da: Bianco – Nero, 2024.03.05");
  training().trainingReveal();
  EXPECT_EQ(app.puzzleResults().tally(first), (PuzzleTally{0, 1})) << "stored under the puzzle's own game";
}

TEST_F(TrainingTest, ThePageDrivesTheRunThroughCommands) {
  AppController& app = startReviewed();
  // Sends commands the way the page does and keeps the reply each one gives.
  const CommandTable table(*core);
  auto call = [&](std::string_view op, const StoredJson& args) {
    // Starts as an error, so a command that never replies still fails the check.
    CommandResult result = CommandError{"no reply"};
    table.dispatch(op, args, [&](CommandResult reply) { result = std::move(reply); });
    return result;
  };
  // Each of these is refused: a negative or fractional index, a move without a target square, a
  // king as the promotion piece, and the all-games start in this state.
  for (const auto& [op, args] : std::vector<std::pair<std::string, StoredJson>>{
           {"trainingGoto", {{"index", -1}}},
           {"trainingGoto", {{"index", 1.5}}},
           {"trainingMove", {{"from", "g7"}}},
           {"trainingMove", {{"from", "g7"}, {"to", "g6"}, {"promotion", "k"}}},
           {"startTraining", {{"all", true}}},
       }) {
    EXPECT_TRUE(std::holds_alternative<CommandError>(call(op, args))) << op << " " << args.dump();
  }
  // None of the refused commands opened a run.
  EXPECT_FALSE(app.trainingOpen());
  call("startTraining", StoredJson::object());
  ASSERT_TRUE(app.trainingOpen());
  EXPECT_EQ(std::get<StoredJson>(call("trainingMove", {{"from", "g7"}, {"to", "g6"}})), true);
  // Index 7 is past the three puzzles, so the run stays where it was.
  call("trainingGoto", {{"index", 7}});
  EXPECT_EQ(run().index(), 0u) << "out of range";
  call("trainingNext", StoredJson::object());
  EXPECT_EQ(run().index(), 1u);
  call("stopTraining", StoredJson::object());
  EXPECT_FALSE(app.trainingOpen());
}

}  // namespace
}  // namespace quorvel::core
