/*
 * Packs ply rows and move summaries into byte blobs and reads them back. Rows are sorted by hash,
 * game and ply and written back to back in records of kPlyRowBytes, each starting with its hash,
 * so rowsWithHash can binary-search them. placeInBuckets is a counting sort of row indices by
 * bucketOf(hash). Summaries fold a position's rows into totals for each move and are read back by
 * a linear scan.
 */
#include "explorer/ply_runs.h"

#include <algorithm>
#include <cstring>

namespace quorvel::explorer {

namespace {

template <class T>
void put(std::string& out, T value) {
  // memcpy reads and writes the value at any alignment, in the machine's byte order.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

template <class T>
T get(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  at += sizeof(T);
  return value;
}

std::uint64_t hashAt(std::string_view blob, std::size_t index) {
  std::uint64_t hash;
  std::memcpy(&hash, blob.data() + index * kPlyRowBytes, sizeof hash);
  return hash;
}

}  // namespace

void sortRows(std::vector<PlyRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const PlyRow& a, const PlyRow& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.game != b.game) return a.game < b.game;
    return a.ply < b.ply;
  });
}

void placeInBuckets(const std::vector<PlyRow>& rows, std::vector<std::uint32_t>& places,
                    std::vector<std::uint32_t>& starts) {
  // starts has one slot per bucket plus one. Counts go one slot ahead, so after the prefix sum
  // starts[b] is where bucket b begins and starts[b + 1] where it ends; bucket counts 2, 0, 3 give
  // starts 0, 2, 2, 5.
  starts.assign((std::size_t{1} << kBucketBits) + 1, 0);
  for (const PlyRow& row : rows) ++starts[bucketOf(row.hash) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  // next holds each bucket's next free place and advances as rows are placed, so rows keep their
  // order within a bucket.
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  places.resize(rows.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) places[next[bucketOf(rows[i].hash)]++] = i;
}

void appendRow(std::string& out, const PlyRow& row) {
  char bytes[kPlyRowBytes];
  char* at = bytes;
  auto field = [&](auto value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  field(row.hash);
  field(row.game);
  field(row.date);
  field(row.white);
  field(row.black);
  field(row.ply);
  field(row.move);
  field(row.result);
  // Fields are written in this order without padding; readRow must read the same fields, sizes and
  // order.
  out.append(bytes, kPlyRowBytes);
}

PlyRow readRow(const char* at) {
  PlyRow row;
  row.hash = get<std::uint64_t>(at);
  row.game = get<std::uint32_t>(at);
  row.date = get<std::uint32_t>(at);
  row.white = get<std::uint32_t>(at);
  row.black = get<std::uint32_t>(at);
  row.ply = get<std::uint16_t>(at);
  row.move = get<MoveCode>(at);
  row.result = get<std::uint8_t>(at);
  return row;
}

std::vector<PlyRow> rowsWithHash(std::string_view blob, std::uint64_t hash) {
  std::vector<PlyRow> found;
  const std::size_t count = blob.size() / kPlyRowBytes;
  // The first row whose hash is not below `hash`.
  std::size_t low = 0, high = count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (hashAt(blob, middle) < hash) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // Equal hashes sit together in a blob sorted by hash, so the scan stops at the first different
  // one.
  for (std::size_t i = low; i < count && hashAt(blob, i) == hash; ++i) {
    found.push_back(readRow(blob.data() + i * kPlyRowBytes));
  }
  return found;
}

void appendSummaries(std::string& out, std::span<const PlyRow> rows) {
  std::vector<MoveSummary> moves;
  eachMoveOncePerGame(rows, [&](const PlyRow& row) {
    // Summary entries are found by a linear search over the moves seen so far, one entry per
    // distinct move code.
    auto it =
        std::find_if(moves.begin(), moves.end(), [&](const MoveSummary& m) { return m.move == row.move; });
    if (it == moves.end()) it = moves.insert(moves.end(), MoveSummary{.hash = row.hash, .move = row.move});
    ++it->games;
    // Result codes follow GameResult: 1 is a white win, 2 a draw and 3 a black win; 0 adds to
    // games only.
    if (row.result == 1) ++it->white;
    if (row.result == 2) ++it->draws;
    if (row.result == 3) ++it->black;
    // last keeps the latest date among the games that played the move.
    it->last = std::max(it->last, row.date);
  });
  for (const MoveSummary& move : moves) {
    // Each summary is written as hash, move, then five 32-bit values, without padding;
    // summariesWithHash reads them in the same order.
    put(out, move.hash);
    put(out, move.move);
    put(out, move.games);
    put(out, move.white);
    put(out, move.draws);
    put(out, move.black);
    put(out, move.last);
  }
}

std::vector<MoveSummary> summariesWithHash(std::string_view blob, std::uint64_t hash) {
  std::vector<MoveSummary> found;
  // Few entries per blob: a plain scan.
  for (std::size_t at = 0; at + kMoveSummaryBytes <= blob.size(); at += kMoveSummaryBytes) {
    const char* p = blob.data() + at;
    MoveSummary move;
    move.hash = get<std::uint64_t>(p);
    // The rest of a record with another hash is not decoded; at still advances by a full record.
    if (move.hash != hash) continue;
    move.move = get<MoveCode>(p);
    move.games = get<std::uint32_t>(p);
    move.white = get<std::uint32_t>(p);
    move.draws = get<std::uint32_t>(p);
    move.black = get<std::uint32_t>(p);
    move.last = get<std::uint32_t>(p);
    found.push_back(move);
  }
  return found;
}

}  // namespace quorvel::explorer
