#include "tools/cli/review_runner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/game_summary.h"
#include "analysis/mainline_classification.h"
#include "analysis/mainline_review.h"
#include "chess/chess960.h"
#include "chess/position.h"
#include "engine/engine_controller.h"
#include "engine/uci_messages.h"

namespace quorvel::cli {
namespace {

// Games sorted together, per engine.
constexpr std::size_t kSortedStretchPerEngine = 16;
// Games read ahead, per engine: enough to sort a stretch and keep every engine busy.
constexpr std::size_t kWaitingPerEngine = 2 * kSortedStretchPerEngine;

}  // namespace

// One engine process and the game it is reviewing. Everything that ends a game or replaces the engine
// happens in `settle`, posted to the logic thread, never inside the engine controller's own calls.
class ReviewRunner::Engine {
 public:
  enum class State { Starting, Reviewing, Waiting, Stopped };

  explicit Engine(ReviewRunner& runner) : runner_(runner) {}
  ~Engine() { alive_.reset(); }

  State state() const { return state_; }

  void launch() {
    state_ = State::Starting;
    token_ = std::make_shared<bool>(true);
    std::weak_ptr<bool> token = token_;
    ready_ = false;
    controller_ = std::make_unique<engine::EngineController>(
        runner_.factory_, runner_.scheduler_, engine::EngineLaunchSpec{runner_.setup_.engineArguments},
        engine::EngineListener{{}, [this, token](const std::string& message) {
                                 if (token.lock()) died(message);
                               }});
    controller_->start([this, token](std::optional<std::string> error) {
      if (!token.lock()) return;
      if (error) {
        died(*error);
        return;
      }
      ready_ = true;
      takeNext();
    });
  }

  // Takes the next waiting game; without one, waits for the next game, or ends once none will come.
  void takeNext() {
    job_.reset();
    while (!job_) {
      std::optional<ReviewJob> next = runner_.nextJob();
      if (!next) {
        if (runner_.closed_ || runner_.unavailable_) {
          stop();
        } else {
          state_ = State::Waiting;
        }
        return;
      }
      // Games wait as text and become trees only now, so that a large file is not held as trees.
      auto read = game::readGame(next->game);
      if (auto* error = std::get_if<game::PgnError>(&read)) {
        runner_.events_.onGame(
            ReviewedGame{next->number, headersOnly(next->game.headers), std::nullopt, error->message});
        continue;
      }
      job_ = ActiveJob{next->number, std::get<game::ReadGame>(std::move(read))};
    }
    state_ = State::Reviewing;
    chess960_ = chess::isChess960Variant(job_->game.headers.get("Variant").value_or(""));
    // A fresh start for every game, so that a game's figures do not depend on the games before it.
    controller_->newGame();
    if (controller_->supportedOptions().contains("UCI_Chess960")) {
      controller_->setOption("UCI_Chess960", engine::optionValue(chess960_));
    }
    reviewToken_ = std::make_shared<bool>(true);
    std::weak_ptr<bool> reviewToken = reviewToken_;
    line_ = job_->game.tree.mainline();
    engine::EngineController& controller = *controller_;
    review_ = std::make_unique<analysis::MainlineReview>(
        analysis::ReviewEngine{
            [&controller](engine::SearchRequest request, analysis::ReviewEngine::Done done) {
              controller.search(std::move(request), std::move(done));
              return true;
            },
            [&controller] { controller.stop(); },
            [&controller] { return controller.phase() != engine::EnginePhase::Dead; }},
        analysis::ReviewLine(job_->game.tree, chess960_), runner_.setup_.depth,
        analysis::ReviewObserver{[this, reviewToken](std::size_t index, const game::Evaluation& evaluation) {
                                   if (!reviewToken.lock()) return;
                                   if (index < line_.size()) line_[index]->eval = evaluation;
                                 },
                                 [this, reviewToken](std::size_t, std::size_t) {
                                   if (reviewToken.lock() && runner_.events_.onPosition)
                                     runner_.events_.onPosition();
                                 },
                                 [this, reviewToken](analysis::ReviewEnd end) {
                                   if (!reviewToken.lock()) return;
                                   reviewEnd_ = end == analysis::ReviewEnd::Complete ? ReviewEnd::Complete
                                                                                     : ReviewEnd::Interrupted;
                                   postSettle();
                                 }});
    review_->start();
  }

 private:
  enum class ReviewEnd { Complete, Interrupted };

  void stop() {
    controller_.reset();
    token_.reset();
    state_ = State::Stopped;
    runner_.engineStopped();
  }

  // Called inside the engine controller: only notes what happened.
  void died(const std::string& message) {
    token_.reset();
    deathMessage_ = message;
    diedReady_ = ready_;
    // A game that had already finished keeps its review.
    if (!reviewEnd_ || *reviewEnd_ != ReviewEnd::Complete) reviewToken_.reset();
    postSettle();
  }

  void postSettle() {
    std::weak_ptr<bool> alive = alive_;
    runner_.scheduler_.post([this, alive] {
      if (alive.lock()) settle();
    });
  }

  void settle() {
    if (deathMessage_) {
      const std::string message = *std::exchange(deathMessage_, std::nullopt);
      finishGame(message);
      controller_.reset();
      if (!diedReady_) {
        runner_.engineUnavailable(message);
      } else if (!runner_.unavailable_) {
        launch();
        return;
      }
      stop();
      return;
    }
    if (reviewEnd_) {
      finishGame("Analisi interrotta.");
      takeNext();
    }
  }

