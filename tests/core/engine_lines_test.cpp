// What the engine is told, as one table: the options and the "go" line of each job follow the settings,
// the engine's announced limits, the live clock and where the user looks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "controller_fixture.h"
#include "core/bridge/engine_parts.h"
#include "core/bridge/settings_form_part.h"
#include "support/scripted_engine.h"

namespace quorvel::core {
namespace {

// Fixture for the engine-line cases. The using-declarations make the base's scheduler and
// userMoves public, so each case's act lambda can drive the controller through the fixture
// reference it receives.
class EngineLinesTest : public ControllerTest {
 public:
  using ControllerTest::scheduler;
  using ControllerTest::userMoves;

  // Starts the controller on a scripted engine that announces `options` and answers nothing else.
  AppController& startWith(const StoredJson& settings, std::vector<std::string> options) {
    // The settings are stored before build, so the controller reads them when it starts.
    putSettings(settings);
    // The options are captured by copy, so the reply script does not depend on the parameter
    // living past this call.
    factory.setReplies([options](std::string_view line) -> std::vector<std::string> {
      // The handshake answers "uci" with every announced option line, then "uciok". These lines
      // carry the limits that the settings are clamped against.
      if (line == "uci") {
        std::vector<std::string> reply = options;
        reply.push_back("uciok");
        return reply;
      }
      if (line == "isready") return {"readyok"};
      // A stop is answered with a null best move, so a stopped search ends.
      if (line == "stop") return {"bestmove 0000"};
      // Every other line, "go" included, gets no reply, so a search stays open until stopped. The
      // cases look only at what was sent.
      return {};
    });
    EngineSetup setup;
    setup.factory = &factory;
    // The launch plan always succeeds with the single argument "engine", whatever the int passed.
    setup.plan = [](int) { return engine::LaunchOutcome(engine::LaunchPlan{{"engine"}}); };
    setup.processors = 4;
    build(ControllerPorts{storage, scheduler, confirmation, sounds, random, page, context()},
          std::move(setup));
    // Lets the handshake and the first setoption lines finish before a case acts.
    scheduler.runReady();
    return *controller;
  }
  // Reads from the most recently created channel, so after a restart this is the new engine's
  // list.
  std::vector<std::string> sent() const { return factory.last()->sent(); }
  std::size_t mark() const { return sent().size(); }
  // from is clamped to the list size, so a stale mark gives an empty list rather than an iterator
  // past the end. For example, from 10 with 6 lines sent gives begin+6, which is end.
  std::vector<std::string> sentSince(std::size_t from) const {
    const std::vector<std::string> all = sent();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  // Constructed after the base class, so the base's scheduler already exists when the factory
  // binds to it.
  testing::ScriptedEngineChannelFactory factory{scheduler};
};

// Option lines with Hash capped at 64, Skill Level 0 to 20 and an Elo range of 1320 to 3190. The
// hash case depends on the cap of 64.
const std::vector<std::string> kStockfishLike = {
    "option name Hash type spin default 16 min 1 max 64",
    "option name Threads type spin default 1 min 1 max 64",
    "option name Skill Level type spin default 20 min 0 max 20",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1320 min 1320 max 3190",
};

// Each case starts from no saved game and runs its act. Its expected lines must then appear in
// order among all sent lines, with other lines allowed between them, and none of its never lines
// may appear at all.
TEST_F(EngineLinesTest, WhatTheEngineIsTold) {
  struct Case {
    const char* name;
    StoredJson settings;
    std::vector<std::string> options;
    std::function<void(EngineLinesTest&, AppController&)> act;
    std::vector<std::string> expected;  // in this order among the lines sent after the start
    std::vector<std::string> never;
  };
  // White plays e4, so the engine is asked for Black's reply.
  const auto userE4 = [](EngineLinesTest& t, AppController&) {
    t.userMoves({"e2e4"});
    t.scheduler.runReady();
  };
  const StoredJson play{{"mode", "play"}, {"playerColor", "white"}, {"liveReview", false}};
  // base is taken by value, so play stays unchanged. update merges more over it, and keys in more
  // win.
  auto with = [](StoredJson base, const StoredJson& more) {
    base.update(more);
    return base;
  };
  // Worked values: an Elo of 3000 becomes 2850, the announced maximum. A hash of 256 becomes 64.
  // The clock preset 1+0 gives each side 60000 ms with no increment. Skill 5 or 3 sends the skill
  // option and turns limited strength off.
  const std::vector<Case> cases = {
      {"skill level",
       with(play, {{"skill", 5}}),
       kStockfishLike,
       userE4,
       {"setoption name Skill Level value 5", "setoption name UCI_LimitStrength value false",
        "go movetime 1000"},
       {}},
      {"limited strength at a rating, clamped to the engine's range",
       with(play, {{"limitStrength", true}, {"elo", 3000}, {"moveMode", "depth"}, {"moveDepth", 7}}),
       {"option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 1500 min 1350 max 2850"},
       userE4,
       {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2850", "go depth 7"},
       {}},
      {"the live clock's times, with the bound of a weakened engine",
       with(play, {{"clockOn", true}, {"clockPreset", "1+0"}, {"skill", 3}}),
       kStockfishLike,
       [](EngineLinesTest& t, AppController&) {
         t.userMoves({"e2e4"});
         t.scheduler.runReady();
       },
       {"go movetime 1500 wtime 60000 btime 60000 winc 0 binc 0"},
       {}},
      {"hash clamped to the engine's maximum",
       with(play, {{"hash", 256}}),
       kStockfishLike,
       [](EngineLinesTest&, AppController&) {},
       {"setoption name Hash value 64"},
       {}},
      {"no threads for an engine without the option",
       with(play, {{"threads", 2}}),
       {"option name Hash type spin default 16 min 1 max 64"},
       userE4,
       {"go movetime 1000"},
       {"setoption name Threads value 1", "setoption name Threads value 2"}},
      {"a change of lines restarts the analysis",
       StoredJson{{"mode", "analysis"}, {"analysisOn", true}, {"multiPv", 3}, {"liveReview", false}},
       kStockfishLike,
       [](EngineLinesTest& t, AppController& app) {
         // Going from three lines to two while analysis runs must stop the search, set the new
         // MultiPV and search again.
         app.settings().set(StoredJson{{"multiPv", 2}});
         t.scheduler.runReady();
       },
       {"setoption name MultiPV value 3", "go depth 24", "stop", "setoption name MultiPV value 2",
        "go depth 24"},
       {}},
      {"no engine move while the user looks back",
       play,
       kStockfishLike,
       [](EngineLinesTest& t, AppController& app) {
         t.userMoves({"e2e4"});
         t.scheduler.runReady();
         // Delivers the engine's reply as if the process had written it.
         t.factory.last()->emit("bestmove e7e5");
         t.scheduler.runReady();
         t.userMoves({"g1f3"});
         t.scheduler.runReady();
         // Two steps back show the position after 1. e4, with Black, the engine's side, to move.
         app.back();
         app.back();
         t.scheduler.runReady();
       },
       {"go movetime 1000", "go movetime 1000", "stop"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case resumes a game that an earlier case stored.
    storage.remove(kCurrentGameKey);
    // Builds a fresh controller and engine each round, so sent() reads only this round's channel.
    AppController& app = startWith(c.settings, c.options);
    c.act(*this, app);
    const std::vector<std::string> lines = sent();
    auto at = lines.begin();
    for (const std::string& line : c.expected) {
      // The search starts just past the previous match, so each expected line must come after the
      // one before it. In the MultiPV case, the second "go depth 24" must follow "setoption name
      // MultiPV value 2".
      at = std::find(at, lines.end(), line);
      // ASSERT returns from the whole test body, so the cases after a failing one do not run.
      ASSERT_NE(at, lines.end()) << "missing, or out of order: " << line;
      ++at;
    }
    for (const std::string& line : c.never)
      EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << line;
    if (std::string_view(c.name) == "no threads for an engine without the option") {
      // The panel's "Thread" field is disabled for such an engine.
      EXPECT_FALSE(settingsFormPart(*core)["threads"]["enabled"].get<bool>());
    }
    // Only two searches: Black's reply to e4 and the one after Nf3. Viewing an earlier position
    // where the engine is to move asks nothing new.
    if (std::string_view(c.name) == "no engine move while the user looks back") {
      EXPECT_EQ(
          std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("go"); }),
          2);
    }
  }
}

// A game saved with the engine's clock running starts again with the clock held until the engine is
// ready; then the engine is asked with the restored times.
TEST_F(EngineLinesTest, RestoredRunningClockReachesTheEngine) {
  // The 3+2 preset gives 180000 ms a side and a 2000 ms increment.
  const StoredJson settings{{"mode", "play"},
                            {"playerColor", "white"},
                            {"liveReview", false},
                            {"clockOn", true},
                            {"clockPreset", "3+2"}};
  AppController& first = startWith(settings, kStockfishLike);
  userMoves({"e2e4"});
  scheduler.runReady();
  // The engine's search is never answered, so 4000 virtual ms come off Black's clock: 180000
  // becomes 176000.
  scheduler.advance(4000);
  first.saveNow();

  putSettings(settings);
  // Discards the running controller. The storage and its saved game stay.
  dropCore();
  AppController& again = startWith(settings, kStockfishLike);
  // The restored game holds the one ply played before the save.
  EXPECT_EQ(again.game().plies(), 1);
  const std::vector<std::string> lines = sent();
  ASSERT_FALSE(lines.empty());
  // Black's restored 176000 reaches the engine unchanged, so no time ran during the restart.
  EXPECT_EQ(lines.back(), "go movetime 5400 wtime 180000 btime 176000 winc 2000 binc 2000");
}

}  // namespace
}  // namespace quorvel::core
