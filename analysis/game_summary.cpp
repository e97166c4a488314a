/*
 * Aggregates the classified moves of a node sequence into per-side summaries. summarize keeps the
 * nodes that have a parent, derives one volatility weight per move from a sliding standard
 * deviation of White's win percentage, then adds each side's accuracies, weights, reciprocal
 * accuracies and centipawn losses into SideTotals. finish turns those sums into the blended
 * accuracy and the average loss.
 */
#include "analysis/game_summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/evaluation_scale.h"

namespace quorvel::analysis {
namespace {

constexpr std::size_t kMaxWindow = 8;
constexpr std::size_t kMinWindow = 2;
constexpr double kMinWeight = 0.5;
constexpr double kMaxWeight = 12;

// White's win percentage before the first move and after each one; a node without an evaluation
// repeats the value before it.
std::vector<double> winSeries(std::span<const game::GameNode* const> moves) {
  std::vector<double> series;
  series.reserve(moves.size() + 1);
  // `moves` must not be empty, since front() is read; summarize returns before calling when it is.
  const game::GameNode* first = moves.front()->parent();
  // Without an evaluation at the first move's parent, the series starts from the percentage of +15
  // cp.
  series.push_back(first->eval ? winPercent(first->eval->score) : winPercent(chess::Score::centipawns(15)));
  for (const game::GameNode* node : moves) {
    series.push_back(node->eval ? winPercent(node->eval->score) : series.back());
  }
  return series;
}

// Divides by n rather than n − 1; `values` must not be empty.
double populationDeviation(std::span<const double> values) {
  double mean = 0;
  for (double value : values) mean += value;
  mean /= static_cast<double>(values.size());
  double squares = 0;
  for (double value : values) squares += (value - mean) * (value - mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

// One weight per move: how much the evaluation swung in the window of series values around it.
std::vector<double> volatilityWeights(std::span<const game::GameNode* const> moves) {
  const std::vector<double> series = winSeries(moves);
  // About a tenth of the moves, kept between 2 and 8: 5 moves give 2, 30 give 3, 200 give 8. The
  // series has moves + 1 ≥ 2 values, so the window always fits.
  const std::size_t window = std::min(kMaxWindow, std::max(kMinWindow, moves.size() / 10));
  std::vector<double> weights;
  weights.reserve(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    // The window ends at series index i + 1, the value after move i, and is cut at 0 near the
    // start. With window 3, move 0 covers values 0..2 and move 5 covers 4..6.
    const std::size_t start = std::min(i + 2 >= window ? i + 2 - window : 0, series.size() - window);
    const double deviation = populationDeviation(std::span(series).subspan(start, window));
    // A flat window still weighs 0.5, and no swing weighs more than 12.
    weights.push_back(std::clamp(deviation, kMinWeight, kMaxWeight));
  }
  return weights;
}

// Running sums for one side: weighted accuracy and its total weight, reciprocal accuracies for the
// harmonic mean, and total centipawn loss.
struct SideTotals {
  SideSummary summary;
  double weighted = 0;
  double weights = 0;
  double inverse = 0;
  double loss = 0;
};

void finish(SideTotals& totals) {
  SideSummary& summary = totals.summary;
  if (summary.moves == 0) return;
  const double weightedMean = totals.weights > 0 ? totals.weighted / totals.weights : 0;
  // Whenever moves > 0, `inverse` is positive, because each counted move adds 1 / max(1,
  // accuracy).
  const double harmonicMean = summary.moves / totals.inverse;
  // Accuracies 90 and 30 with equal weights give a weighted mean of 60 and a harmonic mean of 45,
  // so the side's accuracy is 52.5.
  summary.accuracy = (weightedMean + harmonicMean) / 2;
  summary.avgCpLoss = totals.loss / summary.moves;
}

}  // namespace

GameSummary summarize(std::span<const game::GameNode* const> nodes) {
  std::vector<const game::GameNode*> moves;
  moves.reserve(nodes.size());
  for (const game::GameNode* node : nodes) {
    // Only nodes with a parent are moves, and `weights` is indexed by this filtered list, not by
    // `nodes`.
    if (node->parent()) moves.push_back(node);
  }
  if (moves.empty()) return {};
  const std::vector<double> weights = volatilityWeights(moves);
  SideTotals white, black;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const game::GameNode& node = *moves[i];
    // A move without a category or accuracy still shaped the weights but adds to neither side.
    if (!node.category || !node.accuracy) continue;
    const std::optional<std::size_t> category = categoryIndex(*node.category);
    if (!category) continue;
    SideTotals& totals = node.color == 'b' ? black : white;
    totals.summary.moves += 1;
    totals.summary.counts[*category] += 1;
    totals.weighted += *node.accuracy * weights[i];
    totals.weights += weights[i];
    // Accuracies below 1 count as 1, which keeps the reciprocal finite when an accuracy is 0.
    totals.inverse += 1 / std::max(1.0, *node.accuracy);
    // A move without cpLoss adds 0 but still counts in the divisor of the average.
    totals.loss += node.cpLoss.value_or(0);
  }
  finish(white);
  finish(black);
  return GameSummary{white.summary, black.summary};
}

}  // namespace quorvel::analysis
