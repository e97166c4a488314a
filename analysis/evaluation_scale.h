#pragma once
// The scales of an evaluation (always from White's point of view): sign, ordering value, win percentage,
// the texts shown beside lines and on the evaluation bar, and the mover-relative values used to judge a
// move.

#include <optional>
#include <string>

#include "chess/score.h"

namespace quorvel::analysis {

inline constexpr int kMateBase = 10000;
inline constexpr int kMateDistanceCap = 100;
inline constexpr double kOrderingClamp = 1000;
inline constexpr double kLogisticSlope = 0.00368208;

int scoreSign(const chess::Score& score);
// Centipawns unchanged; a mate as ±(10000 − min(|mate|, 100)), so every mate orders above 9900 cp.
int orderingValue(const chess::Score& score);
// White's winning chances, 2.46 to 97.54.
double winPercent(const chess::Score& score);
// "1-0" / "0-1" for a delivered mate, "M3" / "-M3", "+1.23" / "0.00" / "-0.50".
std::string scoreText(const chess::Score& score);
double moverWinPercent(const chess::Score& score, char side);
// The ordering value clamped to ±1000, negated for Black.
double moverCentipawns(const chess::Score& score, char side);

// The evaluation bar: the White part's share of its height (0.5 without a score), its short label ("–"
// without a score), its tooltip, and whether the label sits with White (White ahead or equal).
struct EvalBar {
  double whiteFraction = 0.5;
  std::string label;
  std::string tooltip;
  bool whiteAhead = true;
};
EvalBar evalBar(const std::optional<chess::Score>& score);
std::string shortBarText(const chess::Score& score);

}  // namespace quorvel::analysis
