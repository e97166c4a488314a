// The full review's own cost: a 60-move game reviewed at depth 10 by the built-in engine through our
// process channel and the engine controller, as the window does it. Reports the wall time of the whole
// review against the sum of the engine's own search times, and splits the difference:
//   engine_ms         the `time` of each search's last info line (the second line of the last depth
//                     comes after the first: `first_line_engine_ms` leaves it out, as this benchmark
//                     once counted);
//   search_ms         from our "go" to the arrival of its "bestmove": the engine's search, its start
//                     and end around it (what its `time` does not count) and the pipes;
//   ours_ms           the rest of the wall time: from a "bestmove" to the next "go", in the review
//                     loop, the controller and the channel.
// QUORVEL_REVIEW_BENCH_ENGINE=single runs the single-threaded build, as `quorvel review` does.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/mainline_review.h"
#include "engine/engine_controller.h"
#include "engine/uci_messages.h"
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
    return analysis::ReviewLine(candidate.tree.truncatedTo(*line[kPlies]), false);
  }
  return std::nullopt;
}

double nowMs() {
  return static_cast<double>(g_get_monotonic_time()) / 1000.0;
}

// Times the conversation at the channel: when each "go" leaves and each "bestmove" arrives, and the
// engine's own time in its last info line before each "bestmove".
struct ConversationClock {
  double goAt = 0;
  double lastInfoTime = 0;
  double searchMs = 0;
  double engineMs = 0;
  int searches = 0;
  void clear() { *this = ConversationClock{}; }
};

class TimedChannel final : public engine::EngineChannel {
 public:
  TimedChannel(std::unique_ptr<engine::EngineChannel> inner, ConversationClock& clock)
      : inner_(std::move(inner)), clock_(clock) {}
  void send(std::string_view line) override {
    if (line.starts_with("go")) clock_.goAt = nowMs();
    inner_->send(line);
  }
  void terminate() override { inner_->terminate(); }

 private:
  std::unique_ptr<engine::EngineChannel> inner_;
  ConversationClock& clock_;
};

class TimedFactory final : public engine::EngineChannelFactory {
 public:
  TimedFactory(engine::EngineChannelFactory& inner, ConversationClock& clock)
      : inner_(inner), clock_(clock) {}
  std::unique_ptr<engine::EngineChannel> start(const std::vector<std::string>& arguments,
                                               engine::EngineChannelHandlers handlers) override {
    auto onLine = std::move(handlers.onLine);
    handlers.onLine = [this, onLine](const std::string& line) {
      if (line.starts_with("info")) {
        if (auto info = engine::parseInfoLine(line); info && info->time && info->depth) {
          clock_.lastInfoTime = *info->time;
        }
      } else if (line.starts_with("bestmove") && clock_.goAt > 0) {
        clock_.searchMs += nowMs() - clock_.goAt;
        clock_.engineMs += clock_.lastInfoTime;
        clock_.lastInfoTime = 0;
        clock_.goAt = 0;
        ++clock_.searches;
      }
      onLine(line);
    };
    return std::make_unique<TimedChannel>(inner_.start(arguments, std::move(handlers)), clock_);
  }

 private:
  engine::EngineChannelFactory& inner_;
  ConversationClock& clock_;
};

void runUntil(const bool& done) {
  const gint64 deadline = g_get_monotonic_time() + 600 * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
}

void BM_FullReviewOverhead(benchmark::State& state) {
  const std::optional<analysis::ReviewLine> line = sampleGame();
  if (!line) return state.SkipWithError("no game of 60 moves in the sample");
  host::LogicGate gate;
  host::GlibScheduler scheduler(gate);
  host::ProcessEngineChannelFactory processes(
      [&gate](std::function<void()> task) { gate.run(std::move(task)); });
  ConversationClock clock;
  TimedFactory factory(processes, clock);
  const char* build = std::getenv("QUORVEL_REVIEW_BENCH_ENGINE");
  const std::string script =
      build && std::string(build) == "single" ? "stockfish-19-lite-single.js" : "stockfish-19-lite.js";
  engine::EngineController engine(
      factory, scheduler,
      engine::EngineLaunchSpec{
          {QUORVEL_NODE_PATH, std::string(QUORVEL_SOURCE_DIR) + "/node_modules/stockfish/bin/" + script}});
  bool started = false;
  std::optional<std::string> startError;
  engine.start([&](std::optional<std::string> error) {
    startError = std::move(error);
    started = true;
  });
  runUntil(started);
  if (!started || startError) return state.SkipWithError("the engine did not start");

  double wallMs = 0, engineMs = 0, newGameMs = 0;
  std::optional<analysis::ReviewEnd> end;
  for (auto _ : state) {
    // The fresh start of every game (ucinewgame and isready, here with a search at depth 1 that waits
    // for them) is timed apart.
    const double newGameAt = nowMs();
    bool cleared = false;
    engine.newGame();
    engine.search(analysis::MainlineReview::searchRequest(*line, 0, 1),
                  [&](engine::SearchResult) { cleared = true; });
    runUntil(cleared);
    newGameMs = nowMs() - newGameAt;
    clock.clear();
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
  const auto positions = static_cast<double>(line->size());
  state.counters["positions"] = positions;
  state.counters["wall_ms"] = wallMs;
  state.counters["first_line_engine_ms"] = engineMs;
  state.counters["engine_ms"] = clock.engineMs;
  state.counters["search_ms"] = clock.searchMs;
  state.counters["ours_ms"] = wallMs - clock.searchMs;
  state.counters["overhead_pct"] = 100.0 * (wallMs - clock.engineMs) / clock.engineMs;
  state.counters["ours_pct"] = 100.0 * (wallMs - clock.searchMs) / clock.engineMs;
  state.counters["engine_unreported_per_search_ms"] = (clock.searchMs - clock.engineMs) / clock.searches;
  state.counters["ours_per_position_ms"] = (wallMs - clock.searchMs) / positions;
  state.counters["new_game_ms"] = newGameMs;
}
BENCHMARK(BM_FullReviewOverhead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
