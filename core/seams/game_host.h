#pragma once
// What the engine jobs, the game clock, the reviews and the training may ask of the game flow that owns
// them: the game to read, the few changes they make to it, the settings, the events and the toasts.
// They never navigate, load or cut the game; that stays with the controller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/sound_sink.h"
#include "core/seams/controller_events.h"
#include "core/settings/settings_store.h"
#include "game/game_state.h"

namespace quorvel::core {

// The changes to the game in progress that are not the user's: evaluations, classifications, clock
// readings, the engine's move and a loss on time.
class GameEdits {
 public:
  virtual ~GameEdits() = default;
  // False when the node already holds this evaluation.
  virtual bool setEval(const game::GameNode& node, const game::Evaluation& evaluation) = 0;
  virtual void replaceEval(const game::GameNode& node, const game::Evaluation& evaluation) = 0;
  virtual void setClassification(const game::GameNode& node, std::string_view category, double cpLoss,
                                 double accuracy) = 0;
  virtual void clearClassifications() = 0;
  virtual void setClock(const game::GameNode& node, long long ms) = 0;
  // The engine's reply at the current node; null when the move is not legal there.
  virtual const game::GameNode* playEngineMove(std::string_view uci) = 0;
  // `side` lost on time: the game goes to the main line's end and ends there.
  virtual void loseOnTime(char side) = 0;
  // The "TimeControl" header of a game not yet begun; none removes it.
  virtual void setTimeControl(std::optional<std::string> text) = 0;
};

class GameHost {
 public:
  virtual ~GameHost() = default;
  virtual const game::GameState& game() const = 0;
  virtual GameEdits& edits() = 0;
  virtual const SettingsStore& settings() const = 0;
  virtual ControllerEvents& events() = 0;
  virtual void toast(std::string text, ToastKind kind = ToastKind::Info) = 0;
  virtual void playSound(SoundKind kind) = 0;
  // The game in progress is saved soon; after new evaluations a little later, as they come in bursts.
  virtual void scheduleSave() = 0;
  virtual void scheduleEvaluationSave() = 0;
  // Why the last write to storage failed, in the user's words.
  virtual std::string storageProblem() const = 0;
  virtual const game::GameContext& gameContext() const = 0;
  // The side the user plays in mode `play`: 'w' or 'b'.
  virtual char humanColor() const = 0;
  // No connected page is visible: the analysis pauses.
  virtual bool pageHidden() const = 0;
  virtual bool trainingOpen() const = 0;
  virtual void closeTraining() = 0;
  virtual bool fullReviewRunning() const = 0;
  // The engine was started and is not ready (starting, or failed): a clock waiting on it holds.
  virtual bool engineDown() const = 0;
};

}  // namespace quorvel::core
