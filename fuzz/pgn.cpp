// PGN text from outside (pasted, opened from a file, downloaded): split into games and read with and
// without a ply limit. Every game read is written back as PGN; that text must read again and write the
// same text, so an export never produces something the program cannot import.

#include <string>

#include "fuzz_support.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

using namespace quorvel;

namespace {

void checkRoundTrip(const game::ReadGame& read) {
  const std::string written = game::writePgn(read.tree, read.headers, read.result);
  const auto again = game::readGames(written, 1);
  const auto* games = std::get_if<game::ReadGamesResult>(&again);
  fuzz::require(games != nullptr && games->games.size() == 1, "a written game reads again");
  const game::ReadGame& reread = games->games.front();
  fuzz::require(game::writePgn(reread.tree, reread.headers, reread.result) == written,
                "a written game writes the same text after reading it again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);

  const std::vector<game::RawGame> raw = game::splitGames(text);
  for (std::size_t i = 0; i < raw.size() && i < 4; ++i) (void)game::readGame(raw[i], 40);

  const auto result = game::readGames(text, 8);
  if (const auto* games = std::get_if<game::ReadGamesResult>(&result)) {
    fuzz::require(games->games.size() <= games->total, "no more games read than counted");
    for (const game::ReadGame& read : games->games) checkRoundTrip(read);
  }
  return 0;
}
