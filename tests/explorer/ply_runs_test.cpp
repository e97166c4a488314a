// A run written from rows in any order: one blob per bucket, in bucket order, each sorted by position,
// game and half-move, and the common positions counted.

#include "explorer/ply_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace {

using namespace quorvel::explorer;

std::uint64_t inBucket(std::uint32_t bucket, std::uint64_t low) {
  return (std::uint64_t{bucket} << (64 - kBucketBits)) | low;
}

TEST(PlyRuns, EachBucketIsWrittenSortedWhateverTheOrderOfTheRows) {
  // A common position (40 games, some passing it twice), a rare one sharing its bucket, and rows in
  // the first and the last bucket.
  std::vector<PlyRow> rows;
  const std::uint64_t common = inBucket(7, 5), rare = inBucket(7, 9);
  for (std::uint32_t game = 1; game <= 40; ++game) {
    rows.push_back({common, game, 20250101, 1, 2, 0, static_cast<MoveCode>(game % 3), 1});
    if (game % 10 == 0) rows.push_back({common, game, 20250101, 1, 2, 4, 1, 1});
  }
  rows.push_back({rare, 3, 20250101, 1, 2, 7, 9, 2});
  rows.push_back({inBucket(0, 1), 2, 0, 1, 2, 1, 4, 3});
  rows.push_back({inBucket(0xFFFF, 1), 1, 0, 1, 2, 2, 4, 0});
  std::vector<PlyRow> sorted = rows;
  std::sort(sorted.begin(), sorted.end(), [](const PlyRow& a, const PlyRow& b) {
    return std::tie(a.hash, a.game, a.ply) < std::tie(b.hash, b.game, b.ply);
  });

  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(rows.begin(), rows.end(), random);
    std::vector<std::uint32_t> buckets;
    std::vector<PlyRow> written;
    std::size_t summarized = 0;
    writeRun(rows, [&](std::uint32_t bucket, std::string_view data, std::string_view summaries) {
      buckets.push_back(bucket);
      for (std::size_t at = 0; at < data.size(); at += kPlyRowBytes)
        written.push_back(readRow(data.data() + at));
      summarized += summariesWithHash(summaries, common).size();
      EXPECT_TRUE(summariesWithHash(summaries, rare).empty());
    });
    EXPECT_EQ(buckets, (std::vector<std::uint32_t>{0, 7, 0xFFFF}));
    ASSERT_EQ(written.size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      EXPECT_EQ(std::tie(written[i].hash, written[i].game, written[i].ply, written[i].move),
                std::tie(sorted[i].hash, sorted[i].game, sorted[i].ply, sorted[i].move))
          << "row " << i;
    }
    EXPECT_EQ(summarized, 3u);  // moves 0, 1 and 2 from the common position
  }
}

}  // namespace
