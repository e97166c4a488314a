/*
 * Runs the full review of the main line. runFullAnalysis records the game id and the main-line
 * node ids, then drives a MainlineReview whose searches go through the engine jobs' direct search.
 * Each evaluation is written to its node by onEvaluated, and progress updates the panel state.
 * onFinished classifies the main line and keeps a summary only when the review completed. The
 * review object in run_ is owned here and dropped on finish or reset.
 */
#include "core/review/game_review.h"

#include <utility>

#include "analysis/mainline_classification.h"
#include "core/engine/engine_jobs.h"

namespace quorvel::core {

GameReview::GameReview(GameHost& host, EngineJobs& jobs) : host_(host), jobs_(jobs) {}

GameReview::~GameReview() = default;

void GameReview::emit(std::string_view event) {
  host_.events().emit(event, std::nullopt);
}

void GameReview::classifyCurrent() {
  jobs_.classifyCurrent();
}

void GameReview::forgetReviewed() {
  jobs_.forgetReviewed();
}

void GameReview::runFullAnalysis() {
  // The checks run in order: with no engine ready the error toast shows even while a review runs,
  // and only then does a second call do nothing.
  if (!jobs_.engineReady()) {
    host_.toast(std::string(kNoEngineText), ToastKind::Error);
    return;
  }
  if (state_.running) return;
  host_.closeTraining();
  const game::GameState& state = host_.game();
  const std::vector<const game::GameNode*> mainline = state.tree().mainline();
  // A main line holding only the root has no move to review; two nodes mean one move.
  if (mainline.size() < 2) {
    host_.toast(std::string(kNoMovesText), ToastKind::Error);
    return;
  }
  // Ids rather than pointers are kept, so each result is looked up again in whatever tree exists
  // when it arrives.
  gameId_ = state.gameId();
  nodeIds_.clear();
  for (const game::GameNode* node : mainline) nodeIds_.push_back(node->id());
  // The total counts the root, so a one-move game starts at 0 of 2.
  state_ = FullAnalysisState{true, 0, mainline.size(), std::nullopt};
  // With the review running the job decision wants nothing: the job in progress stops and its lines go.
  jobs_.sync();
  run_ = std::make_unique<analysis::MainlineReview>(
      analysis::ReviewEngine{[this](engine::SearchRequest request, analysis::ReviewEngine::Done done) {
                               // searchDirect's optional result becomes a bool: no value tells the
                               // review the search did not start.
                               return jobs_.searchDirect(std::move(request), std::move(done)).has_value();
                             },
                             [this] { jobs_.stopSearch(); }, [this] { return jobs_.engineReady(); }},
      analysis::ReviewLine(state.tree(), state.chess960()), host_.settings().get().fullDepth,
      analysis::ReviewObserver{
          [this](std::size_t index, const game::Evaluation& evaluation) { onEvaluated(index, evaluation); },
          [this](std::size_t done, std::size_t total) { onProgress(done, total); },
          [this](analysis::ReviewEnd end) { onFinished(end); }});
  emit(controller_event::kFullAnalysis);
  emit(controller_event::kAnalysis);
  emit(controller_event::kPosition);
  run_->start();
}

void GameReview::cancelFullAnalysis() {
  if (state_.running && run_) run_->cancel();
}

void GameReview::onEvaluated(std::size_t index, const game::Evaluation& evaluation) {
  const game::GameState& state = host_.game();
  // The game may have been replaced while the search ran, so its results are dropped.
  if (state.gameId() != gameId_ || index >= nodeIds_.size()) return;
  if (const game::GameNode* node = state.tree().get(nodeIds_[index]))
    host_.edits().replaceEval(*node, evaluation);
}

void GameReview::onProgress(std::size_t done, std::size_t total) {
  state_.done = done;
  state_.total = total;
  emit(controller_event::kFullAnalysis);
  emit(controller_event::kEvals);
}

void GameReview::onFinished(analysis::ReviewEnd end) {
  // The loop touches nothing after telling its end, so it may go now.
  run_.reset();
  // Only a complete review reclassifies and keeps a summary; any other end leaves the old
  // classifications and clears the summary.
  const bool complete = end == analysis::ReviewEnd::Complete;
  if (complete) classifyMainline();
  state_.running = false;
  state_.summary = complete ? std::optional(summaryOf()) : std::nullopt;
  emit(controller_event::kFullAnalysis);
  emit(controller_event::kEvals);
  emit(controller_event::kPosition);
  if (end == analysis::ReviewEnd::Cancelled) host_.toast(std::string(kCancelledText));
  // The job decision runs again now that no review holds the engine.
  jobs_.sync();
  host_.scheduleSave();
}

void GameReview::classifyMainline() {
  const game::GameState& state = host_.game();
  const std::vector<analysis::MoveVerdict> verdicts =
      analysis::mainlineVerdicts(state.tree(), state.chess960());
  GameEdits& edits = host_.edits();
  edits.clearClassifications();
  for (const analysis::MoveVerdict& verdict : verdicts) {
    const analysis::Classification& result = verdict.classification;
    edits.setClassification(*state.tree().get(verdict.nodeId), result.category, result.cpLoss,
                            result.accuracy);
  }
}

analysis::GameSummary GameReview::summaryOf() const {
  return analysis::summarize(host_.game().tree().mainline());
}

void GameReview::resetFullAnalysis() {
  // The search is stopped only when a review existed, so an idle engine job is left alone.
  if (run_) {
    run_.reset();
    jobs_.stopSearch();
  }
  state_ = FullAnalysisState{};
}

void GameReview::refreshSummary() {
  const analysis::GameSummary summary = summaryOf();
  // A summary is kept only when some move carries a classification, so an unreviewed game shows
  // none.
  state_ = FullAnalysisState{false, 0, 0, summary.anyClassified() ? std::optional(summary) : std::nullopt};
  emit(controller_event::kFullAnalysis);
}

}  // namespace quorvel::core
