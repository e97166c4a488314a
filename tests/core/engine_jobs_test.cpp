// The controller's own engine jobs and game clock, on a scripted engine with virtual time.

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "core/bridge/engine_parts.h"
#include "core/bridge/position_part.h"
#include "support/scripted_engine.h"

namespace quorvel::core {
namespace {

class EngineJobsTest : public ControllerTest {
 protected:
  AppController& startWithEngine(StoredJson settings, EngineSetup setup = {}) {
    putSettings(settings);
    factory.setReplies([this](std::string_view line) -> std::vector<std::string> {
      if (line == "uci")
        return {"id name Scripted", "option name Threads type spin default 1 min 1 max 64", "uciok"};
      if (line == "isready") return {"readyok"};
      if (line == "stop" && answersStop) return {"bestmove 0000"};
      return {};
    });
    build(ControllerPorts{storage, scheduler, confirmation, sounds, random, page, context()},
          withBuiltIn(std::move(setup)));
    for (std::string_view name : {controller_event::kAnalysis, controller_event::kEngine,
                                  controller_event::kReview, controller_event::kClock}) {
      controller->events().on(std::string(name), [this, name](const auto&) { events.emplace_back(name); });
    }
    controller->events().on(std::string(controller_event::kToast), [this](const std::optional<Toast>& toast) {
      if (toast) toasts.push_back(*toast);
    });
    scheduler.runReady();
    return *controller;
  }
  EngineSetup withBuiltIn(EngineSetup setup) {
    setup.factory = &factory;
    if (!setup.plan) setup.plan = [](int) { return engine::LaunchOutcome(engine::LaunchPlan{{"engine"}}); };
    setup.processors = 4;
    return setup;
  }
  std::string lastSent() const { return factory.last()->sent().back(); }
  int count(std::string_view event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  testing::ScriptedEngineChannelFactory factory{scheduler};
  bool answersStop = true;
};

TEST_F(EngineJobsTest, EngineAnswersTheUsersMove) {
  AppController& app = startWithEngine({{"mode", "play"}, {"liveReview", false}});
  EXPECT_EQ(core->engineJobs()->status().phase, "ready");
  userMoves({"e2e4"});
  scheduler.runReady();  // options first, then the search
  EXPECT_EQ(lastSent(), "go movetime 1000");
  EXPECT_EQ(enginePart(*core)["texts"]["status"], "Quorvel sta pensando…");
  factory.last()->emit("bestmove e7e5");
  scheduler.runReady();
  EXPECT_EQ(app.game().current().uci(), "e7e5");
  EXPECT_TRUE(app.canUserMove());
  // Threads are capped by the machine; the limits reach the panels.
  EXPECT_EQ(enginePart(*core)["limits"]["threadsMax"], 4);
}

// The settings' "Motore": an executable chosen in the window is remembered and started; a page without a
// chooser (serve mode) cannot choose one, and an engine fixed for the run cannot be changed.
TEST_F(EngineJobsTest, ChosenEngineIsRememberedAndStarted) {
  std::optional<EngineSetup::PickedPath> picking;
  EngineSetup setup;
  setup.planChosen = [](const std::string& path) {
    return engine::LaunchOutcome(engine::LaunchPlan{.arguments = {path}, .builtIn = false});
  };
  setup.pickExecutable = [&picking](EngineSetup::PickedPath done) { picking = std::move(done); };
  startWithEngine({{"mode", "two"}, {"liveReview", false}}, setup);
  EXPECT_EQ(enginePart(*core)["choice"]["value"], "builtin");
  ASSERT_TRUE(core->engineJobs()->chooseOther());
  ASSERT_TRUE(picking);
  (*picking)(std::nullopt);  // cancelled: nothing changes
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"engine"});
  core->engineJobs()->chooseOther();
  (*picking)("/opt/uci/my-engine");
  scheduler.runReady();
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"/opt/uci/my-engine"});
  EXPECT_EQ(storage.values().at(std::string(kEnginePathKey)), "/opt/uci/my-engine");
  StoredJson part = enginePart(*core);
  EXPECT_EQ(part["choice"]["value"], "other");
  EXPECT_EQ(part["name"], "Scripted");  // the name the engine announced
  EXPECT_EQ(part["texts"]["pill"], "Scripted pronto");

  // The next run starts the chosen engine; going back to the built-in one forgets it.
  dropCore();
  startWithEngine({{"mode", "two"}, {"liveReview", false}}, setup);
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"/opt/uci/my-engine"});
  core->engineJobs()->chooseBuiltIn();
  scheduler.runReady();
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"engine"});
  EXPECT_FALSE(storage.values().contains(std::string(kEnginePathKey)));

  // Serve mode: no chooser, so "other" is refused; the note says why.
  setup.pickExecutable = nullptr;
  dropCore();
  startWithEngine({{"mode", "two"}, {"liveReview", false}}, setup);
  EXPECT_FALSE(core->engineJobs()->chooseOther());
  part = enginePart(*core);
  EXPECT_FALSE(part["choice"]["mayPick"]);
  EXPECT_TRUE(part["choice"]["mayChoose"]);
  EXPECT_NE(part["choice"]["note"], "");

  // Fixed by the environment: the stored choice is left alone and nothing may be chosen.
  putStored(kEnginePathKey, "/opt/uci/my-engine");
  dropCore();
  startWithEngine({{"mode", "two"}, {"liveReview", false}});
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"engine"});
  EXPECT_FALSE(enginePart(*core)["choice"]["mayChoose"]);
  EXPECT_EQ(storage.values().at(std::string(kEnginePathKey)), "/opt/uci/my-engine");
}

