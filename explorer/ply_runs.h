#pragma once
// How the half-moves of an index are laid out on disk. Entries are written in runs: a run is a batch of
// entries sorted by (position hash, game, ply) and cut into buckets by the top bits of the hash, one
// blob per bucket, stored under the key run << kBucketBits | bucket. A lookup reads one blob per run and
// searches it; writing appends whole runs, so a large file is indexed in batches of bounded size and an
// index kept up to date (the archive's) appends a small run per change, merging its runs now and then.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/move_code.h"

namespace quorvel::explorer {

inline constexpr int kBucketBits = 16;
// Entries kept in memory before they are written as a run: about 64 MB.
inline constexpr std::size_t kRunEntries = std::size_t{1} << 21;
// A position with at least this many rows in a run also gets its moves counted once and for all, in the
// run's summary blob: a lookup without a player filter then reads a few counts instead of every row.
inline constexpr std::size_t kSummaryRows = 32;

struct PlyRow {
  std::uint64_t hash = 0;
  std::uint32_t game = 0;
  std::uint32_t date = 0;
  std::uint32_t white = 0;
  std::uint32_t black = 0;
  std::uint16_t ply = 0;
  MoveCode move = 0;
  std::uint8_t result = 0;
};

// Bytes of one entry on disk.
inline constexpr std::size_t kPlyRowBytes = 29;

constexpr std::uint32_t bucketOf(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> (64 - kBucketBits));
}

constexpr std::int64_t blobKey(std::int64_t run, std::uint32_t bucket) {
  return (run << kBucketBits) | bucket;
}

// One move's counts from one position, over the games of one run.
struct MoveSummary {
  std::uint64_t hash = 0;
  MoveCode move = 0;
  std::uint32_t games = 0, white = 0, draws = 0, black = 0, last = 0;
};

inline constexpr std::size_t kMoveSummaryBytes = 30;

// Calls `write` (bucket, rows, summaries) once per bucket that holds any, in bucket order, with the
// bucket's rows sorted; `summaries` is empty unless some position of the bucket is common (see
// kSummaryRows). The rows are left as they were.
template <class Write>
void writeRun(const std::vector<PlyRow>& rows, Write&& write);

// The rows' places, bucket by bucket (in their order within a bucket), and where each bucket starts in
// that list (`starts` has one entry per bucket and a last one for the end).
void placeInBuckets(const std::vector<PlyRow>& rows, std::vector<std::uint32_t>& places,
                    std::vector<std::uint32_t>& starts);
void sortRows(std::vector<PlyRow>& rows);
void appendRow(std::string& out, const PlyRow& row);
PlyRow readRow(const char* bytes);
// The rows of a blob whose hash is `hash` (the blob is sorted).
std::vector<PlyRow> rowsWithHash(std::string_view blob, std::uint64_t hash);
// Appends the summaries of the rows of one position (all with the same hash, sorted by game).
void appendSummaries(std::string& out, std::span<const PlyRow> rows);
// Calls `take(row)` for the rows in game order, each game's move from the position once: a game that
// passes the position twice with the same move counts once.
template <class Take>
void eachMoveOncePerGame(std::span<const PlyRow> rows, Take&& take);
// The summaries of a summary blob for `hash`.
std::vector<MoveSummary> summariesWithHash(std::string_view blob, std::uint64_t hash);

template <class Take>
void eachMoveOncePerGame(std::span<const PlyRow> rows, Take&& take) {
  std::uint32_t lastGame = 0;
  std::vector<MoveCode> movesOfGame;
  for (const PlyRow& row : rows) {
    if (row.game != lastGame) {
      lastGame = row.game;
      movesOfGame.clear();
    }
    if (std::find(movesOfGame.begin(), movesOfGame.end(), row.move) != movesOfGame.end()) continue;
    movesOfGame.push_back(row.move);
    take(row);
  }
}

template <class Write>
void writeRun(const std::vector<PlyRow>& rows, Write&& write) {
  // Each bucket is gathered and sorted alone: a few dozen rows as a rule, instead of one sort over
  // the whole run.
  std::vector<std::uint32_t> places, starts;
  placeInBuckets(rows, places, starts);
  std::vector<PlyRow> bucketRows;
  std::string blob, summaries;
  for (std::uint32_t bucket = 0; bucket + 1 < starts.size(); ++bucket) {
    if (starts[bucket] == starts[bucket + 1]) continue;
    bucketRows.clear();
    for (std::uint32_t i = starts[bucket]; i < starts[bucket + 1]; ++i) bucketRows.push_back(rows[places[i]]);
    sortRows(bucketRows);
    blob.clear();
    summaries.clear();
    std::size_t at = 0;
    while (at < bucketRows.size()) {
      std::size_t end = at;
      while (end < bucketRows.size() && bucketRows[end].hash == bucketRows[at].hash)
        appendRow(blob, bucketRows[end++]);
      if (end - at >= kSummaryRows)
        appendSummaries(summaries, std::span<const PlyRow>(bucketRows).subspan(at, end - at));
      at = end;
    }
    write(bucket, std::string_view(blob), std::string_view(summaries));
  }
}

}  // namespace quorvel::explorer
