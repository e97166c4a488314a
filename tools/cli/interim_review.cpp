/*
 * Reviews a game's main line position by position with an engine, then turns the evaluations into
 * move categories and per-side totals. MainlineReview walks its FENs in order. A decided position
 * is scored at once, and any other position is searched to a fixed depth with two principal
 * variations. Evaluation and progress go to the observer before the next position starts.
 * classifyMainline rates each main-line node against its parent's evaluation. summarize folds the
 * categories, accuracies and centipawn losses into white and black totals, weighting each move by
 * how much the win percentage swung around it.
 */
#include "tools/cli/interim_review.h"

#include <algorithm>
#include <cmath>

#include "analysis/evaluation_scale.h"
#include "analysis/move_classification.h"
#include "chess/notation.h"

namespace quorvel::cli::interim {

MainlineReview::MainlineReview(ReviewEngine engine, std::vector<std::string> fens, int depth,
                               ReviewObserver observer)
    : engine_(std::move(engine)), fens_(std::move(fens)), depth_(depth), observer_(std::move(observer)) {}

void MainlineReview::start() {
  advance();
}

// This runs before each position, so an empty FEN list finishes as Complete straight from start.
// Engine readiness is checked again before every search.
void MainlineReview::advance() {
  if (next_ >= fens_.size()) {
    observer_.finished(ReviewEnd::Complete);
    return;
  }
  if (!engine_.ready()) {
    observer_.finished(ReviewEnd::EngineLost);
    return;
  }
  const std::string& fen = fens_[next_];
  // A decided position skips the engine. Its evaluation carries the decided score and the
  // configured depth, with no best move and no second score.
  if (auto decided = chess::terminalScore(fen)) {
    observer_.evaluated(next_, game::Evaluation{*decided, depth_, std::nullopt, std::nullopt});
    ++next_;
    observer_.progress(next_, fens_.size());
    advance();
    return;
  }
  struct Held {
    std::optional<engine::SearchInfo> first, second;
  };
  auto held = std::make_shared<Held>();
  engine::SearchRequest request{
      fen,
      std::nullopt,
      std::nullopt,
      engine::SearchLimits{.depth = depth_},
      {{"MultiPV", "2"}, {"Skill Level", "20"}, {"UCI_LimitStrength", "false"}},
      [held](const engine::SearchInfo& info) {
        // A first line replaces the held one and drops the second, so the second always matches
        // the current first line's depth. For example, a multipv 2 line at depth 12 is kept after
        // a first line at 12, but a first line at 13 clears it until a second line at 13 arrives.
        if (info.multipv == 1) {
          held->first = info;
          held->second.reset();
        } else if (info.multipv == 2 && held->first && info.depth == held->first->depth) {
          held->second = info;
        }
      }};
  // The callback holds only a weak reference to alive_. If the review is destroyed before the
  // search ends, lock fails and the callback returns without touching this.
  std::weak_ptr<bool> alive = alive_;
  engine_.search(std::move(request), [this, alive, held](engine::SearchResult result) {
    if (!alive.lock()) return;
    // A cancelled search is reported as EngineLost, not Cancelled.
    if (result.cancelled) {
      observer_.finished(ReviewEnd::EngineLost);
      return;
    }
    if (held->first) {
      std::optional<std::string> best = result.bestMove;
      // When the result has no best move, the first move of the first line's principal variation
      // stands in for it.
      if (!best && !held->first->pv.empty()) best = held->first->pv.front();
      observer_.evaluated(next_,
                          game::Evaluation{held->first->score, held->first->depth, best,
                                           held->second ? std::optional(held->second->score) : std::nullopt});
    }
    // Progress is reported even when no line arrived and no evaluation was sent for this index.
    ++next_;
    observer_.progress(next_, fens_.size());
    advance();
  });
}

void classifyMainline(game::MoveTree& tree, bool chess960) {
  for (game::GameNode* node : tree.allNodes()) {
    // Classifications are cleared on every node, side lines included, so only main-line nodes
    // carry fresh ones afterwards.
    node->category.reset();
    node->cpLoss.reset();
    node->accuracy.reset();
  }
  const auto line = tree.mainline();
  for (std::size_t i = 1; i < line.size(); ++i) {
    game::GameNode& node = *line[i];
    const game::GameNode& parent = *line[i - 1];
    // Index 0 is the root, which has no move. A move is skipped when either it or its parent lacks
    // an evaluation.
    if (!node.eval || !parent.eval) continue;
    analysis::ClassificationInput input{parent.eval->score,   node.eval->score,    node.color, node.uci,
                                        parent.eval->bestUci, parent.eval->second, parent.fen, chess960};
    if (parent.capture && !parent.isRoot()) input.lastCaptureSquare = parent.to;
    const auto result = analysis::classifyMove(input);
    node.category = result.category;
    node.cpLoss = result.cpLoss;
    // The accuracy is rounded to one decimal. For example, 87.46 becomes 874.6, rounds to 875, and
    // ends as 87.5.
    node.accuracy = std::round(result.accuracy * 10) / 10;
  }
}

GameSummary summarize(std::span<const game::GameNode* const> all) {
  std::vector<const game::GameNode*> nodes;
  for (const auto* node : all) {
    if (!node->isRoot()) nodes.push_back(node);
  }
  const std::size_t n = nodes.size();
  std::vector<double> series;
  // The series has n + 1 entries: the win percentage before the first move, then one per move. A
  // move without an evaluation repeats the previous value.
  series.push_back(n > 0 && nodes[0]->parent()->eval ? analysis::winPercent(nodes[0]->parent()->eval->score)
                                                     : 51.38);
  for (const auto* node : nodes) {
    series.push_back(node->eval ? analysis::winPercent(node->eval->score) : series.back());
  }
  // The window is n / 10, clamped between 2 and 8. For example, n = 15 gives 2, n = 40 gives 4,
  // and n = 100 gives 8.
  const std::size_t w = std::min<std::size_t>(8, std::max<std::size_t>(2, n / 10));
  GameSummary summary;
  struct Acc {
    std::vector<std::pair<double, double>> items;
    double loss = 0;
  } acc[2];
  for (std::size_t i = 0; i < n; ++i) {
    // With w = 4, move 0 uses series entries 0 to 3, and move 5 uses entries 3 to 6. The weight is
    // the standard deviation over that window, clamped between 0.5 and 12.
    const std::size_t from = i + 2 >= w ? i + 2 - w : 0;
    const std::size_t to = std::min(series.size(), from + w);
    double mean = 0;
    for (std::size_t k = from; k < to; ++k) mean += series[k];
    mean /= static_cast<double>(to - from);
    double var = 0;
    for (std::size_t k = from; k < to; ++k) var += (series[k] - mean) * (series[k] - mean);
    const double weight = std::clamp(std::sqrt(var / static_cast<double>(to - from)), 0.5, 12.0);
    const auto* node = nodes[i];
    // Moves without a category or accuracy are not counted in moves, counts, the accuracy items or
    // the loss.
    if (!node->category || !node->accuracy) continue;
    SideSummary& side = node->color == 'w' ? summary.white : summary.black;
    ++side.moves;
    for (std::size_t c = 0; c < kCategories.size(); ++c) {
      if (*node->category == kCategories[c]) ++side.counts[c];
    }
    acc[node->color == 'w' ? 0 : 1].items.emplace_back(*node->accuracy, weight);
    acc[node->color == 'w' ? 0 : 1].loss += node->cpLoss.value_or(0);
  }
  for (int s = 0; s < 2; ++s) {
    SideSummary& side = s == 0 ? summary.white : summary.black;
    if (side.moves == 0) continue;
    double weighted = 0, weights = 0, inverse = 0;
    for (auto [accuracy, weight] : acc[s].items) {
      weighted += accuracy * weight;
      weights += weight;
      inverse += 1 / std::max(1.0, accuracy);
    }
    // Side accuracy is the mean of two averages: the weighted mean and the harmonic mean, with
    // each accuracy raised to at least 1 for the reciprocal. For example, accuracies 90 and 10
    // with equal weights give 50 and 18, so the result is 34.
    side.accuracy = (weighted / weights + static_cast<double>(side.moves) / inverse) / 2;
    // A counted move without a cpLoss adds 0 to the loss but still counts in the divisor.
    side.avgCpLoss = acc[s].loss / side.moves;
  }
  return summary;
}

}  // namespace quorvel::cli::interim
