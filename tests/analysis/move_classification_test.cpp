/*
 * Checks move accuracy against fixed reference values, then move classification: the category and
 * centipawn loss taken from the scores before and after a move. It also covers the zero-loss rule
 * for the engine's best move, mate scores, sacrifices and only moves, and what happens on unusable
 * input. Each classification call builds a ClassificationInput from the score before, the score
 * after, the mover, the played move, the best move, an optional second-best score and the
 * position. Each test then reads category, cpLoss or accuracy from the result.
 */
#include "analysis/move_classification.h"

#include <gtest/gtest.h>

namespace quorvel::analysis {
namespace {

using chess::Score;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(MoveAccuracy, ReferenceValues) {
  // A negative loss gives the same 100 as a zero loss, and a 1000 cp loss bottoms out at 0.
  // Accuracy falls steeply in between, to about 9.5 at a 50 cp loss.
  const std::vector<std::pair<double, double>> cases = {{0, 100},    {-3, 100},   {1, 96.60}, {5, 80.82},
                                                        {10, 64.58}, {20, 41.02}, {50, 9.53}, {1000, 0}};
  for (const auto& [loss, accuracy] : cases) EXPECT_NEAR(moveAccuracy(loss), accuracy, 0.01) << loss;
}

TEST(ClassifyMove, CategoriesByLoss) {
  struct Case {
    int beforeCp;
    int afterCp;
    std::string category;
    double cpLoss;
  };
  // White plays 1. a3 from the start; only the scores change.
  const std::vector<Case> cases = {
      {20, 20, "best", 0},         {20, 0, "good", 20},       {50, -50, "inaccuracy", 100},
      {100, -60, "mistake", 160},  {0, -300, "blunder", 300}, {400, 100, "miss", 300},
      {400, -400, "blunder", 800},
  };
  for (const Case& c : cases) {
    // Every case plays a2a3 against e2e4 as best, so only the two scores set the category. An
    // equal 300 cp loss reads as a miss from +400 to +100 but as a blunder from 0 to -300.
    const Classification result =
        classifyMove(ClassificationInput{Score::centipawns(c.beforeCp), Score::centipawns(c.afterCp), 'w',
                                         "a2a3", "e2e4", std::nullopt, kStart});
    EXPECT_EQ(result.category, c.category) << c.beforeCp << " -> " << c.afterCp;
    EXPECT_EQ(result.cpLoss, c.cpLoss) << c.category;
  }
}

TEST(ClassifyMove, BestMoveLosesNoCentipawnsButSomeAccuracy) {
  // The played move equals the best move, so cpLoss is zero despite the 40 cp drop, while accuracy
  // still falls below 100.
  const Classification result = classifyMove(ClassificationInput{Score::centipawns(60), Score::centipawns(20),
                                                                 'w', "e2e4", "e2e4", std::nullopt, kStart});
  EXPECT_EQ(result.category, "best");
  EXPECT_EQ(result.cpLoss, 0);
  EXPECT_LT(result.accuracy, 100);
}

TEST(ClassifyMove, BlackMoverAndMates) {
  // Black lets White mate: a lost mate counts as 1000 cp for each side of the loss.
  const Classification result = classifyMove(
      ClassificationInput{Score::mateIn(-3), Score::mateIn(2), 'b', "e7e5", std::nullopt, std::nullopt,
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"});
  EXPECT_EQ(result.category, "blunder");
  // Each mate counts as 1000 cp on its side, so the swing from a Black mate to a White mate is
  // 1000 - (-1000) = 2000. Accuracy then bottoms out as it does for a 1000 cp loss.
  EXPECT_EQ(result.cpLoss, 2000);
  EXPECT_NEAR(result.accuracy, 0, 0.01);
}

TEST(ClassifyMove, SoundSacrificeIsBrilliantAndOnlyMoveIsGreat) {
  // White takes a knight with the queen where a pawn takes back: a queen given for a knight.
  const std::string fen = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1Q2/PPP2PPP/RNB1K1NR w KQ - 0 1";
  const auto sacrifice = analyseSacrifice(fen, "f3f6");
  ASSERT_TRUE(sacrifice);
  EXPECT_TRUE(sacrifice->capture);
  EXPECT_EQ(sacrifice->to, "f6");
  EXPECT_GE(sacrifice->sacrificed, 2);
  // The best move dropping only 10 cp while also being a sound sacrifice raises the category from
  // best to brilliant.
  const Classification brilliant = classifyMove(ClassificationInput{
      Score::centipawns(100), Score::centipawns(90), 'w', "f3f6", "f3f6", std::nullopt, fen});
  EXPECT_EQ(brilliant.category, "brilliant");

  // A quiet only move: the second-best line is far worse.
  const Classification great = classifyMove(ClassificationInput{
      Score::centipawns(100), Score::centipawns(100), 'w', "e2e4", "e2e4", Score::centipawns(-200), kStart});
  EXPECT_EQ(great.category, "great");
  // Judged best only by its small loss: never great.
  const Classification notBest = classifyMove(ClassificationInput{
      Score::centipawns(100), Score::centipawns(100), 'w', "d2d4", "e2e4", Score::centipawns(-200), kStart});
  EXPECT_EQ(notBest.category, "best");
}

TEST(ClassifyMove, BadInputGivesAPlainCategory) {
  for (const char* fen : {"", "not a fen", "8/8/8/8/8/8/8/8 w - - 0 1"}) {
    // Empty, garbled and kingless positions with an unparseable move still yield a category
    // instead of failing: zero loss with equal played and best moves gives best.
    const Classification result = classifyMove(ClassificationInput{Score::centipawns(0), Score::centipawns(0),
                                                                   'w', "zz99", "zz99", std::nullopt, fen});
    EXPECT_EQ(result.category, "best") << fen;
  }
  // A pawn jumping three squares is illegal, so there is no sacrifice analysis.
  EXPECT_FALSE(analyseSacrifice(kStart, "e2e5"));
  EXPECT_EQ(categoryLabel("miss"), "Mancata vittoria");
}

}  // namespace
}  // namespace quorvel::analysis
