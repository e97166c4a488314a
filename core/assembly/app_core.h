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

class AppCore {
 public:
  // `ports.collaborators` is set here. Without a factory in `engine` the engine is reported as not
  // available. Seams in `replaced` are used instead of building that collaborator; without an engine seam
  // the core builds the engine jobs, with the review and the training over them. Everything given must
  // outlive the core.
  explicit AppCore(ControllerPorts ports, EngineSetup engine = {}, CollaboratorSeams replaced = {});
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  AppController& controller() { return *controller_; }
  const AppController& controller() const { return *controller_; }
  // Each is null when a seam given in `replaced` stands in its place.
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
