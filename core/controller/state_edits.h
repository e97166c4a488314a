/*
 * Each GameEdits call is forwarded unchanged to the referenced GameState. Engine moves are played
 * from UCI text, and the timeout and time-control edits are defined out of line.
 */
#pragma once
// The game edits the collaborators make (game_host.h), carried out on the controller's game.

#include "core/seams/game_host.h"

namespace quorvel::core {

class StateEdits final : public GameEdits {
 public:
  // The game must outlive this object.
  explicit StateEdits(game::GameState& state) : state_(state) {}

  // Returns whatever GameState::setEval reports.
  bool setEval(const game::GameNode& node, const game::Evaluation& evaluation) override {
    return state_.setEval(node, evaluation);
  }
  void replaceEval(const game::GameNode& node, const game::Evaluation& evaluation) override {
    state_.replaceEval(node, evaluation);
  }
  void setClassification(const game::GameNode& node, std::string_view category, double cpLoss,
                         double accuracy) override {
    state_.setClassification(node, category, cpLoss, accuracy);
  }
  void clearClassifications() override { state_.clearClassifications(); }
  void setClock(const game::GameNode& node, long long ms) override { state_.setClock(node, ms); }
  // The pointer from moveUci is passed through unchanged, including whatever it answers for a move
  // that cannot be played.
  const game::GameNode* playEngineMove(std::string_view uci) override { return state_.moveUci(uci); }
  void loseOnTime(char side) override;
  void setTimeControl(std::optional<std::string> text) override;

 private:
  // This is a reference, bound once at construction.
  game::GameState& state_;
};

}  // namespace quorvel::core
