/*
 * Turns an engine score, always kept from White's side, into the scales the analysis uses: a sign,
 * an ordering value that puts every mate beyond any centipawn score, a logistic win percentage,
 * display texts and mover-relative values. Each numeric scale starts from orderingValue, so mates
 * and centipawns compare on one axis.
 */
#include "analysis/evaluation_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorvel::analysis {

int scoreSign(const chess::Score& score) {
  if (score.kind == chess::Score::Kind::Cp) return (score.cp > 0) - (score.cp < 0);
  // A mate of 0 is a mate already delivered; its sign comes from `winner`, and any value other
  // than 'b' counts as White's win.
  if (score.mate == 0) return score.winner == 'b' ? -1 : 1;
  return (score.mate > 0) - (score.mate < 0);
}

int orderingValue(const chess::Score& score) {
  if (score.kind == chess::Score::Kind::Cp) return score.cp;
  // Mate in 3 gives 10000 − 3 = 9997, and a delivered mate gives ±10000; distances are capped, so
  // mate in 250 and mate in 100 both give 9900.
  const long long distance = std::min<long long>(std::llabs(score.mate), kMateDistanceCap);
  return scoreSign(score) * static_cast<int>(kMateBase - distance);
}

double winPercent(const chess::Score& score) {
  // Clamping to ±1000 first means every mate reaches the same extreme as +10.00, and an ordering
  // value of 0 gives exactly 50.
  const double x = std::clamp<double>(orderingValue(score), -kOrderingClamp, kOrderingClamp);
  return 50 + 50 * (2 / (1 + std::exp(-kLogisticSlope * x)) - 1);
}

std::string scoreText(const chess::Score& score) {
  if (score.kind == chess::Score::Kind::Mate) {
    if (score.mate == 0) return score.winner == 'b' ? "0-1" : "1-0";
    return (score.mate < 0 ? "-M" : "M") + std::to_string(std::llabs(score.mate));
  }
  char text[32];
  // A score of 0 gets no sign and reads "0.00"; negative values take their minus sign from printf.
  std::snprintf(text, sizeof text, "%s%.2f", score.cp > 0 ? "+" : "", score.cp / 100.0);
  return text;
}

double moverWinPercent(const chess::Score& score, char side) {
  const double white = winPercent(score);
  // The percentage is White's, so Black's chances are its complement.
  return side == 'b' ? 100 - white : white;
}

double moverCentipawns(const chess::Score& score, char side) {
  const double value = std::clamp<double>(orderingValue(score), -kOrderingClamp, kOrderingClamp);
  return side == 'b' ? -value : value;
}

std::string shortBarText(const chess::Score& score) {
  if (score.kind == chess::Score::Kind::Mate) {
    if (score.mate == 0) return score.winner == 'b' ? "0-1" : "1-0";
    // Unlike scoreText, the bar shows no minus sign; which side leads is carried by `whiteAhead`.
    return "M" + std::to_string(std::llabs(score.mate));
  }
  // Tenths of a pawn, half away from zero: +25 cp reads 0.3 and +125 reads 1.3 (printf would round the
  // binary fraction, half to even at best).
  const long long tenths = (std::llabs(static_cast<long long>(score.cp)) + 5) / 10;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

EvalBar evalBar(const std::optional<chess::Score>& score) {
  if (!score) return EvalBar{0.5, "–", "Nessuna valutazione disponibile", true};
  const double white = winPercent(*score);
  // An exactly even score (50) counts as White ahead.
  return EvalBar{white / 100, shortBarText(*score),
                 "Valutazione: " + scoreText(*score) + " (punto di vista del Bianco)", white >= 50};
}

}  // namespace quorvel::analysis
