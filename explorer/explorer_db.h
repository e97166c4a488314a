#pragma once
// The explorer's index over a set of games, in one SQLite file: the games (players, date, result,
// event, and where each came from) and one row per half-move keyed by the hash of the position it was
// played in, so that transpositions meet. An index is a cache of what its source holds: a file that
// is not an index of this format is reported as damaged and rebuilt by its owner, never repaired.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "explorer/indexed_game.h"
#include "explorer/ply_runs.h"
#include "explorer/sqlite_handle.h"

namespace quorvel::explorer {

enum class DbErrorCode : std::uint8_t { Open, Damaged, Write };

struct DbError {
  DbErrorCode code;
  std::string detail;  // the library's words, for the log
};

enum class PlayerSide : std::uint8_t { Either, White, Black };

struct PlayerFilter {
  std::string name;
  PlayerSide side = PlayerSide::Either;
};

// One move from a position: in how many games it was played, how they ended, and the latest date.
struct MoveStats {
  MoveCode move = 0;
  std::uint32_t games = 0, white = 0, draws = 0, black = 0;
  std::uint32_t last = 0;  // as `dateNumber`
};

// Where a game came from: the archive's id and the time it was stored, or its place in a PGN file.
struct GameSource {
  std::string ref;
  std::int64_t stamp = 0;
  std::uint64_t offset = 0, length = 0;
};

struct GameThrough {
  std::int64_t id = 0;
  GameSource source;
  std::string white, black, event;
  std::uint32_t date = 0;
  GameResult result = GameResult::Unknown;
  int ply = 0;  // half-moves played before the position was reached
};

inline constexpr std::string_view kMetaName = "name";
inline constexpr std::string_view kMetaSkipped = "skipped";
inline constexpr std::string_view kMetaSourceSize = "sourceSize";

class ExplorerDb {
 public:
  // Runs an index kept up to date may gather before they are merged into one.
  static constexpr std::int64_t kMaxRuns = 8;
  static constexpr int kWriterWaitMs = 5000;

  // Opens an index; `create` makes an empty one when the file is missing, for a writer that keeps it
  // up to date.
  static std::variant<ExplorerDb, DbError> open(const std::string& path, bool create);

  // The moves played from the position, most played first (ties by move code).
  std::vector<MoveStats> moves(std::uint64_t hash, const std::optional<PlayerFilter>& player);
  // The games that went through the position, latest first, at most `limit`.
  std::vector<GameThrough> games(std::uint64_t hash, const std::optional<PlayerFilter>& player,
                                 std::size_t limit);
  std::optional<GameThrough> game(std::int64_t id);
  std::size_t gameCount();
  // Player names with their number of games, most frequent first.
  std::vector<std::pair<std::string, std::size_t>> commonPlayers(std::size_t limit);
  std::string meta(std::string_view key);

  // Incremental upkeep (the archive's index). Each call is one transaction: all or nothing.
  // Every game known by its source's `ref`, with its stamp.
  std::vector<std::pair<std::string, std::int64_t>> sources();
  bool replaceGames(std::span<const std::string> removed,
                    std::span<const std::pair<IndexedGame, GameSource>> added);

 private:
  explicit ExplorerDb(Connection connection) : db_(std::move(connection)) {}
  std::optional<std::int64_t> playerId(std::string_view name);
  // The rows of the position that pass the filter and belong to games still there; none on a read error.
  std::optional<std::vector<PlyRow>> rowsAt(std::uint64_t hash, const std::optional<PlayerFilter>& player);
  bool mergeRunsIfMany();
  // The moves from the counts written with the runs; none when they cannot be used (games were dropped).
  std::optional<std::vector<MoveStats>> countedMoves(std::uint64_t hash);
  std::unordered_set<std::uint32_t> removedGames();

  Connection db_;
};

// Creates a new index file in one go, for a whole PGN file: rows are staged in the order read and
// put in key order once at the end, so writing stays quick and memory bounded. Nothing is visible
// under the final name until `finish` has written everything, synced and renamed the file; a run cut
// short leaves at most the `.part` file, which the next run removes.
class BulkIndexWriter {
 public:
  static std::variant<BulkIndexWriter, DbError> create(const std::string& path);
  BulkIndexWriter(BulkIndexWriter&&) noexcept;
  BulkIndexWriter& operator=(BulkIndexWriter&&) noexcept;
  ~BulkIndexWriter();

  bool add(const IndexedGame& game, const GameSource& source);
  std::optional<DbError> finish(std::span<const std::pair<std::string, std::string>> meta);
  // Leaves no file behind.
  void abandon();

  struct State;

 private:
  explicit BulkIndexWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

std::string partPath(const std::string& path);

// The rows of one game, for writing in a run.
void appendGameRows(std::vector<PlyRow>& rows, const IndexedGame& game, std::uint32_t id, std::uint32_t white,
                    std::uint32_t black);
// Writes the rows (emptied afterwards) as the index's next run.
bool appendRun(Connection& db, std::vector<PlyRow>& rows);

}  // namespace quorvel::explorer
