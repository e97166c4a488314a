// Writes a game in progress into a data folder, as the program stores it, for the start-up benchmark:
// the first game of a PGN file with at least the asked number of moves (else the longest), shown at
// its end. Usage: make_stored_game PGN_FILE MIN_PLIES DATA_FOLDER

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>

#include "core/controller/current_game_record.h"
#include "core/storage/storage_keys.h"
#include "game/game_context.h"
#include "game/game_state.h"
#include "game/pgn_reader.h"
#include "host/storage/file_key_value_store.h"

int main(int argc, char** argv) {
  using namespace quorvel;
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_stored_game PGN_FILE MIN_PLIES DATA_FOLDER\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const int wanted = std::stoi(argv[2]);
  auto read = game::readGames(text, 100000);
  if (!std::holds_alternative<game::ReadGamesResult>(read)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  auto& games = std::get<game::ReadGamesResult>(read).games;
  game::ReadGame* chosen = nullptr;
  int chosenPlies = -1;
  for (game::ReadGame& candidate : games) {
    const int plies = static_cast<int>(candidate.tree.mainline().size());
    if (plies > chosenPlies) {
      chosen = &candidate;
      chosenPlies = plies;
    }
    if (plies >= wanted) break;
  }
  if (chosen == nullptr) return 1;
  game::GameState state(game::systemGameContext());
  if (!state.load(std::move(chosen->tree), chosen->headers)) return 1;
  state.toEnd();
  host::FileKeyValueStore store(std::filesystem::path(argv[3]) / "quorvel-gui");
  const core::StoredJson record = core::currentGameRecord(state, core::Orientation::White, 'w', std::nullopt);
  // Two players: the restored game waits for no engine.
  const bool stored = store.write(core::kCurrentGameKey, record.dump()) &&
                      store.write(core::kSettingsKey, R"({"mode":"two"})");
  std::printf("%d plies\n", chosenPlies);
  return stored ? 0 : 1;
}
