// The full review's own cost: a 60-move game reviewed at depth 10 by the built-in engine through our
// process channel and the engine controller, as the window does it. Reports the wall time of the whole
// review against the sum of the engine's own search times (the `time` of each search's last first-line
// info), so the difference is what the loop, the channel and the controller add.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/mainline_review.h"
#include "engine/engine_controller.h"
#include "game/pgn_reader.h"
#include "host/app/glib_scheduler.h"
#include "host/app/logic_gate.h"
#include "host/engine/process_engine_channel.h"

namespace {

using namespace quorvel;

constexpr int kPlies = 120;
constexpr int kDepth = 10;

// The main line of the sample's first game of at least 60 moves, cut at 60 moves.
std::optional<analysis::ReviewLine> sampleGame() {
  std::ifstream in(QUORVEL_SHARED_DIR "/data/pgn/lichess-sample.pgn", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto read = game::readGames(text, 1000);
  if (!std::holds_alternative<game::ReadGamesResult>(read)) return std::nullopt;
  for (const game::ReadGame& candidate : std::get<game::ReadGamesResult>(read).games) {
    const auto line = candidate.tree.mainline();
    if (line.size() <= kPlies) continue;
    return analysis::ReviewLine(std::vector(line.begin(), line.begin() + kPlies + 1), false);
  }
  return std::nullopt;
}

void runUntil(const bool& done) {
  const gint64 deadline = g_get_monotonic_time() + 600 * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
}

void BM_FullReviewOverhead(benchmark::State& state) {
  const std::optional<analysis::ReviewLine> line = sampleGame();
  if (!line) return state.SkipWithError("no game of 60 moves in the sample");
  host::LogicGate gate;
  host::GlibScheduler scheduler(gate);
  host::ProcessEngineChannelFactory factory(
      [&gate](std::function<void()> task) { gate.run(std::move(task)); });
  engine::EngineController engine(
      factory, scheduler,
      engine::EngineLaunchSpec{{QUORVEL_NODE_PATH, std::string(QUORVEL_SOURCE_DIR) +
                                                       "/node_modules/stockfish/bin/stockfish-19-lite.js"}});
  bool started = false;
  std::optional<std::string> startError;
  engine.start([&](std::optional<std::string> error) {
    startError = std::move(error);
    started = true;
  });
  runUntil(started);
  if (!started || startError) return state.SkipWithError("the engine did not start");

  double wallMs = 0, engineMs = 0;
  std::optional<analysis::ReviewEnd> end;
  for (auto _ : state) {
    engine.newGame();
    engineMs = 0;
    end.reset();
    double lastTime = 0;
    bool finished = false;
    analysis::MainlineReview review(
        analysis::ReviewEngine{[&](engine::SearchRequest request, analysis::ReviewEngine::Done done) {
                                 auto onInfo = std::move(request.onInfo);
                                 lastTime = 0;
                                 request.onInfo = [&lastTime, onInfo](const engine::SearchInfo& info) {
                                   if (info.multipv == 1 && info.time) lastTime = *info.time;
                                   onInfo(info);
                                 };
                                 engine.search(std::move(request), [&, done](engine::SearchResult result) {
                                   engineMs += lastTime;
                                   done(std::move(result));
                                 });
                                 return true;
                               },
                               [&] { engine.stop(); },
                               [&] { return engine.phase() != engine::EnginePhase::Dead; }},
        *line, kDepth, analysis::ReviewObserver{{}, {}, [&](analysis::ReviewEnd how) {
                                                  end = how;
                                                  finished = true;
                                                }});
    const gint64 startedAt = g_get_monotonic_time();
    review.start();
    runUntil(finished);
    wallMs = static_cast<double>(g_get_monotonic_time() - startedAt) / 1000.0;
  }
  if (end != analysis::ReviewEnd::Complete) return state.SkipWithError("the review did not complete");
  state.counters["positions"] = static_cast<double>(line->size());
  state.counters["wall_ms"] = wallMs;
  state.counters["engine_ms"] = engineMs;
  state.counters["overhead_ms"] = wallMs - engineMs;
  state.counters["overhead_per_position_ms"] = (wallMs - engineMs) / static_cast<double>(line->size());
}
BENCHMARK(BM_FullReviewOverhead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
