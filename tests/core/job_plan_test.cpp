// The engine's one job, decided from the game, the settings and what the program shows.

#include "core/engine/job_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::core {
namespace {

game::GameState gameAfter(const std::vector<std::string>& moves) {
  game::GameState game(
      game::GameContext{[] { return std::string("g1"); }, [] { return std::string("2024.01.01"); }});
  EXPECT_TRUE(moves.empty() || game.moveUciLine(moves) != nullptr);
  return game;
}

struct Case {
  const char* name;
  std::vector<std::string> moves;
  Settings settings;
  bool ready = true;
  bool reviewRunning = false;
  bool training = false;
  bool hidden = false;
  std::optional<JobClock> clock;
  std::optional<JobKind> kind;  // none: no job
  std::string go;               // the limits' key, when there is a job
  int nodeDepth = 0;            // the plies from the root to the searched node
};

Settings settingsWith(auto change) {
  Settings settings;
  settings.liveReview = false;
  change(settings);
  return settings;
}

// Each row changes one thing from a ready engine with nothing else open, and the plan must pick
// exactly the job, or no job, that the first applicable rule gives.
TEST(JobPlan, OneJobByTheFirstRuleThatHolds) {
  const auto analysis = settingsWith([](Settings& s) {
    s.mode = Mode::Analysis;
    s.analysisOn = true;
  });
  // The empty change keeps the default mode, in which, with the human as white (set below), there
  // is an engine move only on black's turn.
  const auto play = settingsWith([](Settings&) {});
  const auto playByDepth = settingsWith([](Settings& s) { s.moveMode = MoveMode::Depth; });
  const auto liveReview = settingsWith([](Settings& s) { s.liveReview = true; });
  // This line ends in mate, so the game-over row expects no job even though analysis is switched
  // on.
  const std::vector<std::string> scholarsMate = {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"};
  // The rows show the limits behind each key: analysis searches at depth 24, a timed engine move
  // gets 1000 ms, a move by depth gets depth 12, and a move with a JobClock gets the "clock" key.
  // A review job leaves go empty, so its key is not compared.
  const Case cases[] = {
      {.name = "analysis",
       .moves = {"e2e4"},
       .settings = analysis,
       .kind = JobKind::Analysis,
       .go = R"({"depth":24})",
       .nodeDepth = 1},
      {.name = "engine not ready", .moves = {"e2e4"}, .settings = analysis, .ready = false},
      {.name = "full review running", .moves = {"e2e4"}, .settings = analysis, .reviewRunning = true},
      {.name = "training open", .moves = {"e2e4"}, .settings = analysis, .training = true},
      {.name = "page hidden", .moves = {"e2e4"}, .settings = analysis, .hidden = true},
      {.name = "user's turn", .moves = {}, .settings = play},
      {.name = "engine's turn",
       .moves = {"e2e4"},
       .settings = play,
       .kind = JobKind::Move,
       .go = R"({"movetime":1000})",
       .nodeDepth = 1},
      {.name = "engine's turn by depth",
       .moves = {"e2e4"},
       .settings = playByDepth,
       .kind = JobKind::Move,
       .go = R"({"depth":12})",
       .nodeDepth = 1},
      {.name = "engine's turn on a clock",
       .moves = {"e2e4"},
       .settings = play,
       .clock = JobClock{{60'000, 60'000}, 2'000},
       .kind = JobKind::Move,
       .go = "clock",
       .nodeDepth = 1},
      {.name = "game over", .moves = scholarsMate, .settings = analysis},
      {.name = "live review first",
       .moves = {"e2e4"},
       .settings = liveReview,
       .kind = JobKind::Review,
       .nodeDepth = 1},
  };
  // The set stays empty, so the live-review row finds the current node still unreviewed.
  const std::set<int> reviewed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const game::GameState game = gameAfter(c.moves);
    const auto job = planJob(JobContext{.game = game,
                                        .settings = c.settings,
                                        .engineReady = c.ready,
                                        .fullReviewRunning = c.reviewRunning,
                                        .trainingOpen = c.training,
                                        .pageHidden = c.hidden,
                                        .humanColor = 'w',
                                        .clock = c.clock,
                                        .limits = {},
                                        .reviewed = reviewed});
    // Asserting here means *c.kind below is read only when a job was expected and one exists.
    ASSERT_EQ(job.has_value(), c.kind.has_value());
    if (!job) continue;
    EXPECT_EQ(job->kind, *c.kind);
    if (!c.go.empty()) EXPECT_EQ(job->key.limits, c.go);
    // Every job is searched as the start position plus its moves. After one ply from the start,
    // that gives one move and the standard start FEN.
    EXPECT_EQ(job->position.moves.size(), static_cast<std::size_t>(c.nodeDepth));
    EXPECT_EQ(chess::writeFen(job->position.start), chess::kStartFen);
  }
}

// Default settings leave live review on. The lambda reads reviewed by reference, so each insert
// below changes the next plan.
TEST(JobPlan, LiveReviewSearchesTheMoveThenItsParentThenStepsAside) {
  Settings settings;
  settings.mode = Mode::Analysis;
  settings.analysisOn = true;
  game::GameState game = gameAfter({"e2e4", "e7e5"});
  std::set<int> reviewed;
  auto plan = [&] {
    return planJob(JobContext{.game = game, .settings = settings, .engineReady = true, .reviewed = reviewed});
  };
  auto job = plan();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->kind, JobKind::Review);
  // The first review targets the current node, the reply e7e5, and searches it at the review
  // depth.
  EXPECT_EQ(job->nodeId, game.current().id());
  EXPECT_EQ(job->go.depth, settings.reviewDepth);

  // Once the current node is marked, review moves to its parent, the e2e4 node.
  reviewed.insert(game.current().id());
  job = plan();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->kind, JobKind::Review);
  EXPECT_EQ(job->nodeId, game.current().parent()->id());

