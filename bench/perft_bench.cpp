// Move generation speed: perft with every leaf played (made and taken back), as the baseline does.

#include <benchmark/benchmark.h>

#include "chess/chess960.h"
#include "chess/position.h"

namespace {

using quorvel::chess::Position;
using quorvel::chess::PositionOptions;

// If the FEN is rejected, std::get throws and the benchmark run ends.
Position fromFen(const char* fen, PositionOptions options = {}) {
  return std::get<Position>(Position::fromFen(fen, options));
}

// The position is taken by value, and every iteration runs perft from the same position, so
// `nodes` is the same each time.
void runPerft(benchmark::State& state, Position position, int depth) {
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    nodes = position.perft(depth);
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  // Multiplying nodes by the iteration count makes the reported rate nodes per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(nodes) * state.iterations());
}

void BM_PerftStart(benchmark::State& state) {
  runPerft(state, Position(), 5);
}
void BM_PerftKiwipete(benchmark::State& state) {
  runPerft(state, fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 4);
}
void BM_PerftChess960(benchmark::State& state) {
  // With chess960 set, the castling field uses rook files (H, F, h, f) as in Shredder-FEN.
  runPerft(state,
           fromFen("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
                   PositionOptions{.chess960 = true}),
           4);
}

}  // namespace

BENCHMARK(BM_PerftStart)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PerftKiwipete)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PerftChess960)->Unit(benchmark::kMillisecond)->MinTime(1.0);
