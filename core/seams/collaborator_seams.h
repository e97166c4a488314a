#pragma once
// Where the engine jobs, the game clock, the move review and the training join the game flow. The
// controller calls these at fixed steps; a subsystem that is not attached is simply skipped. What they
// may ask of the game flow in turn is `GameHost` (game_host.h).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/scheduler.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

class ArchiveStore;
class GameHost;
class KeyValueStore;
class PuzzleResultsStore;

class EngineSeam {
 public:
  virtual ~EngineSeam() = default;
  // A game was reset or loaded: the engine's Chess960 castling option follows the game.
  virtual void setChess960(bool chess960) = 0;
  // Another game replaces the current one: drop the analysis lines, forget and stop the job in progress,
  // and tell the engine a new game begins.
  virtual void newGame() = 0;
  // Hash or threads changed: apply the options and restart the job.
  virtual void applyOptions() = 0;
  // Decide again what the engine should be doing.
  virtual void sync() = 0;
  // The engine was started and is not ready (starting, or failed).
  virtual bool down() const = 0;
  // The first move of each analysis line shown for the current position ("" for a line without one).
  virtual std::vector<std::string> analysisFirstMoves() const = 0;
  // A page drew its first view: an engine that waits for it starts now.
  virtual void pageDrawn() = 0;
};

class ClockSeam {
 public:
  virtual ~ClockSeam() = default;
  // At start-up, with the clock saved beside the restored game.
  virtual void restoreSaved(const StoredJson& saved) = 0;
  // The clock for a new game (none when no control is planned).
  virtual void create() = 0;
  virtual void onMove() = 0;
  // The game is over at the current node: a running clock stops.
  virtual void onGameOver() = 0;
  // Moves were taken back.
  virtual void restoreFromTree() = 0;
  // The mode or a clock setting changed.
  virtual void onSettingsChange() = 0;
  // A side lost on time: nobody may move any more.
  virtual bool flagged() const = 0;
  // The live clock as saved now (the running side's time deducted), or none without a clock.
  virtual std::optional<StoredJson> savedForm() const = 0;
};

class ReviewSeam {
 public:
  virtual ~ReviewSeam() = default;
  // Live review of the current move, when its positions are evaluated.
  virtual void classifyCurrent() = 0;
  // A new game: moves reviewed before belong to the old tree.
  virtual void forgetReviewed() = 0;
  virtual void resetFullAnalysis() = 0;
  // The summary of a reopened game, from its stored classifications.
  virtual void refreshSummary() = 0;
  virtual bool fullReviewRunning() const = 0;
};

class TrainingSeam {
 public:
  virtual ~TrainingSeam() = default;
  virtual bool active() const = 0;
  virtual void stop() = 0;
};

// Not owned; each must outlive the controller. Null when the subsystem is not there.
struct CollaboratorSeams {
  EngineSeam* engine = nullptr;
  ClockSeam* clock = nullptr;
  ReviewSeam* review = nullptr;
  TrainingSeam* training = nullptr;
};

// What the collaborators are built over: the controller as their game host, and the stores it owns.
struct CollaboratorPorts {
  GameHost& host;
  Scheduler& scheduler;
  KeyValueStore& storage;
  ArchiveStore& archive;
  PuzzleResultsStore& puzzleResults;
};

// Builds the collaborators while the controller starts (before it restores the saved clock) and returns
// where they join the game flow. Whoever builds them owns them.
using BuildCollaborators = std::function<CollaboratorSeams(const CollaboratorPorts& ports)>;

}  // namespace quorvel::core
