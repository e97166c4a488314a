// The path of one engine info line: filtered by the engine controller, parsed, converted to a search
// info, stored as the line of its multipv and throttled to one redraw per 90 ms. CPU per line over
// batches of 200,000 lines.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_controller.h"
#include "tests/support/fake_scheduler.h"
#include "tests/support/scripted_engine.h"

namespace {

using namespace quorvel;

// This is the number of lines in each timed batch; the items-processed count is derived from it.
constexpr int kLines = 200000;

void BM_InfoLinePath(benchmark::State& state) {
  testing::FakeScheduler scheduler;
  testing::ScriptedEngineChannelFactory factory(scheduler);
  // The scripted engine answers only the handshake; the info lines are injected later through
  // emit.
  factory.setReplies([](std::string_view line) -> std::vector<std::string> {
    if (line == "uci") return {"uciok"};
    if (line == "isready") return {"readyok"};
    return {};
  });
  engine::EngineController controller(factory, scheduler, {{"engine"}});
  controller.start();
  // Running the ready tasks delivers the handshake replies before the search starts.
  scheduler.runReady();

  std::vector<std::optional<engine::SearchInfo>> lines(5);
  std::optional<game::TimerId> redraw;
  int redraws = 0;
  controller.search({.position = *engine::searchPositionAt(
                         "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"),
                     .go = {.infinite = true},
                     .onInfo =
                         [&](const engine::SearchInfo& info) {
                           // Lines with a multipv outside 1 to 5 are dropped so the index below
                           // stays in range; for example, multipv 3 goes to slot 2.
                           if (info.multipv < 1 || info.multipv > 5) return;
                           lines[static_cast<std::size_t>(info.multipv - 1)] = info;
                           // A timer is armed only when none is pending, so any number of lines
                           // within 90 ms give a single redraw; the callback clears `redraw` so
                           // the next line can arm a new timer.
                           if (!redraw)
                             redraw = scheduler.setTimeout(90, [&] {
                               redraw.reset();
                               ++redraws;
                             });
                         }},
                    {});
  scheduler.runReady();
  std::vector<std::string> input;
  // Lines cycle through depths 10 to 29, multipv 1 to 3 and scores from -100 to 99; for example, i
  // = 25 gives depth 15, multipv 2 and score -75.
  for (int i = 0; i < 1000; ++i) {
    input.push_back(
        "info depth " + std::to_string(10 + i % 20) + " seldepth 30 multipv " + std::to_string(1 + i % 3) +
        " score cp " + std::to_string(i % 200 - 100) +
        " nodes 1234567 nps 2345678 hashfull 120 tbhits 0 time 5234 pv f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 "
        "f1e1 b7b5 a4b3 d7d6 c2c3 e8g8");
  }
  // This is the channel the controller opened in start(); emitting on it feeds lines to the
  // controller as the engine would.
  auto engineSide = factory.last();
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) engineSide->emit(input[static_cast<std::size_t>(i % 1000)]);
    // Advancing 90 ms fires the redraw timer armed during the batch, so `redraws` counts the fired
    // timers over all iterations.
    scheduler.advance(90);
  }
  benchmark::DoNotOptimize(lines);
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["redraws"] = redraws;
}
BENCHMARK(BM_InfoLinePath)->Unit(benchmark::kMillisecond);

}  // namespace
