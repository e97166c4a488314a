/*
 * Does the worker's half of the archive sync. It opens the index, rebuilding a damaged one, and
 * compares the snapshot with the sources the index records. Each new or changed stored game is
 * parsed back into a game state, and its mainline becomes an indexed game. Removals and additions
 * are committed together through replaceGames. The result is read back from the index after the
 * commit, so it shows what was actually written.
 */
#include "core/explorer/archive_index.h"

#include <filesystem>
#include <set>
#include <utility>

#include "explorer/explorer_db.h"
#include "explorer/pgn_import.h"
#include "game/game_state.h"

namespace quorvel::core {

namespace {

// Only a Damaged error leads to a rebuild; any other open failure returns none and leaves the file
// alone. The deletion also covers the side files, so no stale journal meets the fresh file.
// Removal errors are ignored, and the second open decides the outcome.
std::optional<explorer::ExplorerDb> openIndex(const std::string& path) {
  auto opened = explorer::ExplorerDb::open(path, true);
  if (auto* db = std::get_if<explorer::ExplorerDb>(&opened)) return std::move(*db);
  if (std::get<explorer::DbError>(opened).code != explorer::DbErrorCode::Damaged) return std::nullopt;
  // A cache of the archive: a damaged one is built again, never repaired.
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ignored);
  opened = explorer::ExplorerDb::open(path, true);
  if (auto* db = std::get_if<explorer::ExplorerDb>(&opened)) return std::move(*db);
  return std::nullopt;
}

std::optional<explorer::IndexedGame> indexStoredGame(const game::StoredJson& json) {
  // A discarded json, one that failed to parse, gives none.
  if (json.is_discarded()) return std::nullopt;
  // The worker's own context: ids and dates are not needed for reading a stored game.
  const game::GameContext context{[] { return std::string("g"); }, [] { return std::string("????.??.??"); }};
  const std::optional<game::GameState> state = game::GameState::fromJSON(json, context);
  if (!state) return std::nullopt;
  const game::Headers& headers = state->headers();
  // Missing headers default to "?" for players, "*" for the result, and empty for event and date.
  const std::string white = headers.get("White").value_or("?");
  const std::string black = headers.get("Black").value_or("?");
  const std::string event = headers.get("Event").value_or("");
  const std::string date = headers.get("Date").value_or("");
  const std::string result = headers.get("Result").value_or("*");
  // The standard start position is recorded as an empty fen, so only games from another setup
  // carry one.
  const std::string fen = state->rootFen() == chess::kStartFen ? std::string() : state->rootFen();
  std::vector<std::string> moves;
  // Only mainline moves are indexed, as UCI strings, with the root skipped.
  for (const game::GameNode* node : state->tree().mainline()) {
    if (!node->isRoot()) moves.push_back(node->uci());
  }
  const explorer::GameHeaders gameHeaders{.white = white,
                                          .black = black,
                                          .event = event,
                                          .date = date,
                                          .result = result,
                                          .fen = fen,
                                          .variant = state->chess960() ? "Chess960" : ""};
  // An error from indexMoves gives none, so that game is left out of the index.
  auto indexed = explorer::indexMoves(gameHeaders, moves, explorer::kIndexedPlies);
  if (auto* game = std::get_if<explorer::IndexedGame>(&indexed)) return std::move(*game);
  return std::nullopt;
}

}  // namespace

// held maps each indexed ref to its stamp. An entry with a matching stamp is skipped, and one with
// a different stamp is removed and re-added if it indexes. Refs absent from the snapshot are
// removed. Example: index {a:1, b:2} and snapshot {a:1, b:3, c:5}; a is skipped, b is removed and
// re-added, c is added.
ArchiveIndexResult syncArchiveIndex(const std::string& indexPath, const ArchiveSnapshot& snapshot) {
  ArchiveIndexResult result;
  std::optional<explorer::ExplorerDb> db = openIndex(indexPath);
  if (!db) return result;
  std::map<std::string, std::int64_t> held;
  for (auto& [ref, stamp] : db->sources()) held.emplace(std::move(ref), stamp);

  std::set<std::string> archived;
  std::vector<std::pair<explorer::IndexedGame, explorer::GameSource>> added;
  std::vector<std::string> removed;
  for (const ArchiveSnapshot::Game& game : snapshot.games) {
    archived.insert(game.id);
    const auto found = held.find(game.id);
    if (found != held.end() && found->second == game.savedAt) continue;
    if (found != held.end()) removed.push_back(game.id);
    // An unheld entry without its stored game is simply skipped; a changed one without it is only
    // removed.
    if (!game.storedGame) continue;
    // A game that cannot be followed (a Chess960 game, say) is not indexed; it stays in the archive.
    if (auto indexed = indexStoredGame(game.storedGame->value())) {
      added.emplace_back(std::move(*indexed), explorer::GameSource{.ref = game.id, .stamp = game.savedAt});
    }
  }
  for (const auto& [ref, stamp] : held) {
    if (!archived.contains(ref)) removed.push_back(ref);
  }
  // No write happens when nothing changed; a failed write returns ok false, which the caller
  // treats as a reason to retry.
  if ((!removed.empty() || !added.empty()) && !db->replaceGames(removed, added)) return result;
  for (auto& [ref, stamp] : db->sources()) result.indexed.emplace(std::move(ref), stamp);
  // games counts the sources read back, which can be fewer than the snapshot's entries when some
  // games did not index.
  result.games = result.indexed.size();
  result.ok = true;
  return result;
}

}  // namespace quorvel::core
