// The engine through our own process channel, with every line handed to the logic thread through the
// logic gate as in the program:
// - stop latency: from "stop" written to its "bestmove" handled, over 50 searches (median, worst);
// - search speed: nodes per second over the same fixed-node searches of three positions, the default
//   build with as many threads as cores against the single-threaded fallback with one thread.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench_engine.h"

namespace {

using quorvel::bench::Engine;
using quorvel::bench::stockfish;

constexpr std::int64_t kNodesPerSearch = 400'000;
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

int cores() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void stopLatency(benchmark::State& state, std::vector<std::string> arguments, int threads) {
  Engine engine(arguments);
  engine.send("setoption name Threads value " + std::to_string(threads));
  engine.ready();
  std::vector<double> latencies;
  for (auto _ : state) {
    latencies.clear();
    for (int i = 0; i < 50; ++i) {
      engine.send("position fen " + std::string(kPositions[i % 3]));
      engine.send("go infinite");
      engine.waitFor("info depth 5 ");
      const gint64 stoppedAt = g_get_monotonic_time();
      engine.send("stop");
      if (engine.waitFor("bestmove").empty()) {
        state.SkipWithError(engine.failure().c_str());
        return;
      }
      latencies.push_back(static_cast<double>(engine.foundAt() - stoppedAt) / 1000.0);
    }
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2];
  state.counters["worst_ms"] = latencies.back();
}

// Nodes per second of wall time over the three fixed-node searches.
double searchSpeed(const std::vector<std::string>& arguments, int threads) {
  Engine engine(arguments);
  engine.send("setoption name Threads value " + std::to_string(threads));
  engine.send("setoption name Hash value 64");
  engine.ready();
  std::int64_t nodes = 0;
  gint64 elapsed = 0;
  for (const char* position : kPositions) {
    engine.send("ucinewgame");
    engine.ready();
    engine.send("position fen " + std::string(position));
    const gint64 started = g_get_monotonic_time();
    engine.send("go nodes " + std::to_string(kNodesPerSearch));
    if (engine.waitFor("bestmove").empty()) return 0;
    elapsed += engine.foundAt() - started;
    nodes += engine.lastNodes();
  }
  return static_cast<double>(nodes) * 1e6 / static_cast<double>(elapsed);
}

void BM_EngineStopLatency_Default(benchmark::State& state) {
  stopLatency(state, {QUORVEL_NODE_PATH, stockfish("stockfish-19-lite.js")}, cores());
}
BENCHMARK(BM_EngineStopLatency_Default)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EngineStopLatency_Debian(benchmark::State& state) {
  if (access("/usr/games/stockfish", X_OK) != 0) return state.SkipWithError("no /usr/games/stockfish");
  stopLatency(state, {"/usr/games/stockfish"}, 1);
}
BENCHMARK(BM_EngineStopLatency_Debian)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EngineSearchSpeed_DefaultThreadsVsSingle(benchmark::State& state) {
  double threaded = 0, single = 0;
  for (auto _ : state) {
    threaded = searchSpeed({QUORVEL_NODE_PATH, stockfish("stockfish-19-lite.js")}, cores());
    single = searchSpeed({QUORVEL_NODE_PATH, stockfish("stockfish-19-lite-single.js")}, 1);
  }
  if (threaded <= 0 || single <= 0) return state.SkipWithError("an engine failed");
  state.counters["threads"] = cores();
  state.counters["nps_default"] = threaded;
  state.counters["nps_single"] = single;
  state.counters["ratio"] = threaded / single;
}
BENCHMARK(BM_EngineSearchSpeed_DefaultThreadsVsSingle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
