// Writes an archive of at least the asked number of games into a data folder, as the program stores
// it, from the games of a PGN file (repeated as often as needed), for the moves tab benchmark.
// Usage: make_stored_archive PGN_FILE GAMES DATA_FOLDER

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <variant>

#include "core/stores/archive_store.h"
#include "game/game_context.h"
#include "game/pgn_reader.h"
#include "host/storage/file_key_value_store.h"

int main(int argc, char** argv) {
  using namespace quorvel;
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_stored_archive PGN_FILE GAMES DATA_FOLDER\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t wanted = std::stoul(argv[2]);
  auto read = game::readGames(text, std::numeric_limits<std::size_t>::max());
  if (!std::holds_alternative<game::ReadGamesResult>(read)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const auto& games = std::get<game::ReadGamesResult>(read).games;
  if (games.empty()) return 1;
  // A generous quota: the benchmark measures the list, not the storage limit.
  host::FileKeyValueStore store(std::filesystem::path(argv[3]) / "quorvel-gui", std::uint64_t{1} << 31);
  std::int64_t now = 1'700'000'000'000;
  core::ArchiveStore archive(
      store, [&now] { return now++; }, game::systemGameContext());
  for (int round = 0; archive.list().size() < wanted; ++round) {
    const std::size_t take = std::min(games.size(), wanted - archive.list().size());
    if (archive.upsertGames(std::span(games.data(), take), "r" + std::to_string(round) + "-") == 0) return 1;
  }
  std::printf("%zu games\n", archive.list().size());
  return 0;
}
