#include "tools/cli/review_runner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/game_summary.h"
#include "analysis/mainline_classification.h"
#include "analysis/mainline_review.h"
#include "chess/chess960.h"
#include "engine/engine_controller.h"
#include "engine/uci_messages.h"

namespace quorvel::cli {
namespace {

// Games sorted together, per engine.
constexpr std::size_t kSortedStretchPerEngine = 16;

}  // namespace

// One engine process and the game it is reviewing. Everything that ends a game or replaces the engine
// happens in `settle`, posted to the logic thread, never inside the engine controller's own calls.
class ReviewRunner::Engine {
 public:
  explicit Engine(ReviewRunner& runner) : runner_(runner) {}
  ~Engine() { alive_.reset(); }

  void launch() {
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

 private:
  enum class ReviewEnd { Complete, Interrupted };

  void takeNext() {
    job_.reset();
    while (!job_) {
      std::optional<ReviewJob> next = runner_.nextJob();
      if (!next) {
        controller_.reset();
        token_.reset();
        runner_.engineIdle();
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
        analysis::ReviewLine(std::as_const(job_->game.tree).mainline(), chess960_), runner_.setup_.depth,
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
      runner_.engineIdle();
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

void ReviewRunner::run(std::deque<ReviewJob> jobs) {
  queue_ = std::move(jobs);
  // Longest games first within each stretch of the file: with several engines, no engine is left alone
  // with a long game at the end, and the games finished ahead of their turn to be written stay few.
  if (setup_.engines > 1) {
    const std::size_t stretch = kSortedStretchPerEngine * static_cast<std::size_t>(setup_.engines);
    for (std::size_t from = 0; from < queue_.size(); from += stretch) {
      const auto begin = queue_.begin() + static_cast<std::ptrdiff_t>(from);
      const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(std::min(queue_.size(), from + stretch));
      std::stable_sort(begin, end,
                       [](const ReviewJob& a, const ReviewJob& b) { return a.positions > b.positions; });
    }
  }
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(1, setup_.engines)), queue_.size());
  if (count == 0) {
    scheduler_.post([this] { engineIdle(); });
    return;
  }
  for (std::size_t i = 0; i < count; ++i) engines_.push_back(std::make_unique<Engine>(*this));
  for (auto& engine : engines_) engine->launch();
}

std::optional<ReviewJob> ReviewRunner::nextJob() {
  if (unavailable_ || queue_.empty()) return std::nullopt;
  ReviewJob job = std::move(queue_.front());
  queue_.pop_front();
  return job;
}

void ReviewRunner::engineUnavailable(const std::string& message) {
  if (unavailable_) return;
  unavailable_ = true;
  if (events_.onEngineUnavailable) events_.onEngineUnavailable(message);
  // The games nobody will review.
  while (!queue_.empty()) {
    ReviewJob job = std::move(queue_.front());
    queue_.pop_front();
    events_.onGame(
        ReviewedGame{job.number, headersOnly(std::move(job.game.headers)), std::nullopt, message, true});
  }
}

void ReviewRunner::engineIdle() {
  ++idle_;
  if (finished_ || idle_ < engines_.size()) return;
  finished_ = true;
  if (events_.onFinished) events_.onFinished();
}

}  // namespace quorvel::cli
