/*
 * Runs at most one planned engine job at a time and turns its reports into the views' state.
 * `desiredJob` asks `planJob` what should run. `sync` compares that job's key with `activeKey_`
 * and, on a change, resets the lines and `thinking_`, then starts a search whose callbacks are
 * dropped once this object is gone or the session's generation has moved on. `onInfo` fills
 * `analysis_` and node evaluations and gathers redraws under one timer. `onSearchDone` finishes a
 * review, marks an analysis done, or plays the engine's move. The session calls `forgetJob`
 * whenever its engine starts or fails, so no job outlives its engine.
 */
#include "core/engine/engine_jobs.h"

#include <utility>

#include "core/engine/game_clock.h"

namespace quorvel::core {
namespace {

// The refused move and a closing parenthesis follow this text in the toast that `onSearchDone`
// shows.
constexpr std::string_view kBadEngineMovePrefix = "Quorvel ha proposto una mossa non valida (";

}  // namespace

EngineJobs::EngineJobs(GameHost& host, Scheduler& scheduler, KeyValueStore& storage, EngineSetup setup,
                       const GameClock* clock)
    : host_(host),
      scheduler_(scheduler),
      clock_(clock),
      liveReview_(host.game(), host.edits(), host.settings(),
                  [this] {
                    emit(controller_event::kReview);
                    host_.scheduleSave();
                  }),
      session_(host, scheduler, storage, setup,
               EngineSession::Listener{[this] { forgetJob(); }, [this] { sync(); }}) {
  // Without a factory the session has already set its error status, and no start is scheduled.
  if (setup.factory == nullptr) return;
  // Never during construction: whoever builds the engine jobs finishes its own start-up first.
  if (setup.startAfterMs <= 0) {
    // A posted task can run after this object is destroyed, so it checks `alive_` through a weak
    // pointer. The timer below needs no such check because the destructor cancels it.
    scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) startEngine();
    });
  } else {
    startTimer_ = scheduler.setTimeout(setup.startAfterMs, [this] {
      // Cleared before starting, so that a later `pageDrawn` finds no pending start and does not
      // start the engine a second time.
      startTimer_.reset();
      startEngine();
    });
  }
}

EngineJobs::~EngineJobs() {
  // Both timers' callbacks capture `this`, so they must not fire after destruction.
  if (analysisTimer_) scheduler_.cancel(*analysisTimer_);
  if (startTimer_) scheduler_.cancel(*startTimer_);
}

// A page's first drawing cuts the wait short: the pending timer is cancelled and the engine starts
// now. Once the timer has fired, or when none was set, later drawings do nothing.
void EngineJobs::pageDrawn() {
  if (!startTimer_) return;
  scheduler_.cancel(*std::exchange(startTimer_, std::nullopt));
  startEngine();
}

std::vector<std::string> EngineJobs::analysisFirstMoves() const {
  std::vector<std::string> moves;
  // One entry per line, with an empty string for a line without moves, so positions match those of
  // `currentLines`.
  for (const engine::SearchInfo& line : currentLines())
    moves.push_back(line.pv.empty() ? "" : line.pv.front());
  return moves;
}

void EngineJobs::emit(std::string_view event) {
  host_.events().emit(event, std::nullopt);
}

void EngineJobs::startEngine() {
  session_.start();
}

void EngineJobs::forgetJob() {
  // Clearing the key makes the next `sync` issue the job again instead of treating it as still
  // running.
  activeKey_.reset();
  activeId_ = 0;
  thinking_.reset();
  clearAnalysis();
}

void EngineJobs::setChess960(bool chess960) {
  session_.setChess960(chess960);
}

void EngineJobs::newGame() {
  forgetJob();
  // No engine yet means nothing to stop. The views still hear that the analysis is now empty.
  if (engine::EngineController* engine = session_.engine()) {
    engine->stop();
    engine->newGame();
  }
  emit(controller_event::kAnalysis);
}

void EngineJobs::applyOptions() {
  // A restart has already made the session's lost notice forget the job. Otherwise the options
  // were only sent, so clearing the key makes the next `sync` search again under them.
  if (session_.applyOptions()) return;
  activeKey_.reset();
}

void EngineJobs::clearAnalysis() {
  analysis_ = AnalysisLines{};
}

std::optional<EngineJob> EngineJobs::desiredJob() {
  // While no engine is ready, or while the full review or training owns the engine, no rule scores
  // are filled. `planJob` still receives the same facts and makes the decision.
  const bool idle = !engineReady() || host_.fullReviewRunning() || host_.trainingOpen();
  const Settings& settings = host_.settings().get();
  const game::GameState& state = host_.game();
  // The rules' own scores first: a decided position is never searched.
  if (!idle && settings.liveReview) liveReview_.fillRuleScores();
  std::optional<JobClock> clock;
  // The clock goes to the planner only while a live clock exists and no side has flagged.
  // `remaining()` is set whenever the clock is.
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
  forgetJob();
  emit(controller_event::kEngine);
  emit(controller_event::kAnalysis);
}

