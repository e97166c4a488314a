#pragma once
// The engine-facing half of the controller: runs, on the engine its session starts (engine_session.h), the
// single job `planJob` wants at every moment (job_plan.h). `sync` compares the
// wanted job's key with the one in progress, so repeated calls on unchanged state cost nothing and never
// restart a search. Engine infos become analysis lines and node evaluations, redrawn at most once per 90 ms.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/engine/engine_session.h"
#include "core/engine/engine_setup.h"
#include "core/engine/job_plan.h"
#include "core/ports/key_value_store.h"
#include "core/ports/scheduler.h"
#include "core/review/live_review.h"
#include "core/seams/collaborator_seams.h"
#include "core/seams/game_host.h"
#include "engine/engine_controller.h"
#include "engine/engine_limits.h"

namespace quorvel::core {

class GameClock;

struct Thinking {
  JobKind kind = JobKind::Analysis;
  int depth = 0;
  double nps = 0;
  bool done = false;
};

struct AnalysisLines {
  // The game and node the lines are for.
  std::string gameId;
  std::optional<int> nodeId;
  std::optional<JobKind> kind;
  // Indexed by multipv − 1; empty entries have not reported yet.
  std::vector<std::optional<engine::SearchInfo>> lines;
};

class EngineJobs final : public EngineSeam {
 public:
  static constexpr std::int64_t kRedrawMs = 90;
  static constexpr int kMinStoredDepth = 6;
  static constexpr int kRuleDepth = core::kRuleDepth;
  static constexpr std::size_t kMaxLines = core::kMaxLines;
  static constexpr std::string_view kNoEngineMessage = EngineSession::kNoEngineMessage;

  // The host, scheduler, storage and clock must outlive this object. `storage` keeps the engine the user
  // chose. A configured engine starts once the program's start-up is done, or when a page first draws
  // (at the latest after `setup.startAfterMs`) when that is set.
  EngineJobs(GameHost& host, Scheduler& scheduler, KeyValueStore& storage, EngineSetup setup,
             const GameClock* clock);
  ~EngineJobs() override;
  EngineJobs(const EngineJobs&) = delete;
  EngineJobs& operator=(const EngineJobs&) = delete;

  // EngineSeam.
  void setChess960(bool chess960) override;
  void newGame() override;
  void applyOptions() override;
  void sync() override;
  bool down() const override { return !engineReady(); }
  std::vector<std::string> analysisFirstMoves() const override;
  void pageDrawn() override;
  // The live review of the move just played (the game review passes these on).
  void classifyCurrent();
  void forgetReviewed() { liveReview_.forget(); }

  // (Re)starts the engine; also the "Riprova" and "Riavvia engine" buttons.
  void startEngine();
  bool engineReady() const { return session_.ready(); }
  bool busy() const { return session_.engine() && session_.engine()->busy(); }
  const EngineStatus& status() const { return session_.status(); }
  const std::optional<Thinking>& thinking() const { return thinking_; }
  const AnalysisLines& analysis() const { return analysis_; }
  // The lines to show: those of an analysis job for exactly the current position.
  std::vector<engine::SearchInfo> currentLines() const;
  engine::EngineLimits limits() const { return session_.limits(); }
  // The name the engine gave itself, for an engine the user chose; none for the built-in one.
  std::optional<std::string> engineName() const { return session_.engineName(); }
  bool builtIn() const { return session_.builtIn(); }

  // Which engine the user chose: the built-in one (no path) or an executable.
  const std::optional<std::string>& chosenPath() const { return session_.chosenPath(); }
  // False when this run's engine is fixed by the environment.
  bool mayChooseEngine() const { return session_.mayChooseEngine(); }
  // Whether the user can be asked for an executable here (the window can, a browser page never).
  bool mayPickExecutable() const { return session_.mayPickExecutable(); }
  // Back to the built-in engine, restarted.
  void chooseBuiltIn() { session_.chooseBuiltIn(); }
  // Asks for an executable; once chosen it is remembered and started. False when nobody may ask here.
  bool chooseOther() { return session_.chooseOther(); }
  std::optional<EngineJob> desiredJob();

  // A search outside the job decision, for the full review and the training's verifications (which keep
  // `desiredJob` empty while they run). The job in progress is dropped first. `done` hears the result
  // exactly once (cancelled when the search is stopped or the engine fails or is replaced), unless this
  // object is gone by then. None without a ready engine.
  std::optional<int> searchDirect(engine::SearchRequest request, engine::EngineController::ResultDone done);
  // Stops whatever search is running; its result comes back cancelled.
  void stopSearch();

 private:
  // The engine is gone or about to be replaced: so is the job in progress.
  void forgetJob();
  void onInfo(const EngineJob& job, int searchId, const engine::SearchInfo& info);
  void onSearchDone(const EngineJob& job, int searchId, const engine::SearchResult& result);
  void scheduleAnalysisEmit();
  // False when the node already holds this evaluation or a deeper one.
  bool storeEval(const game::GameNode& node, const game::Evaluation& evaluation);
  void clearAnalysis();
  // Forgets the job in progress (its search is left to whoever stops it) and tells the views.
  void dropActiveJob();
  void emit(std::string_view event);

  GameHost& host_;
  Scheduler& scheduler_;
  const GameClock* clock_;
  std::optional<JobKey> activeKey_;
  int activeId_ = 0;
  std::optional<Thinking> thinking_;
  AnalysisLines analysis_;
  LiveReview liveReview_;
  std::optional<TimerId> analysisTimer_;
  // Set while the engine waits for a page's first drawing.
  std::optional<TimerId> startTimer_;
  bool evalsChanged_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last: its engine's callbacks reach the members above, so it goes first.
  EngineSession session_;
};

}  // namespace quorvel::core
