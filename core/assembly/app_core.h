#pragma once
// The core as one piece: the controller and the collaborators it works with (engine jobs, clock, review,
// training), built here and handed to the controller by their seams only. The program, the tests and the
// benches all start the core this way.

#include <memory>

#include "core/controller/app_controller.h"
#include "core/engine/engine_jobs.h"
#include "core/engine/engine_setup.h"
#include "core/engine/game_clock.h"
#include "core/review/game_review.h"
#include "core/training/training.h"

namespace quorvel::core {

// The controller's ports, with the engine to run and any collaborators a test puts in place of the real
// ones. Each must outlive the core.
struct CorePorts {
  KeyValueStore& storage;
  Scheduler& scheduler;
  Confirmation& confirmation;
  SoundSink& sound;
  RandomSource& random;
  PageServices& page;
  game::GameContext gameContext;
  // Seams given here are used instead of building that collaborator. Without `engine`, the core builds
  // the engine jobs with the review and the training over them.
  CollaboratorSeams replaced = {};
  // Without a factory the engine is reported as not available.
  EngineSetup engine = {};
  OpeningsPorts openings = {};
  FileSaver* fileSaver = nullptr;
};

class AppCore {
 public:
  explicit AppCore(CorePorts ports);
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  AppController& controller() { return *controller_; }
  const AppController& controller() const { return *controller_; }
  // Each is null when a seam given in `CorePorts::replaced` stands in its place.
  EngineJobs* engineJobs() { return engineJobs_.get(); }
  const EngineJobs* engineJobs() const { return engineJobs_.get(); }
  const GameClock* gameClock() const { return gameClock_.get(); }
  GameReview* review() { return review_.get(); }
  const GameReview* review() const { return review_.get(); }
  Training* training() { return training_.get(); }
  const Training* training() const { return training_.get(); }

 private:
  CollaboratorSeams build(const CollaboratorPorts& ports, CollaboratorSeams replaced, EngineSetup engine);

  // The controller first: the collaborators go before it, as they hold on to it.
  std::unique_ptr<AppController> controller_;
  std::unique_ptr<GameClock> gameClock_;
  std::unique_ptr<EngineJobs> engineJobs_;
  std::unique_ptr<GameReview> review_;
  std::unique_ptr<Training> training_;
};

}  // namespace quorvel::core