void EngineJobs::sync() {
  if (!engineReady()) return;
  std::optional<EngineJob> job = desiredJob();
  if (!job) {
    // With no job wanted, the engine is stopped only if a job's search was running. A direct
    // search is left alone.
    if (activeKey_) session_.engine()->stop();
    dropActiveJob();
    return;
  }
  // An unchanged key returns here, so repeated calls on the same state never restart a search.
  if (job->key == activeKey_) return;
  activeKey_ = job->key;
  analysis_ = AnalysisLines{job->gameId, job->nodeId, job->kind, {}};
  thinking_ = Thinking{job->kind};
  emit(controller_event::kAnalysis);
  emit(controller_event::kEngine);

  // Both callbacks share the job, because they may run after `job` is gone. `searchId` is a shared
  // cell because the callbacks are built before `search` returns the id they compare with
  // `activeId_`.
  auto shared = std::make_shared<const EngineJob>(std::move(*job));
  auto searchId = std::make_shared<int>(0);
  std::weak_ptr<bool> alive = alive_;
  const std::uint64_t generation = session_.generation();
  // A report counts only while this object lives and the searching engine is still the session's
  // current one. A restart raises the generation and silences the old engine's callbacks.
  auto current = [this, alive, generation] { return alive.lock() && generation == session_.generation(); };
  engine::SearchRequest request{shared->position, shared->go, shared->options,
                                [this, current, shared, searchId](const engine::SearchInfo& info) {
                                  if (current()) onInfo(*shared, *searchId, info);
                                }};
  *searchId = session_.engine()->search(std::move(request),
                                        [this, current, shared, searchId](engine::SearchResult result) {
                                          if (current()) onSearchDone(*shared, *searchId, result);
                                        });
  activeId_ = *searchId;
}

std::optional<int> EngineJobs::searchDirect(engine::SearchRequest request,
                                            engine::EngineController::ResultDone done) {
  if (!engineReady()) return std::nullopt;
  // The job in progress is forgotten, so the next `sync` plans again. `done` is guarded only by
  // `alive_`, not by the generation.
  dropActiveJob();
  std::weak_ptr<bool> alive = alive_;
  return session_.engine()->search(std::move(request),
                                   [alive, done = std::move(done)](engine::SearchResult result) {
                                     if (alive.lock()) done(std::move(result));
                                   });
}

void EngineJobs::stopSearch() {
  if (engine::EngineController* engine = session_.engine()) engine->stop();
}

void EngineJobs::onInfo(const EngineJob& job, int searchId, const engine::SearchInfo& info) {
  // Reports of a search that is no longer the active one are dropped.
  if (searchId != activeId_) return;
  // A multipv outside 1..kMaxLines is ignored. For example, multipv 3 writes index 2 and grows
  // `lines` to three entries; entries that have not reported stay empty.
  if (info.multipv < 1 || static_cast<std::size_t>(info.multipv) > kMaxLines) return;
  const auto index = static_cast<std::size_t>(info.multipv - 1);
  if (analysis_.lines.size() <= index) analysis_.lines.resize(index + 1);
  analysis_.lines[index] = info;
  if (thinking_) {
    thinking_->depth = info.depth;
    if (info.nps) thinking_->nps = *info.nps;
  }
  const game::GameState& state = host_.game();
  // The node is looked up only while the same game is loaded. Another game or a deleted node gives
  // null, and nothing is stored.
  const game::GameNode* node = state.gameId() == job.gameId ? state.tree().get(job.nodeId) : nullptr;
  // Reports shallower than kMinStoredDepth (6) are shown but never stored on the node.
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
  // Only one timer is pending at a time, so all reports within 90 ms share a single redraw.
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
  // A finished review copies the best move into the node's evaluation and marks the node reviewed
  // in the same game. It then classifies the move and calls `sync`, so the planner moves on to its
  // next job.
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
    // An analysis job keeps its key after finishing, so `sync` does not restart it. Only
    // `thinking_` shows that it is done.
    if (thinking_) thinking_->done = true;
    emit(controller_event::kEngine);
  } else {
    // Any other kind plays the best move, but only if the same game still stands at the searched
    // node. A move that is refused is reported with its text.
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
  const game::GameState& state = host_.game();
  // Lines from another kind of job, another game or another node are hidden here, not cleared.
  if (analysis_.kind != JobKind::Analysis || analysis_.gameId != state.gameId() ||
      analysis_.nodeId != state.current().id()) {
    return lines;
  }
  for (const auto& line : analysis_.lines) {
    if (line) lines.push_back(*line);
  }
  return lines;
}

}  // namespace quorvel::core
