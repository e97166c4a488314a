// The opening index: building it from the shipped list, and what every position change asks of it
// (the name of the current opening and the book moves from the current position).

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chess/move_text.h"
#include "chess/position.h"
#include "openings/opening_index.h"
#include "openings/san_collator.h"

namespace {

using quorvel::openings::OpeningIndex;

std::string readList() {
  std::ifstream in(QUORVEL_SHARED_DIR "/data/openings.tsv", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_OpeningIndexBuild(benchmark::State& state) {
  const std::string text = readList();
  std::size_t named = 0;
  for (auto _ : state) {
    OpeningIndex index = OpeningIndex::parse(text);
    named = index.size();
    benchmark::DoNotOptimize(index);
  }
  state.counters["named"] = static_cast<double>(named);
}

// The FENs of a game that stays in the book for a while (the Ruy Lopez main line).
std::vector<std::string> ruyLopezFens() {
  quorvel::chess::Position position;
  std::vector<std::string> fens{position.fen()};
  for (const char* san :
       {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3"}) {
    quorvel::chess::playText(position, san);
    fens.push_back(position.fen());
  }
  return fens;
}

void BM_OpeningLookupPath(benchmark::State& state) {
  const OpeningIndex index = OpeningIndex::parse(readList());
  const std::vector<std::string> fens = ruyLopezFens();
  for (auto _ : state) benchmark::DoNotOptimize(index.lookupPath(fens));
}

void BM_OpeningContinuations(benchmark::State& state) {
  const OpeningIndex index = OpeningIndex::parse(readList());
  const quorvel::openings::SanCollator collator;
  // From the start position: twenty book moves, each replayed and named, then collated.
  const std::string fen = ruyLopezFens().front();
  for (auto _ : state) benchmark::DoNotOptimize(index.continuations(fen, collator));
}

}  // namespace

BENCHMARK(BM_OpeningIndexBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpeningLookupPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpeningContinuations)->Unit(benchmark::kMicrosecond);
