/*
 * Builds the controller and, when it calls back while starting, the collaborators not given as
 * seams.
 */
#include "core/assembly/app_core.h"

#include <utility>

namespace quorvel::core {

// Capturing this lets build keep the collaborators in this core's own members.
AppCore::AppCore(ControllerPorts ports, EngineSetup engine, CollaboratorSeams replaced) {
  // The controller calls back while it starts, before it restores the saved clock into the seams.
  ports.collaborators = [this, replaced, engine = std::move(engine)](const CollaboratorPorts& built) {
    return build(built, replaced, engine);
  };
  controller_ = std::make_unique<AppController>(std::move(ports));
}

CollaboratorSeams AppCore::build(const CollaboratorPorts& ports, CollaboratorSeams replaced,
                                 EngineSetup engine) {
  CollaboratorSeams seams = replaced;
  if (!seams.clock) {
    gameClock_ = std::make_unique<GameClock>(ports.host, ports.scheduler);
    seams.clock = gameClock_.get();
  }
  // With an engine seam given, nothing engine-backed is built, and review and training keep the
  // given seams.
  if (seams.engine) return seams;
  // The engine jobs receive gameClock_.get(), which is null when a clock seam was given.
  engineJobs_ = std::make_unique<EngineJobs>(ports.host, ports.scheduler, ports.storage, std::move(engine),
                                             gameClock_.get());
  seams.engine = engineJobs_.get();
  review_ = std::make_unique<GameReview>(ports.host, *engineJobs_);
  if (!seams.review) seams.review = review_.get();
  if (!seams.training) {
    training_ = std::make_unique<Training>(ports.host, *engineJobs_, ports.archive, ports.puzzleResults);
    seams.training = training_.get();
  }
  return seams;
}

}  // namespace quorvel::core
