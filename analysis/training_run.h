#pragma once
// One training run over a list of puzzles: which puzzle is shown, how far each one got, and the verdict
// on an answer. A puzzle is decided by its first judged answer (a later right answer still solves it on
// the board, but its outcome stays failed) or by revealing the solution. Pure: the engine search, the
// stored results and the sounds belong to the caller.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/training_puzzles.h"
#include "chess/score.h"

namespace quorvel::analysis {

enum class PuzzlePhase { Solve, Checking, Solved, Revealed };
enum class TrainingOutcome { Solved, Failed };

struct Verdict {
  bool ok = false;
  int loss = 0;  // centipawns, at least 0
  bool operator==(const Verdict&) const = default;
};

struct Attempt {
  std::string uci, san;
  std::string fen;  // after the move
  std::optional<Verdict> verdict;
};

struct PuzzleProgress {
  PuzzlePhase phase = PuzzlePhase::Solve;
  int attempts = 0;  // judged attempts
  bool hint = false;
  std::optional<TrainingOutcome> outcome;
  std::optional<TrainingOutcome> previous;  // from an earlier training on the same game
  std::optional<Attempt> last;
};

struct TrainingScore {
  int solved = 0;
  int failed = 0;
  int total = 0;
  bool operator==(const TrainingScore&) const = default;
};

// The mover's loss of `score` (the position after the answer) against `best`, each clamped to ±1000 cp.
Verdict judgeAnswer(const chess::Score& best, const chess::Score& score, char mover);

class TrainingRun {
 public:
  // `puzzles` must not be empty. `previous` holds one entry per puzzle (missing entries count as none). The
  // first puzzle not solved before is shown first (the first one when all were).
  TrainingRun(std::vector<Puzzle> puzzles, std::vector<std::optional<TrainingOutcome>> previous);

  const std::vector<Puzzle>& puzzles() const { return puzzles_; }
  const std::vector<PuzzleProgress>& progress() const { return progress_; }
  std::size_t index() const { return index_; }
  const Puzzle& puzzle() const { return puzzles_[index_]; }
  const PuzzleProgress& current() const { return progress_[index_]; }
  bool finished() const;
  TrainingScore score() const;
  // What the board shows: the position after the answer while it is checked or once it solved the
  // puzzle, after the best move once revealed, else the puzzle's position.
  std::string boardFen() const;

  // Refused for an index out of range or the current one; an answer being checked is dropped.
  bool goTo(std::size_t index);
  // The next puzzle without an outcome, searching forward from the one after the current one and
  // coming round to the current one last; none when every puzzle has an outcome.
  std::optional<std::size_t> nextUnsolved() const;
  // `nextUnsolved`, or simply the following puzzle once every puzzle has an outcome.
  std::size_t nextIndex() const;
  // Only in `solve`: the answer is being checked.
  bool begin(Attempt attempt);
  // The check was given up: back to `solve`, the answer forgotten.
  void abort();
  // Only while checking: counts the answer and judges it. The outcome it decides, if the puzzle had none.
  std::optional<TrainingOutcome> finish(Verdict verdict);
  // Only in `solve` without a hint yet.
  bool hint();
  // Shows the solution unless the puzzle is solved or already revealed; the outcome it decides.
  // Call `abort` first while checking.
  std::optional<TrainingOutcome> reveal();

 private:
  std::vector<Puzzle> puzzles_;
  std::vector<PuzzleProgress> progress_;
  std::size_t index_ = 0;
};

}  // namespace quorvel::analysis