  // With both nodes marked, no review job is left, and the plan falls through to ordinary
  // analysis. The root is not reviewed.
  reviewed.insert(game.current().parent()->id());
  job = plan();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->kind, JobKind::Analysis);
}

TEST(JobPlan, EqualKeysMeanTheSameSearch) {
  Settings settings;
  settings.mode = Mode::Analysis;
  settings.analysisOn = true;
  settings.liveReview = false;
  game::GameState game = gameAfter({"e2e4"});
  const std::set<int> reviewed;
  // The optional is dereferenced without a check, because these settings always produce an
  // analysis job in this test.
  auto key = [&] {
    return planJob(JobContext{.game = game, .settings = settings, .engineReady = true, .reviewed = reviewed})
        ->key;
  };
  const JobKey first = key();
  EXPECT_EQ(key(), first) << "nothing changed";
  // A request for 9 lines is stored in the key as 5, which is why the key changes.
  settings.multiPv = 9;
  const JobKey fiveLines = key();
  EXPECT_NE(fiveLines, first);
  EXPECT_EQ(fiveLines.lines, 5) << "at most five lines";
  settings.multiPv = 3;
  // back() moves the current node to the root, so the key differs by node even though the line
  // count changed as well.
  game.back();
  EXPECT_NE(key(), first) << "another node";
}

TEST(JobPlan, TheEngineMoveIsToldTheEloItSupports) {
  Settings settings;
  settings.liveReview = false;
  settings.limitStrength = true;
  // The setting asks for 3500, which is above the engine's 1320 to 3190 range. The option sent to
  // the engine is clamped to 3190, while the key keeps the setting.
  settings.elo = 3500;
  game::GameState game = gameAfter({"e2e4"});
  const std::set<int> reviewed;
  engine::EngineLimits limits;
  limits.eloMin = 1320;
  limits.eloMax = 3190;
  const auto job = planJob(JobContext{
      .game = game, .settings = settings, .engineReady = true, .limits = limits, .reviewed = reviewed});
  ASSERT_TRUE(job);
  const auto elo = std::find_if(job->options.begin(), job->options.end(),
                                [](const auto& option) { return option.first == "UCI_Elo"; });
  ASSERT_NE(elo, job->options.end());
  EXPECT_EQ(elo->second, "3190");
  EXPECT_EQ(job->key.elo, 3500)
      << "the key follows the setting, so a new engine range does not restart the move";
  EXPECT_FALSE(job->storeEval) << "a weakened search is no evaluation";
}

}  // namespace
}  // namespace quorvel::core
