/*
 * Pins down the evaluation scale with worked values: the sort value, White's win percentage, the
 * full text and the short bar text of centipawn and mate scores. It also covers the mover-relative
 * conversions and the bar shown when there is no score.
 */
#include "analysis/evaluation_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::analysis {
namespace {

using chess::Score;

TEST(EvaluationScale, Table) {
  struct Case {
    Score score;
    int ordering;
    double win;
    std::string text;
    std::string bar;
  };
  // Mate distances are capped at 100: M1 orders at 9999 and -M2 at -9998, while M150 orders at
  // 9900 just like M100. Every mate shares the win percentage of +25.00 (97.54 or 2.46). The bar
  // text drops the sign, so -15 shows as "0.2".
  const std::vector<Case> cases = {
      {Score::centipawns(0), 0, 50, "0.00", "0.0"},
      {Score::centipawns(15), 15, 51.38, "+0.15", "0.2"},
      {Score::centipawns(-15), -15, 48.62, "-0.15", "0.2"},
      {Score::centipawns(100), 100, 59.10, "+1.00", "1.0"},
      {Score::centipawns(300), 300, 75.11, "+3.00", "3.0"},
      {Score::centipawns(-50), -50, 45.41, "-0.50", "0.5"},
      {Score::centipawns(2500), 2500, 97.54, "+25.00", "25.0"},
      {Score::mateIn(1), 9999, 97.54, "M1", "M1"},
      {Score::mateIn(-2), -9998, 2.46, "-M2", "M2"},
      {Score::mateIn(0, 'b'), -10000, 2.46, "0-1", "0-1"},
      {Score::mateIn(0, 'w'), 10000, 97.54, "1-0", "1-0"},
      {Score::mateIn(150), 9900, 97.54, "M150", "M150"},
      {Score::mateIn(-100), -9900, 2.46, "-M100", "M100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orderingValue(c.score), c.ordering) << c.text;
    EXPECT_NEAR(winPercent(c.score), c.win, 0.005) << c.text;
    EXPECT_EQ(scoreText(c.score), c.text);
    EXPECT_EQ(shortBarText(c.score), c.bar) << c.text;
  }
  // A mate, even a distant one such as M90, always sorts above a large centipawn score.
  EXPECT_LT(orderingValue(Score::centipawns(2500)), orderingValue(Score::mateIn(90)));
}

TEST(EvaluationScale, BarTextRoundsHalfAwayFromZero) {
  // Halves round away from zero on the absolute value: 25 gives 0.3, -25 gives 0.3, and 995 (9.95)
  // gives 10.0.
  const std::vector<std::pair<int, std::string>> cases = {{25, "0.3"},   {-25, "0.3"}, {125, "1.3"},
                                                          {-125, "1.3"}, {124, "1.2"}, {5, "0.1"},
                                                          {4, "0.0"},    {995, "10.0"}};
  for (const auto& [cp, bar] : cases) EXPECT_EQ(shortBarText(Score::centipawns(cp)), bar) << cp;
}

TEST(EvaluationScale, MoverRelative) {
  // For Black, a score of -M5 counts as 1000 centipawns in Black's favour, and White's +120
  // becomes -120.
  EXPECT_EQ(moverCentipawns(Score::mateIn(-5), 'b'), 1000);
  EXPECT_EQ(moverCentipawns(Score::centipawns(120), 'b'), -120);
  // The score is seen from Black's side: 100 - 59.10.
  EXPECT_NEAR(moverWinPercent(Score::centipawns(100), 'b'), 40.90, 0.005);
}

TEST(EvaluationScale, Bar) {
  // Without a score, the bar splits evenly and shows a dash; a score of 0.0 still counts as White
  // ahead.
  const EvalBar none = evalBar(std::nullopt);
  EXPECT_EQ(none.whiteFraction, 0.5);
  EXPECT_EQ(none.label, "–");
  EXPECT_EQ(none.tooltip, "Nessuna valutazione disponibile");
  const EvalBar even = evalBar(Score::centipawns(0));
  EXPECT_TRUE(even.whiteAhead);
  EXPECT_EQ(even.label, "0.0");
  const EvalBar blackMates = evalBar(Score::mateIn(-2));
  EXPECT_FALSE(blackMates.whiteAhead);
  EXPECT_EQ(blackMates.label, "M2");
  EXPECT_EQ(blackMates.tooltip, "Valutazione: -M2 (punto di vista del Bianco)");
}

}  // namespace
}  // namespace quorvel::analysis
