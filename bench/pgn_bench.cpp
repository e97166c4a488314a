// Reading the PGN sample into move trees, every move checked and recorded as an import does.

#include <benchmark/benchmark.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "game/pgn_reader.h"

namespace {

// The file is read in binary mode so the text reaches the reader with its bytes unchanged.
std::string readSample() {
  std::ifstream in(QUORVEL_SHARED_DIR "/data/pgn/lichess-sample.pgn", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ReadPgnSample(benchmark::State& state) {
  const std::string text = readSample();
  std::size_t games = 0;
  for (auto _ : state) {
    auto result = quorvel::game::readGames(text, std::numeric_limits<std::size_t>::max());
    // If readGames returns its error alternative, std::get throws and the benchmark run ends.
    games = std::get<quorvel::game::ReadGamesResult>(result).games.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["games"] = static_cast<double>(games);
  state.counters["bytes"] = static_cast<double>(text.size());
  // Bytes times iterations gives the throughput in bytes of PGN read per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}

}  // namespace

BENCHMARK(BM_ReadPgnSample)->Unit(benchmark::kMillisecond)->MinTime(2.0);