// One thread: the built-in engine's single-threaded build, which offers the threaded build's range;
// raising "Thread" starts the threaded build with it.
TEST_F(EngineJobsTest, OneThreadRunsTheSingleThreadedBuildUntilMoreAreAsked) {
  std::vector<int> asked;
  EngineSetup setup;
  setup.plan = [&asked](int threads) {
    asked.push_back(threads);
    return engine::LaunchOutcome(threads == 1
                                     ? engine::LaunchPlan{.arguments = {"single"}, .threadedOnRestart = true}
                                     : engine::LaunchPlan{.arguments = {"threaded"}});
  };
  AppController& app = startWithEngine({{"mode", "two"}, {"liveReview", false}}, setup);
  EXPECT_EQ(asked, std::vector<int>{1});
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"single"});
  EXPECT_EQ(enginePart(*core)["limits"]["threadsMax"], 4);
  EXPECT_TRUE(toasts.empty());  // a choice, not a fallback to report

  app.settings().set(StoredJson{{"hash", 32}});
  scheduler.runReady();
  EXPECT_EQ(asked.size(), 1u);  // other options need no new start

  app.settings().set(StoredJson{{"threads", 3}});
  scheduler.runReady();
  EXPECT_EQ(asked, (std::vector<int>{1, 3}));
  EXPECT_EQ(factory.last()->arguments(), std::vector<std::string>{"threaded"});
  EXPECT_EQ(core->engineJobs()->status().phase, "ready");
  const std::vector<std::string>& sent = factory.last()->sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "setoption name Threads value 3"), sent.end());
}

TEST_F(EngineJobsTest, FloodOfInfosCostsOneRedrawPer90Ms) {
  AppController& app =
      startWithEngine({{"mode", "analysis"}, {"analysisOn", true}, {"liveReview", false}, {"multiPv", 2}});
  EXPECT_EQ(lastSent(), "go depth 24");
  events.clear();
  for (int i = 0; i < 5000; ++i) {
    factory.last()->emit("info depth " + std::to_string(6 + i % 10) + " multipv " +
                         std::to_string(1 + i % 2) + " score cp " + std::to_string(i % 50) +
                         " nodes 10 nps 2345600 pv e2e4 e7e5");
  }
  factory.last()->emit(std::string(1 << 20, 'i'));
  EXPECT_EQ(count(controller_event::kAnalysis), 0);
  scheduler.advance(89);
  EXPECT_EQ(count(controller_event::kAnalysis), 0);
  scheduler.advance(1);
  EXPECT_EQ(count(controller_event::kAnalysis), 1);
  const StoredJson part = analysisPart(*core);
  ASSERT_EQ(part["lines"].size(), 2u);
  EXPECT_EQ(part["lines"][0]["moves"][0]["san"], "e4");
  EXPECT_EQ(part["arrows"][0]["brush"], "green");
  EXPECT_EQ(enginePart(*core)["texts"]["status"], "Analisi in corso · prof. 15 · 2.35 Mn/s");
  ASSERT_TRUE(app.game().current().eval);
  EXPECT_GE(app.game().current().eval->depth, 6);
  // An autosave follows the batch within 1500 ms.
  EXPECT_TRUE(app.saveDue());
}