  // Hands the game over: reviewed when its review completed, else with `failure` as the reason.
  void finishGame(const std::string& failure) {
    if (!job_) return;
    ReviewedGame reviewed;
    reviewed.number = job_->number;
    if (reviewEnd_ == ReviewEnd::Complete) {
      analysis::classifyMainline(job_->game.tree, chess960_);
      reviewed.summary = analysis::summarize(std::as_const(job_->game.tree).mainline());
    } else {
      reviewed.error = failure;
    }
    reviewed.game = std::move(job_->game);
    review_.reset();
    line_.clear();
    reviewToken_.reset();
    reviewEnd_.reset();
    job_.reset();
    runner_.events_.onGame(std::move(reviewed));
  }

  ReviewRunner& runner_;
  State state_ = State::Starting;
  std::unique_ptr<engine::EngineController> controller_;
  std::shared_ptr<bool> token_;  // this engine instance; replaced at every launch
  bool ready_ = false;
  struct ActiveJob {
    std::size_t number = 0;
    game::ReadGame game;
  };
  std::optional<ActiveJob> job_;
  bool chess960_ = false;
  std::vector<game::GameNode*> line_;  // the game's main line, root first
  std::unique_ptr<analysis::MainlineReview> review_;
  std::shared_ptr<bool> reviewToken_;
  std::optional<ReviewEnd> reviewEnd_;
  std::optional<std::string> deathMessage_;
  bool diedReady_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

ReviewRunner::ReviewRunner(engine::EngineChannelFactory& factory, game::TimedScheduler& scheduler,
                           ReviewRunnerSetup setup, ReviewRunnerEvents events)
    : factory_(factory), scheduler_(scheduler), setup_(std::move(setup)), events_(std::move(events)) {}

ReviewRunner::~ReviewRunner() = default;

void ReviewRunner::add(ReviewJob job) {
  if (unavailable_) {
    // Said once already: the game joins those nobody will review.
    const std::size_t number = job.number;
    std::string message = unavailableMessage_;
    std::weak_ptr<bool> alive = alive_;
    scheduler_.post([this, alive, number, headers = std::move(job.game.headers), message]() mutable {
      if (alive.lock())
        events_.onGame(ReviewedGame{number, headersOnly(std::move(headers)), std::nullopt, message, true});
    });
    return;
  }
  queue_.push_back(std::move(job));
  postDispatch();
}

void ReviewRunner::close() {
  if (closed_) return;
  closed_ = true;
  postDispatch();
}

bool ReviewRunner::wantsMore() const {
  return queue_.size() < kWaitingPerEngine * static_cast<std::size_t>(std::max(1, setup_.engines));
}

std::size_t ReviewRunner::stretch() const {
  return setup_.engines > 1 ? kSortedStretchPerEngine * static_cast<std::size_t>(setup_.engines) : 1;
}

void ReviewRunner::postDispatch() {
  if (dispatchPosted_) return;
  dispatchPosted_ = true;
  std::weak_ptr<bool> alive = alive_;
  scheduler_.post([this, alive] {
    if (!alive.lock()) return;
    dispatchPosted_ = false;
    dispatch();
  });
}

void ReviewRunner::dispatch() {
  // Engines that wait take the waiting games, or end when no game will come.
  for (auto& engine : engines_) {
    if (engine->state() != Engine::State::Waiting) continue;
    if (queue_.empty() && !closed_ && !unavailable_) break;
    engine->takeNext();
  }
  if (!unavailable_) {
    // One more engine for every game that waits beyond those the engines being started will take.
    const std::size_t wanted = static_cast<std::size_t>(std::max(1, setup_.engines));
    std::size_t starting = 0;
    for (const auto& engine : engines_) starting += engine->state() == Engine::State::Starting ? 1 : 0;
    while (queue_.size() > starting && engines_.size() < wanted) {
      engines_.push_back(std::make_unique<Engine>(*this));
      engines_.back()->launch();
      ++starting;
    }
  }
  finishIfDone();
}

std::optional<ReviewJob> ReviewRunner::nextJob() {
  if (unavailable_ || queue_.empty()) return std::nullopt;
  // The longest game of the earliest stretch that has games waiting: with several engines, no engine is
  // left alone with a long game at the end, and the games finished ahead of their turn stay few.
  auto chosen = queue_.begin();
  const std::size_t size = stretch();
  if (size > 1) {
    const std::size_t first = (queue_.front().number - 1) / size;
    for (auto it = std::next(queue_.begin()); it != queue_.end() && (it->number - 1) / size == first; ++it) {
      if (it->positions > chosen->positions) chosen = it;
    }
  }
  ReviewJob job = std::move(*chosen);
  queue_.erase(chosen);
  if (events_.onGameTaken) events_.onGameTaken();
  return job;
}

void ReviewRunner::engineUnavailable(const std::string& message) {
  if (unavailable_) return;
  unavailable_ = true;
  unavailableMessage_ = message;
  if (events_.onEngineUnavailable) events_.onEngineUnavailable(message);
  // The games nobody will review.
  while (!queue_.empty()) {
    ReviewJob job = std::move(queue_.front());
    queue_.pop_front();
    events_.onGame(
        ReviewedGame{job.number, headersOnly(std::move(job.game.headers)), std::nullopt, message, true});
  }
  postDispatch();
}

void ReviewRunner::engineStopped() {
  ++stopped_;
  finishIfDone();
}

void ReviewRunner::finishIfDone() {
  if (finished_ || !closed_ || !queue_.empty() || stopped_ < engines_.size()) return;
  finished_ = true;
  if (events_.onFinished) events_.onFinished();
}

}  // namespace quorvel::cli
