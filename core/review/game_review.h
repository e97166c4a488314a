#pragma once
// The game review as the controller runs it: the full review of the main line (every position searched
// at the `fullDepth` setting through the engine jobs' direct search, then the whole main line classified
// afresh and summed up per side), its state for the review panel, and the summary of a reopened game.
// The live review of the move just played stays with the engine jobs; this object passes it on.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/game_summary.h"
#include "analysis/mainline_review.h"
#include "core/seams/collaborator_seams.h"
#include "core/seams/game_host.h"

namespace quorvel::core {

class EngineJobs;

struct FullAnalysisState {
  bool running = false;
  std::size_t done = 0;   // positions handled
  std::size_t total = 0;  // main-line positions, the root included
  std::optional<analysis::GameSummary> summary;
};

class GameReview final : public ReviewSeam {
 public:
  static constexpr std::string_view kNoEngineText = "Engine non disponibile.";
  static constexpr std::string_view kNoMovesText = "Nessuna mossa da analizzare.";
  static constexpr std::string_view kCancelledText = "Analisi interrotta.";

  // Both must outlive this object.
  // Both must outlive this object.
  GameReview(GameHost& host, EngineJobs& jobs);
  ~GameReview() override;
  GameReview(const GameReview&) = delete;
  GameReview& operator=(const GameReview&) = delete;

  // ReviewSeam.
  void classifyCurrent() override;
  void forgetReviewed() override;
  // Another game replaces this one: a running review is dropped without a word.
  void resetFullAnalysis() override;
  void refreshSummary() override;
  bool fullReviewRunning() const override { return state_.running; }

  void runFullAnalysis();
  // Only while running: the review stops after the search in progress comes back.
  void cancelFullAnalysis();
  // Clears every classification in the tree, then classifies the main line from its evaluations.
  void classifyMainline();
  analysis::GameSummary summaryOf() const;
  const FullAnalysisState& fullAnalysis() const { return state_; }

 private:
  void onEvaluated(std::size_t index, const game::Evaluation& evaluation);
  void onProgress(std::size_t done, std::size_t total);
  void onFinished(analysis::ReviewEnd end);
  void emit(std::string_view event);

  GameHost& host_;
  EngineJobs& jobs_;
  FullAnalysisState state_;
  std::unique_ptr<analysis::MainlineReview> run_;
  // What the running review works on: the game and its main-line node ids, root first.
  std::string gameId_;
  std::vector<int> nodeIds_;
};

}  // namespace quorvel::core