TEST_F(EngineJobsTest, LiveReviewClassifiesTheMoveJustPlayed) {
  AppController& app = startWithEngine({{"mode", "two"}, {"liveReview", true}, {"reviewDepth", 6}});
  // The start position is reviewed first.
  EXPECT_EQ(lastSent(), "go depth 6");
  factory.last()->emit("info depth 6 multipv 1 score cp 30 pv e2e4");
  factory.last()->emit("bestmove e2e4");
  scheduler.runReady();
  userMoves({"a2a3"});
  EXPECT_EQ(lastSent(), "go depth 6");
  factory.last()->emit("info depth 6 multipv 1 score cp 60 pv e7e5");  // Black to move: White −60
  factory.last()->emit("bestmove e7e5");
  scheduler.runReady();
  const game::GameNode& node = app.game().current();
  ASSERT_TRUE(node.category);
  EXPECT_EQ(*node.category, "inaccuracy");
  EXPECT_EQ(node.cpLoss, 90);
  EXPECT_GE(count(controller_event::kReview), 1);
}

TEST_F(EngineJobsTest, FailureShowsTheErrorAndRetryBringsTheEngineBack) {
  startWithEngine({{"mode", "two"}, {"analysisOn", true}, {"liveReview", false}});
  factory.last()->fail("killed by signal 9");
  scheduler.runReady();
  EXPECT_EQ(core->engineJobs()->status().phase, "error");
  EXPECT_EQ(toastTexts().back(),
            "Quorvel non disponibile: Errore del processo di Quorvel: killed by signal 9");
  const StoredJson part = enginePart(*core);
  EXPECT_EQ(part["texts"]["pill"], "Quorvel: errore");
  EXPECT_EQ(part["texts"]["alert"],
            "⚠ Quorvel si è interrotto: Errore del processo di Quorvel: killed by signal 9. Puoi comunque "
            "usare la "
            "scacchiera in modalità \"Due giocatori\".");
  userMoves({"e2e4"});  // two-player play goes on
  core->engineJobs()->startEngine();
  scheduler.runReady();
  EXPECT_EQ(core->engineJobs()->status().phase, "ready");
  EXPECT_EQ(factory.engines().size(), 2u);
  EXPECT_EQ(lastSent(), "go depth 24");
}

// Against a clock the engine gets a move-time bound beside the clock times, tighter when weakened; its
// time is held while it is down and flows again once it is back.
TEST_F(EngineJobsTest, EngineClockIsBoundedAndHeldWhileTheEngineIsDown) {
  AppController& app = startWithEngine({{"mode", "play"},
                                        {"liveReview", false},
                                        {"clockOn", true},
                                        {"clockPreset", "3+2"},
                                        {"playerColor", "white"},
                                        {"skill", 10}});
  userMoves({"e2e4"});
  scheduler.runReady();
  EXPECT_EQ(lastSent(), "go movetime 5500 wtime 180000 btime 180000 winc 2000 binc 2000");
  scheduler.advance(1000);
  factory.last()->fail("killed by signal 9");
  scheduler.runReady();
  EXPECT_EQ(enginePart(*core)["texts"]["alert"],
            "⚠ Quorvel si è interrotto: Errore del processo di Quorvel: killed by signal 9. Puoi comunque "
            "usare la scacchiera in modalità \"Due giocatori\".");
  scheduler.advance(60000);
  EXPECT_FALSE(app.game().status().over);
  EXPECT_EQ(clockPart(*core)["black"]["ms"], 179000);
  EXPECT_FALSE(clockPart(*core)["running"].is_string());
  core->engineJobs()->startEngine();
  scheduler.runReady();
  EXPECT_EQ(clockPart(*core)["running"], "b");
  EXPECT_EQ(lastSent(), "go movetime 5475 wtime 180000 btime 179000 winc 2000 binc 2000");
  scheduler.advance(2000);
  EXPECT_EQ(clockPart(*core)["black"]["ms"], 177000);
}

