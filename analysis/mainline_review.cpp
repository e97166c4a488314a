/*
 * Drives a fixed-depth, two-line review of a ReviewLine, one position at a time. start resets the
 * cursor and calls advance. advance reports the positions the rules decided straight away and
 * sends one search for the next undecided position. onResult reports that search's evaluation and
 * progress, then calls advance again, so searches chain through callbacks. end stops the run,
 * drops the collected lines and notifies the observer last. The alive_ token is held weakly by
 * each callback, so each step returns at once if an observer destroyed the object.
 */
#include "analysis/mainline_review.h"

#include <utility>

namespace quorvel::analysis {

MainlineReview::MainlineReview(ReviewEngine engine, ReviewLine line, int depth, ReviewObserver observer)
    : engine_(std::move(engine)), line_(std::move(line)), depth_(depth), observer_(std::move(observer)) {}

MainlineReview::~MainlineReview() = default;

engine::SearchRequest MainlineReview::searchRequest(const ReviewLine& line, std::size_t index, int depth) {
  engine::SearchRequest request = line.request(index);
  request.go.depth = depth;
  // The second line supplies the second-best score stored with each evaluation. The strength
  // options make the engine search at full strength whatever it was set to before.
  request.options = {{"MultiPV", "2"}, {"Skill Level", "20"}, {"UCI_LimitStrength", "false"}};
  return request;
}

void MainlineReview::start() {
  // A second start while running is ignored, so only one chain of searches exists.
  if (running_) return;
  running_ = true;
  cancelRequested_ = false;
  next_ = 0;
  advance();
}

void MainlineReview::cancel() {
  if (!running_) return;
  cancelRequested_ = true;
  // The stopped search's result comes back cancelled, and onResult then ends as Cancelled. The
  // flag also makes advance stop before the next position.
  if (engine_.stop) engine_.stop();
}

void MainlineReview::advance() {
  std::weak_ptr<bool> alive = alive_;
  while (next_ < line_.size()) {
    if (cancelRequested_) return end(ReviewEnd::Cancelled);
    if (!engine_.ready || !engine_.ready()) return end(ReviewEnd::EngineLost);
    // Decided positions are handled in a loop without a search; each observer call may destroy
    // this object, so `alive` is checked after each one.
    if (const std::optional<chess::Score>& decided = line_.decided(next_)) {
      const std::size_t index = next_++;
      if (observer_.evaluated) observer_.evaluated(index, game::Evaluation{*decided, depth_});
      if (!alive.lock()) return;
      if (observer_.progress) observer_.progress(next_, line_.size());
      if (!alive.lock()) return;
      continue;
    }
    first_.reset();
    second_.reset();
    engine::SearchRequest request = searchRequest(line_, next_, depth_);
    // A new first line drops the old second line, so second_ only ever pairs with a first_ of the
    // same depth.
    request.onInfo = [this, alive](const engine::SearchInfo& info) {
      if (!alive.lock()) return;
      if (info.multipv == 1) {
        first_ = info;
        second_.reset();
      } else if (info.multipv == 2 && first_ && first_->depth == info.depth) {
        second_ = info;
      }
    };
    const bool started = engine_.search(std::move(request), [this, alive](engine::SearchResult result) {
      if (alive.lock()) onResult(result);
    });
    // Returns right after sending; the result arrives later through onResult, never inside this
    // call.
    if (!started) return end(ReviewEnd::EngineLost);
    return;
  }
  end(ReviewEnd::Complete);
}

void MainlineReview::onResult(const engine::SearchResult& result) {
  if (!running_) return;
  // A cancelled result without a cancel request means the engine dropped the search.
  if (result.cancelled) return end(cancelRequested_ ? ReviewEnd::Cancelled : ReviewEnd::EngineLost);
  const std::size_t index = next_++;
  std::weak_ptr<bool> alive = alive_;
  // If no info line arrived, the position keeps whatever evaluation it had and only progress is
  // reported. The best move falls back to the first move of the principal line.
  if (first_) {
    std::optional<std::string> best = result.bestMove;
    if (!best && !first_->pv.empty()) best = first_->pv.front();
    game::Evaluation evaluation{first_->score, first_->depth, std::move(best)};
    if (second_) evaluation.second = second_->score;
    if (observer_.evaluated) observer_.evaluated(index, evaluation);
    if (!alive.lock()) return;
  }
  if (observer_.progress) observer_.progress(next_, line_.size());
  if (!alive.lock()) return;
  advance();
}

void MainlineReview::end(ReviewEnd how) {
  running_ = false;
  first_.reset();
  second_.reset();
  if (observer_.finished) {
    // The observer may destroy this object: nothing is touched after the call.
    auto finished = observer_.finished;
    finished(how);
  }
}

}  // namespace quorvel::analysis
