// The picture exports: the animated GIF of a 100-half-move game at 400 px (every frame drawn, the palette
// built and the file encoded) and the PNG of one position at 640 px, with the program's piece drawings.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "core/export/picture_pieces.h"
#include "game/pgn_reader.h"
#include "host/resources/packed_resources.h"
#include "io/game_gif.h"
#include "io/position_png.h"

namespace {

using namespace quorvel;

constexpr std::size_t kPlies = 100;

// The main line of the first sample game with at least 100 half-moves, cut after the 100th.
std::vector<io::GifPosition> hundredPlies() {
  std::ifstream in(QUORVEL_SHARED_DIR "/data/pgn/lichess-sample.pgn", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  for (game::RawGame& raw : game::splitGames(text.str())) {
    auto read = game::readGame(std::move(raw));
    if (!std::holds_alternative<game::ReadGame>(read)) continue;
    auto positions = io::mainLinePositions(std::get<game::ReadGame>(read).tree);
    if (positions.size() > kPlies) {
      positions.resize(kPlies + 1);
      return positions;
    }
  }
  return {};
}

io::PieceArtwork artwork() {
  host::PackedResources files;
  return std::move(std::get<io::PieceArtwork>(core::pieceArtworkForSet("varnet", files)));
}

void BM_GameGif100Plies(benchmark::State& state) {
  const auto positions = hundredPlies();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh export each time: piece drawings rasterised again, as when the user presses the button.
    auto builder = io::GameGifBuilder::create(positions, io::GameGifLook{}, 1000, artwork());
    auto gif = std::get<io::GameGifBuilder>(builder).encode();
    bytes = std::get<std::string>(gif).size();
    benchmark::DoNotOptimize(gif);
  }
  state.counters["frames"] = static_cast<double>(positions.size());
  state.counters["fileBytes"] = static_cast<double>(bytes);
}

void BM_PositionPng640(benchmark::State& state) {
  const io::BoardPicture picture{
      .fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
      .lastMove = std::pair{std::string("b8"), std::string("c6")},
      .arrows = {{"f1", "b5", io::kBestLineArrow}, {"d2", "d4", io::kOtherLineArrow}}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    io::PieceArtwork pieces = artwork();
    auto png = io::positionPng(picture, io::kPngSide, pieces);
    bytes = std::get<std::string>(png).size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["fileBytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_GameGif100Plies)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PositionPng640)->Unit(benchmark::kMillisecond)->MinTime(2.0);
