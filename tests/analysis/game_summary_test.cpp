#include "analysis/game_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/evaluation_scale.h"
#include "review_test_tree.h"

namespace quorvel::analysis {
namespace {

using testing::cp;
using testing::playLine;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::vector<std::string> kKnightDance = {"g1f3", "g8f6", "f3g1", "f6g8",
                                               "g1f3", "g8f6", "f3g1", "f6g8"};

std::vector<const game::GameNode*> withRoot(const game::MoveTree& tree) {
  return tree.mainline();
}

void classify(game::GameNode& node, std::string category, double accuracy, double cpLoss) {
  node.category = std::move(category);
  node.accuracy = accuracy;
  node.cpLoss = cpLoss;
}

TEST(GameSummary, CountsCategoriesAndAveragesPerSide) {
  game::MoveTree tree(kStart);
  std::vector<game::GameNode*> moves = playLine(tree, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
  classify(*moves[0], "best", 100, 0);
  classify(*moves[1], "good", 90, 20);
  classify(*moves[2], "blunder", 10, 400);
  classify(*moves[3], "mistake", 50, 100);
  // The last move is not classified: it counts for nothing.
  const GameSummary summary = summarize(withRoot(tree));
  EXPECT_EQ(summary.white.moves, 2);
  EXPECT_EQ(summary.black.moves, 2);
  EXPECT_EQ(summary.white.counts[*categoryIndex("best")], 1);
  EXPECT_EQ(summary.white.counts[*categoryIndex("blunder")], 1);
  EXPECT_EQ(summary.black.counts[*categoryIndex("good")], 1);
  EXPECT_EQ(summary.black.counts[*categoryIndex("mistake")], 1);
  EXPECT_DOUBLE_EQ(*summary.white.avgCpLoss, 200);
  EXPECT_DOUBLE_EQ(*summary.black.avgCpLoss, 60);
  // Without evaluations every window is flat, so every weight is the floor 0.5 and the weighted mean is
  // the plain mean: White (55 + 2 / (1/100 + 1/10)) / 2.
  EXPECT_NEAR(*summary.white.accuracy, (55 + 2 / (0.01 + 0.1)) / 2, 1e-9);
}

TEST(GameSummary, SidesWithoutClassifiedMovesHaveNoFigures) {
  game::MoveTree tree(kStart);
  EXPECT_EQ(summarize(withRoot(tree)), GameSummary{});
  std::vector<game::GameNode*> moves = playLine(tree, {"e2e4", "e7e5"});
  classify(*moves[1], "best", 100, 0);
  const GameSummary summary = summarize(withRoot(tree));
  EXPECT_EQ(summary.white.moves, 0);
  EXPECT_FALSE(summary.white.accuracy);
  EXPECT_FALSE(summary.white.avgCpLoss);
  EXPECT_TRUE(summary.anyClassified());
}

TEST(GameSummary, AccuraciesOfZeroCountAsOneInTheHarmonicMean) {
  game::MoveTree tree(kStart);
  std::vector<game::GameNode*> moves = playLine(tree, {"e2e4", "e7e5", "g1f3"});
  classify(*moves[0], "blunder", 0, 900);
  classify(*moves[2], "blunder", 0, 900);
  EXPECT_DOUBLE_EQ(*summarize(withRoot(tree)).white.accuracy, 0.5);
}

// The weights follow the swing of White's win percentage in a window of 2 series values for short games
// and 8 for games of 80 half-moves or more.
TEST(GameSummary, VolatilityWindowsGrowWithTheGame) {
  struct Case {
    std::size_t plies;
    std::size_t window;
  };
  for (const Case c : {Case{5, 2}, Case{29, 2}, Case{30, 3}, Case{100, 8}}) {
    game::MoveTree tree(kStart);
    std::vector<std::string> line;
    for (std::size_t i = 0; i < c.plies; ++i) line.push_back(kKnightDance[i % kKnightDance.size()]);
    std::vector<game::GameNode*> moves = playLine(tree, line);
    // Alternating evaluations of +300 / -300; the root has none (the series starts at 51.38).
    for (std::size_t i = 0; i < moves.size(); ++i) moves[i]->eval = cp(i % 2 == 0 ? 300 : -300);
    // White's first move is a disaster (accuracy 0), every other move perfect; the weighted mean then
    // reveals the first move's weight.
    for (std::size_t i = 0; i < moves.size(); i += 2) classify(*moves[i], "best", i == 0 ? 0 : 100, 0);

    std::vector<double> series = {winPercent(chess::Score::centipawns(15))};
    for (game::GameNode* node : moves) series.push_back(winPercent(node->eval->score));
    auto weightAt = [&](std::size_t i) {
      const std::size_t start = i + 2 >= c.window ? i + 2 - c.window : 0;
      double mean = 0, squares = 0;
      for (std::size_t k = start; k < start + c.window; ++k) mean += series[k];
      mean /= static_cast<double>(c.window);
      for (std::size_t k = start; k < start + c.window; ++k)
        squares += (series[k] - mean) * (series[k] - mean);
      return std::clamp(std::sqrt(squares / static_cast<double>(c.window)), 0.5, 12.0);
    };
    double weighted = 0, weights = 0, inverse = 0;
    int count = 0;
    for (std::size_t i = 0; i < moves.size(); i += 2) {
      const double accuracy = i == 0 ? 0 : 100;
      weighted += accuracy * weightAt(i);
      weights += weightAt(i);
      inverse += 1 / std::max(1.0, accuracy);
      ++count;
    }
    const double expected = (weighted / weights + count / inverse) / 2;
    EXPECT_NEAR(*summarize(withRoot(tree)).white.accuracy, expected, 1e-9) << c.plies;
  }
}

}  // namespace
}  // namespace quorvel::analysis