// A search the engine drops without a change of job (the engine was replaced) is asked for again.
TEST_F(EngineJobsTest, DroppedSearchIsAskedForAgain) {
  AppController& app = startWithEngine({{"mode", "play"}, {"liveReview", false}, {"playerColor", "white"}});
  userMoves({"e2e4"});
  scheduler.runReady();
  EXPECT_EQ(lastSent(), "go movetime 1000");
  // Silent past its deadline and deaf to "stop": the engine is replaced and the move asked again there.
  answersStop = false;
  scheduler.advance(7000 + engine::EngineController::kStopWatchdogMs);
  scheduler.runReady();
  ASSERT_EQ(factory.engines().size(), 2u);
  EXPECT_EQ(lastSent(), "go movetime 1000");
  EXPECT_EQ(enginePart(*core)["texts"]["status"], "Quorvel sta pensando…");
  factory.last()->emit("bestmove e7e5");
  scheduler.runReady();
  EXPECT_EQ(app.game().current().uci(), "e7e5");
  EXPECT_TRUE(toasts.empty());
}

TEST_F(ControllerTest, WithoutAnEngineTheStateSaysSo) {
  start();
  EXPECT_EQ(core->engineJobs()->status().phase, "error");
  EXPECT_EQ(analysisPart(*core)["note"], "Engine non disponibile: nessun motore configurato");
  userMoves({"e2e4"});
}

TEST_F(ControllerTest, ClockChargesMovesWithIncrementAndFalls) {
  putSettings({{"mode", "two"}, {"clockOn", true}, {"clockPreset", "3+2"}});
  AppController& app = start();
  userMoves({"e2e4"});
  EXPECT_EQ(clockPart(*core)["white"]["text"], "3:00");
  scheduler.advance(10000);
  userMoves({"e7e5"});
  EXPECT_EQ(app.game().current().clk, 172000);
  EXPECT_EQ(clockPart(*core)["black"]["text"], "2:52");
  EXPECT_EQ(clockPart(*core)["running"], "w");
  scheduler.advance(180000);
  EXPECT_TRUE(app.game().status().over);
  EXPECT_EQ(clockPart(*core)["flagged"], "w");
  EXPECT_FALSE(app.canUserMove());
  // Undo restores both clocks from the moves' readings.
  app.undoMove();
  EXPECT_FALSE(clockPart(*core)["flagged"].is_string());
  EXPECT_EQ(clockPart(*core)["white"]["ms"], 180000);
}

// A new game after a loss on time is playable at once: the position drawn for it offers moves, whether
// the clock stays on or was switched off meanwhile.
TEST_F(ControllerTest, NewGameAfterALossOnTimeHasALiveBoard) {
  for (const bool clockStaysOn : {true, false}) {
    SCOPED_TRACE(clockStaysOn);
    putSettings(
        {{"mode", "two"}, {"clockOn", true}, {"clockPreset", "custom"}, {"clockBase", 1}, {"clockInc", 0}});
    storage.remove(kCurrentGameKey);
    AppController& app = start();
    userMoves({"e2e4"});
    scheduler.advance(61000);
    ASSERT_TRUE(app.game().status().over);
    if (!clockStaysOn) app.settings().set(StoredJson{{"clockOn", false}});
    std::vector<bool> drawnMayMove;
    app.events().on(std::string(controller_event::kPosition), [&](const auto&) {
      drawnMayMove.push_back(positionPart(app, app.settings().get())["canUserMove"].get<bool>());
    });
    app.startNewGame(std::nullopt, false, {});
    scheduler.runReady();
    ASSERT_FALSE(drawnMayMove.empty());
    EXPECT_TRUE(drawnMayMove.back());
    EXPECT_TRUE(app.userMove("e2", "e4", std::nullopt));
  }
}

}  // namespace
}  // namespace quorvel::core
