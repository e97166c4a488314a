/*
 * Builds a new explorer index in a `.part` file and gives it its final name only once everything
 * is written and synced. `create` opens the part file with no journal or sync, writes the schema,
 * opens one transaction that lasts the whole build and prepares the player and game inserts. `add`
 * hands out player ids from an in-memory map and game ids from a counter, inserts the game, and
 * stages its ply rows, writing them out through `appendRun` whenever `kRunEntries` rows have
 * gathered. `finish` writes meta and the last rows, commits, fsyncs, renames and syncs the
 * directory; a failure, or destruction without `finish`, goes through `abandon`, which deletes the
 * part file.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "explorer/explorer_db.h"
#include "explorer/index_schema.h"

namespace quorvel::explorer {

namespace {

// Pages SQLite may keep in memory while writing (KiB, as its `cache_size` takes it).
constexpr int kCacheKiB = 8 * 1024;

// The run's rows are written all over their 64 MB while a run is gathered and read all over while it is
// written out: in 2 MB pages the first run does not fault page by page, and the reads stay in the TLB.
void preferLargePages(const void* data, std::size_t bytes) {
  // 2 << 20 is 2 MiB.
  constexpr std::uintptr_t kLargePage = 2 << 20;
  // Rounds the start up and the end down to 2 MiB boundaries, so that only whole large pages
  // inside the buffer are advised; for 4 MiB at 0x201000, begin is 0x400000 and end is 0x600000,
  // which is one page.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Opens read-only (with O_DIRECTORY for a directory) and fsyncs; false when either the open or the
// fsync fails, and the descriptor is closed in both cases.
bool syncPath(const std::string& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// The staging name that `create`, `finish` and `abandon` all agree on; "games.idx" becomes
// "games.idx.part".
std::string partPath(const std::string& path) {
  return path + ".part";
}

// `path` is the final name, not the part file; `players` maps a name to its id; `rows` is the
// staged run.
struct BulkIndexWriter::State {
  std::string path;
  Connection db;
  Statement addPlayer, addGame;
  std::unordered_map<std::string, std::int64_t> players;
  std::int64_t nextGame = 1;
  std::vector<PlyRow> rows;
};

BulkIndexWriter::BulkIndexWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
BulkIndexWriter::BulkIndexWriter(BulkIndexWriter&&) noexcept = default;
BulkIndexWriter& BulkIndexWriter::operator=(BulkIndexWriter&&) noexcept = default;
// After `finish` or a move, `state_` is null and `abandon` does nothing; otherwise the unfinished
// part file is deleted.
BulkIndexWriter::~BulkIndexWriter() {
  abandon();
}

std::variant<BulkIndexWriter, DbError> BulkIndexWriter::create(const std::string& path) {
  const std::string part = partPath(path);
  std::error_code ignored;
  // Clears a part file left by an earlier run that was cut short; the error is ignored so that a
  // missing file is fine.
  std::filesystem::remove(part, ignored);
  std::string error;
  std::optional<Connection> db = Connection::open(part, true, false, error);
  if (!db) return DbError{DbErrorCode::Open, error};
  // The file is private until renamed, so it needs no journal: a crash leaves a `.part` file only.
  // Large pages: the blobs of a run are a few kilobytes each, and a common position's rows fill many pages.
  const std::string setup =
      "PRAGMA page_size=16384; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA "
      "locking_mode=EXCLUSIVE; "
      "PRAGMA cache_size=-" +
      std::to_string(kCacheKiB) + ";";
  if (!db->exec(setup) || !db->exec(kIndexSchema) || !db->exec("BEGIN")) {
    DbError failure{DbErrorCode::Write, db->lastError()};
    // The connection is closed before its file is removed.
    db.reset();
    std::filesystem::remove(part, ignored);
    return failure;
  }
  auto addPlayer = db->prepare("INSERT INTO players(id, name) VALUES(?1, ?2)");
  auto addGame = db->prepare(
      "INSERT INTO games(id, offset, length, white, black, result, date, event) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (!addPlayer || !addGame) return DbError{DbErrorCode::Write, db->lastError()};
  auto state = std::make_unique<State>(State{.path = path,
                                             .db = std::move(*db),
                                             .addPlayer = std::move(*addPlayer),
                                             .addGame = std::move(*addGame)});
  // Reserves the whole run up front, so the buffer whose rows will fill it exists before the first
  // row and can be advised at once.
  state->rows.reserve(kRunEntries);
  preferLargePages(state->rows.data(), kRunEntries * sizeof(PlyRow));
  return BulkIndexWriter(std::move(state));
}

bool BulkIndexWriter::add(const IndexedGame& game, const GameSource& source) {
  State& s = *state_;
  auto player = [&](const std::string& name) -> std::optional<std::int64_t> {
    // The id is the map's size plus one before insertion, so names get 1, 2, 3… in the order first
    // seen, and a repeated name reuses its id without an insert.
    const auto [it, isNew] = s.players.try_emplace(name, static_cast<std::int64_t>(s.players.size() + 1));
    if (isNew && !s.addPlayer.bind(1, it->second).bind(2, name).run()) return std::nullopt;
    return it->second;
  };
  const std::optional<std::int64_t> white = player(game.white);
  const std::optional<std::int64_t> black = player(game.black);
  if (!white || !black) return false;
  // Game ids are given here rather than read back, so the staged rows can carry them.
  const std::int64_t id = s.nextGame++;
  s.addGame.bind(1, id).bind(2, static_cast<std::int64_t>(source.offset));
  s.addGame.bind(3, static_cast<std::int64_t>(source.length)).bind(4, *white).bind(5, *black);
  s.addGame.bind(6, static_cast<std::int64_t>(game.result)).bind(7, static_cast<std::int64_t>(game.date));
  s.addGame.bind(8, game.event);
  if (!s.addGame.run()) return false;
  appendGameRows(s.rows, game, static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(*white),
                 static_cast<std::uint32_t>(*black));
  // The size is checked after the whole game is appended, so a run can go somewhat past
  // `kRunEntries`; `appendRun` empties `rows`.
  return s.rows.size() < kRunEntries || appendRun(s.db, s.rows);
}

std::optional<DbError> BulkIndexWriter::finish(std::span<const std::pair<std::string, std::string>> meta) {
  State& s = *state_;
  auto addMeta = s.db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
  // Each step runs only while `ok` holds, so the first failure skips the rest.
  bool ok = addMeta && addMeta->bind(1, std::string_view("format")).bind(2, kIndexFormat).run();
  for (const auto& [key, value] : meta) ok = ok && addMeta->bind(1, key).bind(2, value).run();
  // The leftover rows become the last run; COMMIT ends the transaction begun in `create`.
  ok = ok && (s.rows.empty() || appendRun(s.db, s.rows)) && s.db.exec("COMMIT");
  if (!ok) {
    DbError failure{DbErrorCode::Write, s.db.lastError()};
    // The error text is taken first, because `abandon` destroys the State that `s` refers to.
    abandon();
    return failure;
  }
  // Copied before the reset, since `s.path` lives in the State.
  const std::string path = s.path;
  const std::string part = partPath(path);
  state_.reset();  // closes the connection
  std::error_code error;
  // Synced before the rename, so that the final name does not point at data still in flight.
  if (!syncPath(part, false)) {
    std::filesystem::remove(part, error);
    return DbError{DbErrorCode::Write, "fsync failed"};
  }
  std::filesystem::rename(part, path, error);
  if (error) {
    std::filesystem::remove(part, error);
    return DbError{DbErrorCode::Write, error.message()};
  }
  // Makes the rename durable; its result is not checked, since the file is already in place.
  syncPath(std::filesystem::path(path).parent_path().string(), true);
  return std::nullopt;
}

void BulkIndexWriter::abandon() {
  // Safe to call twice and after `finish`, because `state_` is null by then.
  if (!state_) return;
  const std::string part = partPath(state_->path);
  state_.reset();
  std::error_code ignored;
  std::filesystem::remove(part, ignored);
}

}  // namespace quorvel::explorer
