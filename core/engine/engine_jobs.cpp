#include "core/engine/engine_jobs.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "core/engine/game_clock.h"
#include "core/storage/storage_keys.h"

namespace quorvel::core {
namespace {

using engine::optionValue;

constexpr std::string_view kUnavailablePrefix = "Quorvel non disponibile: ";
constexpr std::string_view kBadEngineMovePrefix = "Quorvel ha proposto una mossa non valida (";

// A path longer than this is no path the user chose.
constexpr std::size_t kMaxEnginePathBytes = 4096;

}  // namespace

EngineJobs::EngineJobs(GameHost& host, Scheduler& scheduler, KeyValueStore& storage, EngineSetup setup,
                       const GameClock* clock)
    : host_(host),
      scheduler_(scheduler),
      storage_(storage),
      setup_(std::move(setup)),
      clock_(clock),
      liveReview_(host.game(), host.edits(), host.settings(), [this] {
        emit(controller_event::kReview);
        host_.scheduleSave();
      }) {
  if (!setup_.factory || !setup_.plan) status_ = EngineStatus{"error", {}, {}, std::string(kNoEngineMessage)};
  if (setup_.processors == 0) setup_.processors = std::max(1u, std::thread::hardware_concurrency());
  if (setup_.planChosen) {
    std::optional<std::string> stored = storage_.read(kEnginePathKey);
    if (stored && !stored->empty() && stored->size() <= kMaxEnginePathBytes) chosenPath_ = std::move(stored);
  }
}

EngineJobs::~EngineJobs() {
  if (analysisTimer_) scheduler_.cancel(*analysisTimer_);
}

void EngineJobs::emit(std::string_view event) {
  host_.events().emit(event, std::nullopt);
}

void EngineJobs::startEngine() {
  engine_.reset();
  const std::uint64_t generation = ++engineGeneration_;
  activeKey_.reset();
  activeId_ = 0;
  thinking_.reset();
  clearAnalysis();
  if (!setup_.factory || !setup_.plan) {
    status_ = EngineStatus{"error", {}, {}, std::string(kNoEngineMessage)};
    emit(controller_event::kEngine);
    return;
  }
  status_ = EngineStatus{};
  emit(controller_event::kEngine);
  emit(controller_event::kAnalysis);
  engine::LaunchOutcome outcome = chosenPath_ && setup_.planChosen
                                      ? setup_.planChosen(*chosenPath_)
                                      : setup_.plan(host_.settings().get().threads);
  if (const std::string* error = std::get_if<std::string>(&outcome)) {
    onEngineError(*error);
    return;
  }
  engine::LaunchPlan plan = std::get<engine::LaunchPlan>(std::move(outcome));
  builtIn_ = plan.builtIn;
  threadedOnRestart_ = plan.threadedOnRestart;
  std::weak_ptr<bool> alive = alive_;
  auto current = [this, alive, generation] { return alive.lock() && generation == engineGeneration_; };
  engine_ = std::make_unique<engine::EngineController>(
      *setup_.factory, scheduler_, engine::EngineLaunchSpec{plan.arguments},
      engine::EngineListener{[this, current](bool) {
                               if (current()) emit(controller_event::kEngine);
                             },
                             [this, current](const std::string& message) {
                               if (current()) onEngineError(message);
                             }});
  engine_->start([this, current, build = plan.build,
                  fallbackFrom = plan.fallbackFrom](std::optional<std::string> error) {
    if (!current()) return;
    if (error) {
      // The controller's error event has already reported it.
      if (status_.phase != "error") onEngineError(*error);
      return;
    }
    applyEngineOptions();
    status_ = EngineStatus{"ready", build, fallbackFrom};
    if (fallbackFrom && build) {
      host_.toast("Build " + *fallbackFrom + " non utilizzabile su questo sistema: uso " + *build +
                  ", single-thread.");
    }
    emit(controller_event::kEngine);
    sync();
  });
}

void EngineJobs::rememberChoice(std::optional<std::string> path) {
  chosenPath_ = std::move(path);
  const bool stored =
      chosenPath_ ? storage_.write(kEnginePathKey, *chosenPath_).ok() : storage_.remove(kEnginePathKey);
  if (!stored) host_.toast("Impossibile salvare la scelta del motore.", ToastKind::Error);
  startEngine();
}

void EngineJobs::chooseBuiltIn() {
  if (!mayChooseEngine()) return;
  rememberChoice(std::nullopt);
}

bool EngineJobs::chooseOther() {
  if (!mayPickExecutable()) return false;
  std::weak_ptr<bool> alive = alive_;
  setup_.pickExecutable([this, alive](std::optional<std::string> path) {
    if (!alive.lock()) return;
    if (path && !path->empty() && path->size() <= kMaxEnginePathBytes) {
      rememberChoice(std::move(path));
    } else {
      // Cancelled: the choice shown goes back to the engine that runs.
      emit(controller_event::kEngine);
    }
  });
  return true;
}

void EngineJobs::onEngineError(const std::string& message) {
  activeKey_.reset();
  activeId_ = 0;
  thinking_.reset();
  clearAnalysis();
  const bool afterStart = status_.phase == "ready";
  status_ = EngineStatus{"error", status_.build, status_.fallbackFrom, message, afterStart};
  host_.toast(std::string(kUnavailablePrefix) + message, ToastKind::Error);
  emit(controller_event::kFullAnalysis);
  emit(controller_event::kEngine);
  emit(controller_event::kAnalysis);
}

engine::EngineLimits EngineJobs::limits() const {
  if (!engine_) return {};
  engine::EngineLimits limits = engine::limitsOf(engine_->supportedOptions(), setup_.processors);
  if (threadedOnRestart_) {
    // What the threaded build offers, which a raised "Thread" setting starts.
    limits.threadsSupported = true;
    limits.threadsMax = engine::threadsOffered(engine::kThreadsCeiling, setup_.processors);
  }
  return limits;
}

std::optional<std::string> EngineJobs::engineName() const {
  if (builtIn_ || !engine_) return std::nullopt;
  return engine_->idName();
}

void EngineJobs::applyEngineOptions() {
  if (!engine_) return;
  const Settings& settings = host_.settings().get();
  engine_->setOption(
      "Hash",
      optionValue(static_cast<long long>(engine::hashToSend(settings.hash, engine_->supportedOptions()))));
  const engine::EngineLimits engineLimits = engine::limitsOf(engine_->supportedOptions(), setup_.processors);
  if (engineLimits.threadsSupported) {
    engine_->setOption(
        "Threads", optionValue(static_cast<long long>(std::min(engineLimits.threadsMax, settings.threads))));
  }
  engine_->setOption("UCI_Chess960", optionValue(host_.game().chess960()));
}

void EngineJobs::setChess960(bool chess960) {
  if (engine_) engine_->setOption("UCI_Chess960", optionValue(chess960));
}

void EngineJobs::newGame() {
  activeKey_.reset();
  activeId_ = 0;
  thinking_.reset();
  clearAnalysis();
  if (engine_) {
    engine_->stop();
    engine_->newGame();
  }
  emit(controller_event::kAnalysis);
}

void EngineJobs::applyOptions() {
  if (threadedOnRestart_ && host_.settings().get().threads > 1) {
    startEngine();
    return;
  }
  applyEngineOptions();
  activeKey_.reset();
}

void EngineJobs::clearAnalysis() {
  analysis_ = AnalysisLines{};
}

std::optional<EngineJob> EngineJobs::desiredJob() {
  const bool idle = !engineReady() || host_.fullReviewRunning() || host_.trainingOpen();
  const Settings& settings = host_.settings().get();
  const game::GameState& state = host_.game();
  // The rules' own scores first: a decided position is never searched.
  if (!idle && settings.liveReview) liveReview_.fillRuleScores();
  std::optional<JobClock> clock;
  if (clock_ && clock_->state() && !clock_->state()->flagged) {
    clock = JobClock{*clock_->remaining(), clock_->state()->control.incMs};
  }
  return planJob(JobContext{.game = state,
                            .settings = settings,
                            .engineReady = engineReady(),
                            .fullReviewRunning = host_.fullReviewRunning(),
                            .trainingOpen = host_.trainingOpen(),
                            .pageHidden = host_.pageHidden(),
                            .humanColor = host_.humanColor(),
                            .clock = clock,
                            .limits = limits(),
                            .reviewed = liveReview_.reviewed()});
}

void EngineJobs::dropActiveJob() {
  if (!activeKey_) return;
  activeKey_.reset();
  activeId_ = 0;
  thinking_.reset();
  clearAnalysis();
  emit(controller_event::kEngine);
  emit(controller_event::kAnalysis);
}

void EngineJobs::sync() {
  if (!engineReady()) return;
  std::optional<EngineJob> job = desiredJob();
  if (!job) {
    if (activeKey_) engine_->stop();
    dropActiveJob();
    return;
  }
  if (job->key == activeKey_) return;
  activeKey_ = job->key;
  analysis_ = AnalysisLines{job->fen, job->kind, {}};
  thinking_ = Thinking{job->kind};
  emit(controller_event::kAnalysis);
  emit(controller_event::kEngine);

  auto shared = std::make_shared<const EngineJob>(std::move(*job));
  auto searchId = std::make_shared<int>(0);
  std::weak_ptr<bool> alive = alive_;
  const std::uint64_t generation = engineGeneration_;
  auto current = [this, alive, generation] { return alive.lock() && generation == engineGeneration_; };
  engine::SearchRequest request{shared->fen,
                                shared->startFen,
                                shared->moves,
                                shared->go,
                                shared->options,
                                [this, current, shared, searchId](const engine::SearchInfo& info) {
                                  if (current()) onInfo(*shared, *searchId, info);
                                }};
  *searchId =
      engine_->search(std::move(request), [this, current, shared, searchId](engine::SearchResult result) {
        if (current()) onSearchDone(*shared, *searchId, result);
      });
  activeId_ = *searchId;
}

std::optional<int> EngineJobs::searchDirect(engine::SearchRequest request,
                                            engine::EngineController::ResultDone done) {
  if (!engineReady()) return std::nullopt;
  dropActiveJob();
  std::weak_ptr<bool> alive = alive_;
  return engine_->search(std::move(request), [alive, done = std::move(done)](engine::SearchResult result) {
    if (alive.lock()) done(std::move(result));
  });
}

void EngineJobs::stopSearch() {
  if (engine_) engine_->stop();
}

void EngineJobs::onInfo(const EngineJob& job, int searchId, const engine::SearchInfo& info) {
  if (searchId != activeId_ || info.fen != job.fen) return;
  if (info.multipv < 1 || static_cast<std::size_t>(info.multipv) > kMaxLines) return;
  const auto index = static_cast<std::size_t>(info.multipv - 1);
  if (analysis_.lines.size() <= index) analysis_.lines.resize(index + 1);
  analysis_.lines[index] = info;
  if (thinking_) {
    thinking_->depth = info.depth;
    if (info.nps) thinking_->nps = *info.nps;
  }
  const game::GameState& state = host_.game();
  const game::GameNode* node = state.gameId() == job.gameId ? state.tree().get(job.nodeId) : nullptr;
  if (job.storeEval && node && info.depth >= kMinStoredDepth) {
    if (info.multipv == 1) {
      std::optional<std::string> best = info.pv.empty() ? std::nullopt : std::optional(info.pv.front());
      evalsChanged_ |= storeEval(*node, game::Evaluation{info.score, info.depth, best});
    } else if (info.multipv == 2 && node->eval && node->eval->depth == info.depth) {
      game::Evaluation evaluation = *node->eval;
      evaluation.second = info.score;
      evalsChanged_ |= storeEval(*node, evaluation);
    }
  }
  scheduleAnalysisEmit();
}

bool EngineJobs::storeEval(const game::GameNode& node, const game::Evaluation& evaluation) {
  if (node.eval == evaluation) return false;
  return host_.edits().setEval(node, evaluation);
}

void EngineJobs::scheduleAnalysisEmit() {
  if (analysisTimer_) return;
  analysisTimer_ = scheduler_.setTimeout(kRedrawMs, [this] {
    analysisTimer_.reset();
    emit(controller_event::kAnalysis);
    // Most reports repeat an evaluation already stored (another line, the same depth): only a change is
    // drawn and saved.
    if (std::exchange(evalsChanged_, false)) {
      emit(controller_event::kEvals);
      host_.scheduleEvaluationSave();
    }
  });
}

void EngineJobs::onSearchDone(const EngineJob& job, int searchId, const engine::SearchResult& result) {
  if (searchId != activeId_) return;
  if (result.cancelled) {
    // Not a change of job (that moves `activeId_` on first): the engine dropped the search, being
    // replaced or failing. Forget it, so that the job is asked for again.
    activeKey_.reset();
    activeId_ = 0;
    thinking_.reset();
    emit(controller_event::kEngine);
    sync();
    return;
  }
  const game::GameState& state = host_.game();
  const bool sameGame = state.gameId() == job.gameId;
  if (job.kind == JobKind::Review) {
    const game::GameNode* node = sameGame ? state.tree().get(job.nodeId) : nullptr;
    if (node && node->eval && result.bestMove) {
      game::Evaluation evaluation = *node->eval;
      evaluation.bestUci = result.bestMove;
      host_.edits().setEval(*node, evaluation);
    }
    if (sameGame) liveReview_.markReviewed(job.nodeId);
    activeKey_.reset();
    thinking_.reset();
    liveReview_.classifyCurrent();
    emit(controller_event::kEngine);
    emit(controller_event::kEvals);
    sync();
  } else if (job.kind == JobKind::Analysis) {
    if (thinking_) thinking_->done = true;
    emit(controller_event::kEngine);
  } else {
    activeKey_.reset();
    thinking_.reset();
    emit(controller_event::kEngine);
    if (sameGame && state.current().id() == job.nodeId && result.bestMove) {
      if (host_.edits().playEngineMove(*result.bestMove) == nullptr) {
        host_.toast(std::string(kBadEngineMovePrefix) + *result.bestMove + ").", ToastKind::Error);
      }
    }
  }
}

void EngineJobs::classifyCurrent() {
  liveReview_.classifyCurrent();
}

std::vector<engine::SearchInfo> EngineJobs::currentLines() const {
  std::vector<engine::SearchInfo> lines;
  if (analysis_.kind != JobKind::Analysis || analysis_.fen != host_.game().fen()) return lines;
  for (const auto& line : analysis_.lines) {
    if (line) lines.push_back(*line);
  }
  return lines;
}

}  // namespace quorvel::core
