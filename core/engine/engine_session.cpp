/*
 * Owns the engine controller and the choice of what to launch. `start` destroys the old
 * controller, raises `generation_` and tells the listener the old search is lost. It then plans a
 * launch from the chosen executable or from the built-in plan, and builds a new controller whose
 * callbacks act only while this object lives and the generation is unchanged. Once the engine has
 * started, options are sent, the status becomes ready and the listener hears `ready`; every
 * failure goes through `onError`. Choosing an engine stores or removes the path, then restarts.
 */
#include "core/engine/engine_session.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "core/seams/controller_events.h"
#include "core/storage/storage_keys.h"

namespace quorvel::core {
namespace {

using engine::optionValue;

constexpr std::string_view kUnavailablePrefix = "Quorvel non disponibile: ";

// A path longer than this is no path the user chose.
constexpr std::size_t kMaxEnginePathBytes = 4096;

}  // namespace

EngineSession::EngineSession(GameHost& host, Scheduler& scheduler, KeyValueStore& storage, EngineSetup setup,
                             Listener listener)
    : host_(host),
      scheduler_(scheduler),
      storage_(storage),
      setup_(std::move(setup)),
      listener_(std::move(listener)) {
  // Without a factory or a plan the status is an error from the outset, and `start` keeps
  // reporting it.
  if (!setup_.factory || !setup_.plan) status_ = EngineStatus{"error", {}, {}, std::string(kNoEngineMessage)};
  // hardware_concurrency may report 0, so at least one processor is assumed.
  if (setup_.processors == 0) setup_.processors = std::max(1u, std::thread::hardware_concurrency());
  // A stored path is read only when the user may choose an engine. A missing, empty or over-long
  // value leaves the built-in engine.
  if (setup_.planChosen) {
    std::optional<std::string> stored = storage_.read(kEnginePathKey);
    if (stored && !stored->empty() && stored->size() <= kMaxEnginePathBytes) chosenPath_ = std::move(stored);
  }
}

void EngineSession::emit(std::string_view event) {
  host_.events().emit(event, std::nullopt);
}

void EngineSession::start() {
  // The old controller goes first. Raising the generation then makes any callback still queued for
  // it return without effect.
  engine_.reset();
  const std::uint64_t generation = ++generation_;
  if (listener_.lost) listener_.lost();
  if (!setup_.factory || !setup_.plan) {
    status_ = EngineStatus{"error", {}, {}, std::string(kNoEngineMessage)};
    emit(controller_event::kEngine);
    return;
  }
  status_ = EngineStatus{};
  emit(controller_event::kEngine);
  emit(controller_event::kAnalysis);
  // The chosen executable is launched only when both a path and `planChosen` exist. Otherwise the
  // built-in plan runs, given the "Thread" setting.
  engine::LaunchOutcome outcome = chosenPath_ && setup_.planChosen
                                      ? setup_.planChosen(*chosenPath_)
                                      : setup_.plan(host_.settings().get().threads);
  if (const std::string* error = std::get_if<std::string>(&outcome)) {
    onError(*error);
    return;
  }
  engine::LaunchPlan plan = std::get<engine::LaunchPlan>(std::move(outcome));
  builtIn_ = plan.builtIn;
  threadedOnRestart_ = plan.threadedOnRestart;
  std::weak_ptr<bool> alive = alive_;
  auto current = [this, alive, generation] { return alive.lock() && generation == generation_; };
  engine_ = std::make_unique<engine::EngineController>(
      *setup_.factory, scheduler_, engine::EngineLaunchSpec{plan.arguments},
      engine::EngineListener{[this, current](bool) {
                               if (current()) emit(controller_event::kEngine);
                             },
                             [this, current](const std::string& message) {
                               if (current()) onError(message);
                             }});
  engine_->start([this, current, build = plan.build,
                  fallbackFrom = plan.fallbackFrom](std::optional<std::string> error) {
    if (!current()) return;
    if (error) {
      // The controller's error event has already reported it.
      if (status_.phase != "error") onError(*error);
      return;
    }
    // Options reach the engine before it is declared ready, so the first job already searches with
    // the settings.
    sendOptions();
    status_ = EngineStatus{"ready", build, fallbackFrom};
    // The fallback is announced only when both the refused build and the one used are named.
    if (fallbackFrom && build) {
      host_.toast("Build " + *fallbackFrom + " non utilizzabile su questo sistema: uso " + *build +
                  ", single-thread.");
    }
    emit(controller_event::kEngine);
    if (listener_.ready) listener_.ready();
  });
}

void EngineSession::rememberChoice(std::optional<std::string> path) {
  chosenPath_ = std::move(path);
  const bool stored =
      chosenPath_ ? storage_.write(kEnginePathKey, *chosenPath_).ok() : storage_.remove(kEnginePathKey);
  if (!stored) host_.toast("Impossibile salvare la scelta del motore.", ToastKind::Error);
  start();
}

void EngineSession::chooseBuiltIn() {
  if (!mayChooseEngine()) return;
  rememberChoice(std::nullopt);
}

bool EngineSession::chooseOther() {
  if (!mayPickExecutable()) return false;
  std::weak_ptr<bool> alive = alive_;
  setup_.pickExecutable([this, alive](std::optional<std::string> path) {
    if (!alive.lock()) return;
    // Same checks as for the stored path. A path that fails them is treated as a cancellation.
    if (path && !path->empty() && path->size() <= kMaxEnginePathBytes) {
      rememberChoice(std::move(path));
    } else {
      // Cancelled: the choice shown goes back to the engine that runs.
      emit(controller_event::kEngine);
    }
  });
  return true;
}

void EngineSession::onError(const std::string& message) {
  if (listener_.lost) listener_.lost();
  // `afterStart` is true only when the engine had reached ready before failing. A failure during
  // start leaves it false.
  const bool afterStart = status_.phase == "ready";
  // The build and fallback are kept, so the views still show which build failed.
  status_ = EngineStatus{"error", status_.build, status_.fallbackFrom, message, afterStart};
  host_.toast(std::string(kUnavailablePrefix) + message, ToastKind::Error);
  emit(controller_event::kFullAnalysis);
  emit(controller_event::kEngine);
  emit(controller_event::kAnalysis);
}

engine::EngineLimits EngineSession::limits() const {
  if (!engine_) return {};
  // Limits come from the options the running engine reports.
  engine::EngineLimits limits = engine::limitsOf(engine_->supportedOptions(), setup_.processors);
  if (threadedOnRestart_) {
    // What the threaded build offers, which a raised "Thread" setting starts.
    limits.threadsSupported = true;
    limits.threadsMax = engine::threadsOffered(engine::kThreadsCeiling, setup_.processors);
  }
  return limits;
}

std::optional<std::string> EngineSession::engineName() const {
  if (builtIn_ || !engine_) return std::nullopt;
  return engine_->idName();
}

void EngineSession::sendOptions() {
  if (!engine_) return;
  const Settings& settings = host_.settings().get();
  engine_->setOption(
      "Hash",
      optionValue(static_cast<long long>(engine::hashToSend(settings.hash, engine_->supportedOptions()))));
  const engine::EngineLimits engineLimits = engine::limitsOf(engine_->supportedOptions(), setup_.processors);
  // Threads are sent only when supported, capped at `threadsMax`: with a maximum of 8 and a
  // setting of 12, 8 is sent.
  if (engineLimits.threadsSupported) {
    engine_->setOption(
        "Threads", optionValue(static_cast<long long>(std::min(engineLimits.threadsMax, settings.threads))));
  }
  engine_->setOption("UCI_Chess960", optionValue(host_.game().chess960()));
}

bool EngineSession::applyOptions() {
  // More than one thread on a plan that offers its threaded build only on restart requires a new
  // launch. Otherwise the options go to the running engine.
  if (threadedOnRestart_ && host_.settings().get().threads > 1) {
    start();
    return true;
  }
  sendOptions();
  return false;
}

void EngineSession::setChess960(bool chess960) {
  if (engine_) engine_->setOption("UCI_Chess960", optionValue(chess960));
}

}  // namespace quorvel::core
