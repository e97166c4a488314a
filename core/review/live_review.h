#pragma once
// The live review of the move just played: the rules' own scores of decided positions, the nodes the
// engine has searched for it, and the move's classification once it and the position before it hold
// evaluations deep enough. The engine jobs run its searches (job_plan.h); this keeps what they found.

#include <functional>
#include <set>

#include "core/seams/game_host.h"
#include "core/settings/settings_store.h"
#include "game/game_state.h"

namespace quorvel::core {

class LiveReview {
 public:
  // All must outlive this object; `classified` hears of every move classified.
  LiveReview(const game::GameState& game, GameEdits& edits, const SettingsStore& settings,
             std::function<void()> classified)
      : game_(game), edits_(edits), settings_(settings), classified_(std::move(classified)) {}

  // The current node and its parent get the rules' score where the rules decide the position.
  void fillRuleScores();
  const std::set<int>& reviewed() const { return reviewed_; }
  void markReviewed(int nodeId) { reviewed_.insert(nodeId); }
  void forget() { reviewed_.clear(); }
  // Classifies the current move when the live review is on and both positions are evaluated.
  void classifyCurrent();

 private:
  void fillRuleScore(const game::GameNode& node);
  bool needsSearch(const game::GameNode& node) const;

  const game::GameState& game_;
  GameEdits& edits_;
  const SettingsStore& settings_;
  std::function<void()> classified_;
  std::set<int> reviewed_;
};

}  // namespace quorvel::core
