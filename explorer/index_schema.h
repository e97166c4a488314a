#pragma once
// The tables of an explorer index. The half-moves live in `blobs`, in runs (see ply_runs.h); `runs`
// lists the runs, `removed` the games dropped since their run was written, and `summaries` the counted moves
// of the common positions of each run (left out when reading, until
// the runs are merged). The games table keeps what the list of games shows and where each game came
// from.

#include <string_view>

namespace quorvel::explorer {

inline constexpr std::string_view kIndexFormat = "2";

inline constexpr std::string_view kIndexSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS players(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS games(id INTEGER PRIMARY KEY, ref TEXT, stamp INTEGER, offset INTEGER,
  length INTEGER, white INTEGER NOT NULL, black INTEGER NOT NULL, result INTEGER NOT NULL,
  date INTEGER NOT NULL, event TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS games_by_ref ON games(ref) WHERE ref IS NOT NULL;
CREATE TABLE IF NOT EXISTS runs(run INTEGER PRIMARY KEY, rows INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS blobs(key INTEGER PRIMARY KEY, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS summaries(key INTEGER PRIMARY KEY, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS removed(game INTEGER PRIMARY KEY);
)sql";

}  // namespace quorvel::explorer
