#pragma once
// The live review of the move just played: the rules' own scores of decided positions, the nodes the
// engine has searched for it, and the move's classification once it and the position before it hold
// evaluations deep enough. The engine jobs run its searches (job_plan.h); this keeps what they found.

#include <functional>
#include <set>

#include "core/settings/settings_store.h"
#include "game/game_state.h"

namespace quorvel::core {

class LiveReview {
 public:
  // Both must outlive this object; `classified` hears of every move classified.
  LiveReview(game::GameState& game, const SettingsStore& settings, std::function<void()> classified)
      : game_(game), settings_(settings), classified_(std::move(classified)) {}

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

  game::GameState& game_;
  const SettingsStore& settings_;
  std::function<void()> classified_;
  std::set<int> reviewed_;
};

}  // namespace quorvel::core
