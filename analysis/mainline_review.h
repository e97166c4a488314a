#pragma once
// The full review's search loop: every position of a game's main line, root first, evaluated at one fixed
// depth, one search at a time, each sent with the moves that led to it. A position the rules have already
// decided (mate, stalemate, dead draw, threefold repetition, fifty moves) gets its score from the rules
// without a search. The loop only reports evaluations and progress; the caller stores them, and
// classifies the main line once the loop ends complete (see mainline_classification.h).
//
// Usage (the window passes its engine jobs' direct search, the command line an engine controller):
//
//   MainlineReview review(
//       ReviewEngine{
//           [&](engine::SearchRequest request, ReviewEngine::Done done) {
//             engine.search(std::move(request), std::move(done));
//             return true;
//           },
//           [&] { engine.stop(); },
//           [&] { return engine.phase() != engine::EnginePhase::Dead; }},
//       ReviewLine(tree, chess960), 14,
//       ReviewObserver{[&](std::size_t i, const game::Evaluation& e) { /* store on node i */ },
//                      [&](std::size_t done, std::size_t total) { /* progress */ },
//                      [&](ReviewEnd end) { /* classify when complete */ }});
//   review.start();
//
// Every callback runs on the caller's (logic) thread: the engine's results arrive there, and `start`,
// `cancel` and the callbacks never run a search's result inside the call that started it.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/review_line.h"
#include "engine/engine_controller.h"
#include "game/game_node.h"

namespace quorvel::analysis {

struct ReviewEngine {
  using Done = std::function<void(engine::SearchResult)>;
  // Starts one search; false when none could start. `done` hears its result exactly once, later
  // (cancelled when stopped, superseded or when the engine fails).
  std::function<bool(engine::SearchRequest, Done)> search;
  // Stops the running search; its result then comes back cancelled.
  std::function<void()> stop;
  // Whether the engine can still search; checked before each position.
  std::function<bool()> ready;
};

enum class ReviewEnd {
  Complete,   // every position was evaluated (or kept its evaluation when the engine said nothing)
  Cancelled,  // `cancel` was called
  EngineLost  // the engine failed, was not ready, or a search came back cancelled without `cancel`
};

struct ReviewObserver {
  // The evaluation of main-line position `index` (0 = root); it replaces any earlier one, deeper or not.
  std::function<void(std::size_t index, const game::Evaluation& evaluation)> evaluated;
  // After each position: `done` positions of `total` handled.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Exactly once, as the last call (the observer may destroy the review in it).
  std::function<void(ReviewEnd end)> finished;
};

class MainlineReview {
 public:
  static constexpr int kMinDepth = 6;
  static constexpr int kMaxDepth = 30;
  static constexpr int kDefaultDepth = 14;

  MainlineReview(ReviewEngine engine, ReviewLine line, int depth, ReviewObserver observer);
  ~MainlineReview();
  MainlineReview(const MainlineReview&) = delete;
  MainlineReview& operator=(const MainlineReview&) = delete;

  // Runs until the positions are exhausted, `cancel` is called or the engine is lost.
  void start();
  // Only while running: remembers the request and stops the running search.
  void cancel();

  bool running() const { return running_; }
  std::size_t done() const { return next_; }
  std::size_t total() const { return line_.size(); }
  int depth() const { return depth_; }

  // The search asked for position `index` of the line: fixed depth, two lines, full strength.
  static engine::SearchRequest searchRequest(const ReviewLine& line, std::size_t index, int depth);

 private:
  void advance();
  void onResult(const engine::SearchResult& result);
  void end(ReviewEnd how);

  ReviewEngine engine_;
  ReviewLine line_;
  int depth_;
  ReviewObserver observer_;
  std::size_t next_ = 0;
  bool running_ = false;
  bool cancelRequested_ = false;
  // The latest first line, and the second line of the same depth.
  std::optional<engine::SearchInfo> first_;
  std::optional<engine::SearchInfo> second_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::analysis
