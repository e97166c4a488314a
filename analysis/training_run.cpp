/*
 * Keeps one progress entry per puzzle, indexed like the puzzles, and moves the shown puzzle
 * through Solve, Checking, Solved and Revealed in the order the caller drives: begin an attempt,
 * then finish it with a verdict from judgeAnswer or abort it. Only the first decision sets a
 * puzzle's outcome; later finish or reveal calls still change the phase but return none.
 */
#include "analysis/training_run.h"

#include <cmath>
#include <utility>

#include "analysis/evaluation_scale.h"
#include "chess/notation.h"

namespace quorvel::analysis {
namespace {

// The position after `uci`, or none when the move does not apply.
std::optional<std::string> fenAfter(const std::string& fen, const std::string& uci, bool chess960) {
  auto read = chess::Position::fromFen(fen, chess::PositionOptions{.chess960 = chess960});
  auto* position = std::get_if<chess::Position>(&read);
  if (position == nullptr || !chess::makeMoveRecord(*position, chess::parseUci(uci))) return std::nullopt;
  return position->fen();
}

}  // namespace

Verdict judgeAnswer(const chess::Score& best, const chess::Score& score, char mover) {
  // For a best of 120 and an answer of 45 from the mover's side the loss is 75, over 50, so not
  // accepted; an answer scoring above the best gives a negative loss, floored to 0.
  const double loss = std::round(moverCentipawns(best, mover) - moverCentipawns(score, mover));
  const int cp = loss > 0 ? static_cast<int>(loss) : 0;
  return Verdict{cp <= kAcceptedLossCp, cp};
}

TrainingRun::TrainingRun(std::vector<Puzzle> puzzles, std::vector<std::optional<TrainingOutcome>> previous)
    : puzzles_(std::move(puzzles)), progress_(puzzles_.size()) {
  // Entries of previous beyond the puzzle count are ignored.
  for (std::size_t i = 0; i < progress_.size() && i < previous.size(); ++i)
    progress_[i].previous = previous[i];
  // When every puzzle was solved before, index_ keeps its initial 0.
  for (std::size_t i = 0; i < progress_.size(); ++i) {
    if (progress_[i].previous != TrainingOutcome::Solved) {
      index_ = i;
      break;
    }
  }
}

// Phase plays no part: a puzzle counts only once it has an outcome.
bool TrainingRun::finished() const {
  for (const PuzzleProgress& entry : progress_) {
    if (!entry.outcome) return false;
  }
  return true;
}

TrainingScore TrainingRun::score() const {
  TrainingScore score{0, 0, static_cast<int>(progress_.size())};
  for (const PuzzleProgress& entry : progress_) {
    if (entry.outcome == TrainingOutcome::Solved) ++score.solved;
    if (entry.outcome == TrainingOutcome::Failed) ++score.failed;
  }
  return score;
}

std::string TrainingRun::boardFen() const {
  const Puzzle& shown = puzzle();
  const PuzzleProgress& entry = current();
  // Checking or Solved without a stored attempt falls through to the puzzle's position.
  if ((entry.phase == PuzzlePhase::Checking || entry.phase == PuzzlePhase::Solved) && entry.last) {
    return entry.last->fen;
  }
  if (entry.phase == PuzzlePhase::Revealed) {
    // A best move that does not apply leaves the puzzle's position shown.
    return fenAfter(shown.fen, shown.bestUci, shown.chess960).value_or(shown.fen);
  }
  return shown.fen;
}

bool TrainingRun::goTo(std::size_t index) {
  if (index >= puzzles_.size() || index == index_) return false;
  PuzzleProgress& left = progress_[index_];
  // Only an answer under check is dropped; a solved or revealed puzzle keeps its state.
  if (left.phase == PuzzlePhase::Checking) {
    left.phase = PuzzlePhase::Solve;
    left.last.reset();
  }
  index_ = index;
  return true;
}

std::optional<std::size_t> TrainingRun::nextUnsolved() const {
  const std::size_t count = puzzles_.size();
  for (std::size_t step = 1; step <= count; ++step) {
    // With 5 puzzles and index 3 the order checked is 4, 0, 1, 2, then 3.
    const std::size_t at = (index_ + step) % count;
    if (!progress_[at].outcome) return at;
  }
  return std::nullopt;
}

std::size_t TrainingRun::nextIndex() const {
  // Relies on the list being non-empty; with 3 puzzles all decided and index 2 this gives 0.
  return nextUnsolved().value_or((index_ + 1) % puzzles_.size());
}

bool TrainingRun::begin(Attempt attempt) {
  PuzzleProgress& entry = progress_[index_];
  if (entry.phase != PuzzlePhase::Solve) return false;
  // A verdict passed in is cleared, so only finish sets it.
  attempt.verdict.reset();
  entry.phase = PuzzlePhase::Checking;
  entry.last = std::move(attempt);
  return true;
}

void TrainingRun::abort() {
  PuzzleProgress& entry = progress_[index_];
  if (entry.phase != PuzzlePhase::Checking) return;
  entry.phase = PuzzlePhase::Solve;
  entry.last.reset();
}

std::optional<TrainingOutcome> TrainingRun::finish(Verdict verdict) {
  PuzzleProgress& entry = progress_[index_];
  if (entry.phase != PuzzlePhase::Checking || !entry.last) return std::nullopt;
  // Every judged answer counts, including those after the outcome is set.
  ++entry.attempts;
  entry.last->verdict = verdict;
  // A wrong answer returns to Solve so another can be tried.
  entry.phase = verdict.ok ? PuzzlePhase::Solved : PuzzlePhase::Solve;
  if (entry.outcome) return std::nullopt;
  entry.outcome = verdict.ok ? TrainingOutcome::Solved : TrainingOutcome::Failed;
  return entry.outcome;
}

bool TrainingRun::hint() {
  PuzzleProgress& entry = progress_[index_];
  // At most one hint per puzzle.
  if (entry.phase != PuzzlePhase::Solve || entry.hint) return false;
  entry.hint = true;
  return true;
}

std::optional<TrainingOutcome> TrainingRun::reveal() {
  PuzzleProgress& entry = progress_[index_];
  if (entry.phase == PuzzlePhase::Solved || entry.phase == PuzzlePhase::Revealed) return std::nullopt;
  entry.phase = PuzzlePhase::Revealed;
  // Dropping the attempt makes boardFen show the position after the best move.
  entry.last.reset();
  if (entry.outcome) return std::nullopt;
  entry.outcome = TrainingOutcome::Failed;
  return entry.outcome;
}

}  // namespace quorvel::analysis
