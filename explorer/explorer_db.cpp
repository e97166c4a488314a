/*
 * Reads and keeps up an explorer index stored in SQLite: tables of games and players, plus ply
 * rows grouped into numbered runs, each run split into blobs keyed by run and hash bucket, with
 * optional move summaries per bucket. A position is looked up in its bucket in every run: `moves`
 * prefers the stored summaries through `countedMoves` and falls back to counting the raw rows from
 * `rowsAt`, while `games` sorts those rows to list distinct games. `replaceGames` deletes dropped
 * games and records them in `removed`, which readers filter out of the old runs; it writes the new
 * games as one run, and `mergeRunsIfMany` rewrites everything into a single run once there are
 * more than `kMaxRuns`. `appendGameRows` and `appendRun` are shared with the bulk writer.
 */
#include "explorer/explorer_db.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "explorer/index_schema.h"
#include "explorer/ply_runs.h"

namespace quorvel::explorer {

namespace {

// A result other than the three named ones adds to `games` only; `last` keeps the latest date.
void count(MoveStats& stats, GameResult result, std::uint32_t date) {
  ++stats.games;
  if (result == GameResult::WhiteWins) ++stats.white;
  if (result == GameResult::Draw) ++stats.draws;
  if (result == GameResult::BlackWins) ++stats.black;
  stats.last = std::max(stats.last, date);
}

}  // namespace

std::variant<ExplorerDb, DbError> ExplorerDb::open(const std::string& path, bool create) {
  std::string error;
  const bool exists = std::filesystem::exists(path);
  // A missing file is not created unless asked, so a reader does not leave an empty file behind.
  if (!exists && !create) return DbError{DbErrorCode::Open, "missing file"};
  std::optional<Connection> connection = Connection::open(path, create, false, error);
  if (!connection) return DbError{DbErrorCode::Open, error};
  ExplorerDb db(std::move(*connection));
  // An index kept up to date (the archive's) is read on one thread while a worker writes it; the worker
  // may wait for the one before it (a run that was restarted), readers never wait.
  if (create) {
    db.db_.exec("PRAGMA journal_mode=WAL");
    db.db_.setBusyTimeout(kWriterWaitMs);
  }
  // Only a new file gets the schema; an existing one is judged by its format alone.
  if (!exists) {
    if (!db.db_.exec("BEGIN") || !db.db_.exec(kIndexSchema))
      return DbError{DbErrorCode::Write, db.db_.lastError()};
    auto format = db.db_.prepare("INSERT INTO meta(key, value) VALUES('format', ?1)");
    if (!format || !format->bind(1, kIndexFormat).run() || !db.db_.exec("COMMIT")) {
      return DbError{DbErrorCode::Write, db.db_.lastError()};
    }
  }
  // A file with no meta table fails the prepare in `meta`, gets an empty string and is reported as
  // damaged as well.
  if (db.meta("format") != kIndexFormat) return DbError{DbErrorCode::Damaged, "not an index of this format"};
  return db;
}

// An empty string stands both for a missing key and for a read error.
std::string ExplorerDb::meta(std::string_view key) {
  auto statement = db_.prepare("SELECT value FROM meta WHERE key = ?1");
  if (!statement) return {};
  statement->bind(1, key);
  return statement->step() ? std::string(statement->text(0)) : std::string();
}

std::optional<std::int64_t> ExplorerDb::playerId(std::string_view name) {
  auto statement = db_.prepare("SELECT id FROM players WHERE name = ?1");
  if (!statement) return std::nullopt;
  statement->bind(1, name);
  if (!statement->step()) return std::nullopt;
  return statement->integer(0);
}

std::optional<std::vector<PlyRow>> ExplorerDb::rowsAt(std::uint64_t hash,
                                                      const std::optional<PlayerFilter>& player) {
  std::optional<std::uint32_t> id;
  if (player) {
    const std::optional<std::int64_t> found = playerId(player->name);
    // An unknown player matches no row, so the answer is an empty list rather than a read error.
    if (!found) return std::vector<PlyRow>{};
    id = static_cast<std::uint32_t>(*found);
  }
  // Runs are read in ascending order, so rows come run by run, each run's rows together.
  auto runs = db_.prepare("SELECT run FROM runs ORDER BY run");
  auto blob = db_.prepare("SELECT data FROM blobs WHERE key = ?1");
  if (!runs || !blob) return std::nullopt;
  const std::unordered_set<std::uint32_t> removed = removedGames();
  std::vector<std::int64_t> runIds;
  while (runs->step()) runIds.push_back(runs->integer(0));
  std::vector<PlyRow> found;
  for (const std::int64_t run : runIds) {
    // A run keeps all rows for a hash in the blob of that hash's bucket, under a key built from
    // the run and the bucket.
    blob->bind(1, blobKey(run, bucketOf(hash)));
    if (blob->step()) {
      for (const PlyRow& row : rowsWithHash(blob->blob(0), hash)) {
        // Either side accepts the id as White or Black; White keeps only `row.white == id`, Black
        // only `row.black == id`.
        if (id && !(player->side != PlayerSide::Black && row.white == *id) &&
            !(player->side != PlayerSide::White && row.black == *id)) {
          continue;
        }
        found.push_back(row);
      }
    }
    // Reset so that the statement can be bound again for the next run.
    blob->reset();
  }
  // Games dropped since their run was written.
  if (!removed.empty()) std::erase_if(found, [&](const PlyRow& row) { return removed.contains(row.game); });
  return found;
}

std::optional<std::vector<MoveStats>> ExplorerDb::countedMoves(std::uint64_t hash) {
  // Counts written with the runs hold for every game of the run; with games dropped since, they do not.
  auto anyRemoved = db_.prepare("SELECT 1 FROM removed LIMIT 1");
  auto runs = db_.prepare("SELECT run FROM runs ORDER BY run");
  auto summary = db_.prepare("SELECT data FROM summaries WHERE key = ?1");
  auto blob = db_.prepare("SELECT data FROM blobs WHERE key = ?1");
  // A read error, or even one row in `removed`, gives none, and `moves` then counts rows instead.
  if (!anyRemoved || !runs || !summary || !blob || anyRemoved->step()) return std::nullopt;
  std::vector<MoveStats> found;
  auto add = [&](MoveCode move, std::uint32_t games, std::uint32_t white, std::uint32_t draws,
                 std::uint32_t black, std::uint32_t last) {
    auto it = std::find_if(found.begin(), found.end(), [&](const MoveStats& s) { return s.move == move; });
    // A move not seen before starts at zero counts.
    if (it == found.end()) it = found.insert(found.end(), MoveStats{.move = move});
    it->games += games;
    it->white += white;
    it->draws += draws;
    it->black += black;
    it->last = std::max(it->last, last);
  };
  while (runs->step()) {
    const std::int64_t key = blobKey(runs->integer(0), bucketOf(hash));
    summary->bind(1, key);
    std::vector<MoveSummary> counted;
    if (summary->step()) counted = summariesWithHash(summary->blob(0), hash);
    summary->reset();
    if (!counted.empty()) {
      for (const MoveSummary& m : counted) add(m.move, m.games, m.white, m.draws, m.black, m.last);
      continue;
    }
    // A position too rare in this run to be counted ahead: its rows, as without a summary.
    blob->bind(1, key);
    if (blob->step()) {
      // The rows are encoded with `appendSummaries` and decoded again, so that both paths count in
      // the same way.
      std::vector<PlyRow> rows = rowsWithHash(blob->blob(0), hash);
      std::string bytes;
      appendSummaries(bytes, rows);
      for (const MoveSummary& m : summariesWithHash(bytes, hash))
        add(m.move, m.games, m.white, m.draws, m.black, m.last);
    }
    blob->reset();
  }
  // Most games first, ties by the lower move code, as the header promises.
  std::sort(found.begin(), found.end(), [](const MoveStats& a, const MoveStats& b) {
    return a.games != b.games ? a.games > b.games : a.move < b.move;
  });
  return found;
}

std::vector<MoveStats> ExplorerDb::moves(std::uint64_t hash, const std::optional<PlayerFilter>& player) {
  std::vector<MoveStats> found;
  // Summaries cover every player, so a player filter always takes the row path.
  if (!player) {
    if (std::optional<std::vector<MoveStats>> counted = countedMoves(hash)) return std::move(*counted);
  }
  const std::optional<std::vector<PlyRow>> rows = rowsAt(hash, player);
  // A read error gives an empty list.
  if (!rows) return found;
  // Rows come in game order within a run, and a game lives in one run.
  eachMoveOncePerGame(*rows, [&](const PlyRow& row) {
    auto it =
        std::find_if(found.begin(), found.end(), [&](const MoveStats& s) { return s.move == row.move; });
    if (it == found.end()) it = found.insert(found.end(), MoveStats{.move = row.move});
    count(*it, static_cast<GameResult>(row.result), row.date);
  });
  std::sort(found.begin(), found.end(), [](const MoveStats& a, const MoveStats& b) {
    return a.games != b.games ? a.games > b.games : a.move < b.move;
  });
  return found;
}

namespace {

// The column order must match the indices read in `gameFromRow`.
constexpr std::string_view kGameColumns =
    "g.id, g.ref, g.stamp, g.offset, g.length, w.name, b.name, g.event, g.date, g.result";

GameThrough gameFromRow(const Statement& row, int ply) {
  GameThrough game;
  game.id = row.integer(0);
  game.source.ref = std::string(row.text(1));
  game.source.stamp = row.integer(2);
  game.source.offset = static_cast<std::uint64_t>(row.integer(3));
  game.source.length = static_cast<std::uint64_t>(row.integer(4));
  game.white = std::string(row.text(5));
  game.black = std::string(row.text(6));
  game.event = std::string(row.text(7));
  game.date = static_cast<std::uint32_t>(row.integer(8));
  game.result = static_cast<GameResult>(row.integer(9));
  game.ply = ply;
  return game;
}

}  // namespace

std::vector<GameThrough> ExplorerDb::games(std::uint64_t hash, const std::optional<PlayerFilter>& player,
                                           std::size_t limit) {
  std::vector<GameThrough> found;
  std::optional<std::vector<PlyRow>> rows = rowsAt(hash, player);
  if (!rows) return found;
  // One row per game, the first time it reached the position.
  std::sort(rows->begin(), rows->end(), [](const PlyRow& a, const PlyRow& b) {
    if (a.date != b.date) return a.date > b.date;
    if (a.game != b.game) return a.game > b.game;
    return a.ply < b.ply;
  });
  // Game ids start at 1 in both writers, so 0 matches no row.
  std::uint32_t lastGame = 0;
  for (const PlyRow& row : *rows) {
    if (found.size() >= limit) break;
    // Keeps the first, earliest ply of each game and skips the rest.
    if (row.game == lastGame) continue;
    lastGame = row.game;
    // A game that cannot be read is skipped and does not count towards `limit`.
    if (std::optional<GameThrough> game = this->game(row.game)) {
      game->ply = row.ply;
      found.push_back(std::move(*game));
    }
  }
  return found;
}

// Inner joins: a game whose player row is missing gives none; `ply` is 0 here.
std::optional<GameThrough> ExplorerDb::game(std::int64_t id) {
  auto row = db_.prepare("SELECT " + std::string(kGameColumns) +
                         " FROM games g JOIN players w ON w.id = g.white JOIN players b ON b.id = g.black "
                         "WHERE g.id = ?1");
  if (!row) return std::nullopt;
  row->bind(1, id);
  if (!row->step()) return std::nullopt;
  return gameFromRow(*row, 0);
}

std::size_t ExplorerDb::gameCount() {
  auto statement = db_.prepare("SELECT count(*) FROM games");
  // 0 both for an empty index and on a read error.
  return statement && statement->step() ? static_cast<std::size_t>(statement->integer(0)) : 0;
}

// Each game counts once for White and once for Black; the name "?" is left out and ties go by
// name.
std::vector<std::pair<std::string, std::size_t>> ExplorerDb::commonPlayers(std::size_t limit) {
  std::vector<std::pair<std::string, std::size_t>> found;
  auto rows = db_.prepare(
      "SELECT p.name, count(*) AS n FROM (SELECT white AS id FROM games UNION ALL SELECT black FROM games) "
      "AS s JOIN players p ON p.id = s.id WHERE p.name <> '?' GROUP BY s.id ORDER BY n DESC, p.name LIMIT " +
      std::to_string(limit));
  if (!rows) return found;
  while (rows->step())
    found.emplace_back(std::string(rows->text(0)), static_cast<std::size_t>(rows->integer(1)));
  return found;
}

std::vector<std::pair<std::string, std::int64_t>> ExplorerDb::sources() {
  std::vector<std::pair<std::string, std::int64_t>> found;
  // Games with no `ref` are left out.
  auto rows = db_.prepare("SELECT ref, stamp FROM games WHERE ref IS NOT NULL");
  if (!rows) return found;
  while (rows->step()) found.emplace_back(std::string(rows->text(0)), rows->integer(1));
  return found;
}

bool ExplorerDb::replaceGames(std::span<const std::string> removedRefs,
                              std::span<const std::pair<IndexedGame, GameSource>> added) {
  // IMMEDIATE takes the write lock at once; a writer waits up to the busy timeout set in `open`.
  if (!db_.exec("BEGIN IMMEDIATE")) return false;
  auto findGame = db_.prepare("SELECT id FROM games WHERE ref = ?1");
  auto markRemoved = db_.prepare("INSERT OR IGNORE INTO removed(game) VALUES(?1)");
  auto dropGame = db_.prepare("DELETE FROM games WHERE id = ?1");
  auto findPlayer = db_.prepare("SELECT id FROM players WHERE name = ?1");
  auto addPlayer = db_.prepare("INSERT INTO players(name) VALUES(?1)");
  auto addGame = db_.prepare(
      "INSERT INTO games(ref, stamp, offset, length, white, black, result, date, event) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  bool ok = findGame && markRemoved && dropGame && findPlayer && addPlayer && addGame;
  // Ids are collected before any delete, so deletes do not run while the lookup is still stepping;
  // the ids go into `removed` so that readers filter out their rows in old runs.
  auto drop = [&](const std::string& ref) {
    findGame->bind(1, ref);
    std::vector<std::int64_t> ids;
    while (findGame->step()) ids.push_back(findGame->integer(0));
    if (findGame->failed()) ok = false;
    findGame->reset();
    for (const std::int64_t id : ids) {
      ok = ok && markRemoved->bind(1, id).run() && dropGame->bind(1, id).run();
    }
  };
  // Looks the name up and, if it is absent, inserts it and returns the new rowid.
  auto player = [&](const std::string& name) -> std::int64_t {
    findPlayer->bind(1, name);
    if (findPlayer->step()) {
      const std::int64_t id = findPlayer->integer(0);
      findPlayer->reset();
      return id;
    }
    findPlayer->reset();
    ok = ok && addPlayer->bind(1, name).run();
    return db_.lastRowId();
  };
  std::vector<PlyRow> rows;
  if (ok) {
    for (const std::string& ref : removedRefs) drop(ref);
    for (const auto& [game, source] : added) {
      // A game whose ref is already indexed is dropped first, so the new version replaces it.
      drop(source.ref);
      const std::int64_t white = player(game.white);
      const std::int64_t black = player(game.black);
      addGame->bind(1, source.ref).bind(2, source.stamp).bind(3, static_cast<std::int64_t>(source.offset));
      addGame->bind(4, static_cast<std::int64_t>(source.length)).bind(5, white).bind(6, black);
      addGame->bind(7, static_cast<std::int64_t>(game.result)).bind(8, static_cast<std::int64_t>(game.date));
      addGame->bind(9, game.event);
      ok = ok && addGame->run();
      // `lastRowId` here is the id of the game just inserted.
      appendGameRows(rows, game, static_cast<std::uint32_t>(db_.lastRowId()),
                     static_cast<std::uint32_t>(white), static_cast<std::uint32_t>(black));
    }
  }
  // The new run and any merge fall inside the same transaction as the game changes.
  ok = ok && (rows.empty() || appendRun(db_, rows)) && mergeRunsIfMany();
  if (ok && db_.exec("COMMIT")) return true;
  // Any failure rolls back every change of the call.
  db_.exec("ROLLBACK");
  return false;
}

std::unordered_set<std::uint32_t> ExplorerDb::removedGames() {
  std::unordered_set<std::uint32_t> games;
  auto rows = db_.prepare("SELECT game FROM removed");
  while (rows && rows->step()) games.insert(static_cast<std::uint32_t>(rows->integer(0)));
  return games;
}

// Up to `kMaxRuns` runs need no work; a ninth run triggers the merge.
bool ExplorerDb::mergeRunsIfMany() {
  auto count = db_.prepare("SELECT count(*) FROM runs");
  if (!count || !count->step()) return false;
  if (count->integer(0) <= kMaxRuns) return true;
  // The count statement is released before the tables are rewritten.
  count.reset();
  // Every row that still counts, in one run; an index kept up to date is small enough to hold.
  std::vector<PlyRow> rows;
  {
    auto blobs = db_.prepare("SELECT data FROM blobs");
    if (!blobs) return false;
    const std::unordered_set<std::uint32_t> removed = removedGames();
    while (blobs->step()) {
      const std::string_view data = blobs->blob(0);
      // A blob is read as whole rows of `kPlyRowBytes`; any trailing partial row is not read.
      for (std::size_t at = 0; at + kPlyRowBytes <= data.size(); at += kPlyRowBytes) {
        const PlyRow row = readRow(data.data() + at);
        if (!removed.contains(row.game)) rows.push_back(row);
      }
    }
    // Tells a read error apart from the end of the blobs.
    if (blobs->failed()) return false;
  }
  // `removed` is cleared too, since the surviving rows no longer contain dropped games; with
  // `runs` empty, the new run is numbered 1.
  return db_.exec("DELETE FROM blobs; DELETE FROM summaries; DELETE FROM runs; DELETE FROM removed") &&
         (rows.empty() || appendRun(db_, rows));
}

// Each ply's row carries the hash of the position the move was played from and its ply index.
void appendGameRows(std::vector<PlyRow>& rows, const IndexedGame& game, std::uint32_t id, std::uint32_t white,
                    std::uint32_t black) {
  for (std::size_t ply = 0; ply < game.plies.size(); ++ply) {
    rows.push_back(PlyRow{.hash = game.plies[ply].hash,
                          .game = id,
                          .date = game.date,
                          .white = white,
                          .black = black,
                          .ply = static_cast<std::uint16_t>(ply),
                          .move = game.plies[ply].move,
                          .result = static_cast<std::uint8_t>(game.result)});
  }
}

// The next run number is the highest plus one, 1 for an empty index.
bool appendRun(Connection& db, std::vector<PlyRow>& rows) {
  auto last = db.prepare("SELECT coalesce(max(run), 0) FROM runs");
  auto addBlob = db.prepare("INSERT INTO blobs(key, data) VALUES(?1, ?2)");
  auto addSummary = db.prepare("INSERT INTO summaries(key, data) VALUES(?1, ?2)");
  auto addRun = db.prepare("INSERT INTO runs(run, rows) VALUES(?1, ?2)");
  if (!last || !addBlob || !addSummary || !addRun || !last->step()) return false;
  const std::int64_t run = last->integer(0) + 1;
  bool ok = true;
  writeRun(rows, [&](std::uint32_t bucket, std::string_view data, std::string_view summaries) {
    const std::int64_t key = blobKey(run, bucket);
    ok = ok && addBlob->bind(1, key).bindBlob(2, data.data(), data.size()).run();
    // Summaries are stored only when present, so `countedMoves` falls back to the blob for buckets
    // without them.
    if (!summaries.empty())
      ok = ok && addSummary->bind(1, key).bindBlob(2, summaries.data(), summaries.size()).run();
  });
  ok = ok && addRun->bind(1, run).bind(2, static_cast<std::int64_t>(rows.size())).run();
  // `rows` is emptied whether or not the writes succeeded.
  rows.clear();
  return ok;
}

}  // namespace quorvel::explorer
