// PGN files read into the explorer's index: split game by game in blocks, each game's main line
// followed with one position. Every game's place must lie inside the text, in order, and a game read
// must keep no more half-moves than the limit.

#include <cstdio>
#include <memory>

#include "explorer/indexed_game.h"
#include "explorer/pgn_game_stream.h"
#include "explorer/pgn_import.h"
#include "fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Close> file(fmemopen(const_cast<char*>(text.data()), text.size(), "rb"));
  if (!file) return 0;
  explorer::PgnGameStream stream(file.get());
  std::uint64_t end = 0;
  while (const std::optional<explorer::PgnGameText> game = stream.next()) {
    fuzz::require(game->offset >= end, "games come in the order of the text");
    fuzz::require(game->offset + game->length <= text.size(), "a game lies inside the text");
    end = game->offset + game->length;
    const explorer::GameHeaders headers{.white = game->tag("White"),
                                        .black = game->tag("Black"),
                                        .event = game->tag("Event"),
                                        .date = game->tag("Date"),
                                        .result = game->tag("Result"),
                                        .fen = game->tag("FEN"),
                                        .variant = game->tag("Variant")};
    const auto indexed = explorer::indexGame(headers, game->movetext, explorer::kIndexedPlies);
    if (const auto* read = std::get_if<explorer::IndexedGame>(&indexed)) {
      fuzz::require(read->plies.size() <= explorer::kIndexedPlies, "no more half-moves than the limit");
      fuzz::require(!explorer::dateText(read->date).empty() || read->date == 0, "a known date reads back");
    }
  }
  return 0;
}
