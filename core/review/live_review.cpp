/*
 * Keeps the live review of the current move: the rules' scores for decided positions, and the
 * move's classification once both positions hold evaluations deep enough. classifyCurrent fills
 * the rule scores for the current node and its parent first, so a position the rules decide counts
 * as evaluated before the depth check.
 */
#include "core/review/live_review.h"

#include "analysis/mainline_classification.h"
#include "core/engine/job_plan.h"
#include "game/game_end.h"

namespace quorvel::core {

void LiveReview::fillRuleScore(const game::GameNode& node) {
  // An evaluation at kRuleDepth or deeper is kept as it is.
  if (node.eval && node.eval->depth >= kRuleDepth) return;
  // Also over an engine's evaluation: searched at its root, a third repetition is not scored as the draw.
  if (const std::optional<chess::Score> score = game::rulesScore(game_, node)) {
    edits_.setEval(node, game::Evaluation{*score, kRuleDepth});
  }
}

void LiveReview::fillRuleScores() {
  const game::GameNode& current = game_.current();
  fillRuleScore(current);
  if (current.parent()) fillRuleScore(*current.parent());
}

bool LiveReview::needsSearch(const game::GameNode& node) const {
  return needsLiveReview(node, reviewed_, settings_.get().reviewDepth);
}

void LiveReview::classifyCurrent() {
  if (!settings_.get().liveReview) return;
  const game::GameNode& current = game_.current();
  const game::GameNode* parent = current.parent();
  if (!parent) return;
  fillRuleScores();
  // A move is classified once; a node that already has a category is left alone.
  if (current.category || !current.eval || !parent->eval || needsSearch(current) || needsSearch(*parent))
    return;
  const analysis::Classification result =
      analysis::classifyMove(*analysis::classificationInput(current, game_.fenAt(*parent), game_.chess960()));
  edits_.setClassification(current, result.category, result.cpLoss, result.accuracy);
  if (classified_) classified_();
}

}  // namespace quorvel::core
