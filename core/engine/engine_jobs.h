#pragma once
// The engine-facing half of the controller: starts the engine and reports its state, configures it from
// the settings, and runs the single job `planJob` wants at every moment (job_plan.h). `sync` compares the
// wanted job's key with the one in progress, so repeated calls on unchanged state cost nothing and never
// restart a search. Engine infos become analysis lines and node evaluations, redrawn at most once per 90 ms.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

struct EngineStatus {
  std::string phase = "loading";  // loading, ready, error
  std::optional<std::string> build;
  std::optional<std::string> fallbackFrom;
  std::optional<std::string> message;
  // The error came after the engine was ready (it crashed or stalled in use), not at its start.
  bool afterStart = false;
};

struct Thinking {
  JobKind kind = JobKind::Analysis;
  int depth = 0;
  double nps = 0;
  bool done = false;
};

struct AnalysisLines {
  std::optional<std::string> fen;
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
  static constexpr std::string_view kNoEngineMessage = "nessun motore configurato";

  // The host, scheduler, storage and clock must outlive this object. `storage` keeps the engine the user
  // chose.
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
  // The live review of the move just played (the game review passes these on).
  void classifyCurrent();
  void forgetReviewed() { liveReview_.forget(); }

  // (Re)starts the engine; also the "Riprova" and "Riavvia engine" buttons.
  void startEngine();
  bool engineReady() const { return engine_ && status_.phase == "ready"; }
  bool busy() const { return engine_ && engine_->busy(); }
  const EngineStatus& status() const { return status_; }
  const std::optional<Thinking>& thinking() const { return thinking_; }
  const AnalysisLines& analysis() const { return analysis_; }
  // The lines to show: those of an analysis job for exactly the current position.
  std::vector<engine::SearchInfo> currentLines() const;
  engine::EngineLimits limits() const;
  // The name the engine gave itself, for an engine the user chose; none for the built-in one.
  std::optional<std::string> engineName() const;
  bool builtIn() const { return builtIn_; }

  // Which engine the user chose: the built-in one (no path) or an executable.
  const std::optional<std::string>& chosenPath() const { return chosenPath_; }
  // False when this run's engine is fixed by the environment.
  bool mayChooseEngine() const { return static_cast<bool>(setup_.planChosen); }
  // Whether the user can be asked for an executable here (the window can, a browser page never).
  bool mayPickExecutable() const { return mayChooseEngine() && static_cast<bool>(setup_.pickExecutable); }
  // Back to the built-in engine, restarted.
  void chooseBuiltIn();
  // Asks for an executable; once chosen it is remembered and started. False when nobody may ask here.
  bool chooseOther();
  std::optional<EngineJob> desiredJob();

  // A search outside the job decision, for the full review and the training's verifications (which keep
  // `desiredJob` empty while they run). The job in progress is dropped first. `done` hears the result
  // exactly once (cancelled when the search is stopped or the engine fails or is replaced), unless this
  // object is gone by then. None without a ready engine.
  std::optional<int> searchDirect(engine::SearchRequest request, engine::EngineController::ResultDone done);
  // Stops whatever search is running; its result comes back cancelled.
  void stopSearch();

 private:
  void onEngineError(const std::string& message);
  void rememberChoice(std::optional<std::string> path);
  void applyEngineOptions();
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
  KeyValueStore& storage_;
  EngineSetup setup_;
  const GameClock* clock_;
  std::unique_ptr<engine::EngineController> engine_;
  std::uint64_t engineGeneration_ = 0;
  bool builtIn_ = true;
  // The built-in engine runs its single-threaded build for one thread; more take the threaded one.
  bool threadedOnRestart_ = false;
  std::optional<std::string> chosenPath_;
  EngineStatus status_;
  std::optional<JobKey> activeKey_;
  int activeId_ = 0;
  std::optional<Thinking> thinking_;
  AnalysisLines analysis_;
  LiveReview liveReview_;
  std::optional<TimerId> analysisTimer_;
  bool evalsChanged_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::core
