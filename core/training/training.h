#pragma once
// The training on the user's mistakes: opens a run over the puzzles of the current game (or of every
// archived game), takes the answers from the board, judges each at once when it is the best move or the
// move played in the game and otherwise by a short engine search, and stores how each puzzle went. The
// game itself is never changed. While a run is open the engine jobs stay idle (`desiredJob` asks
// `trainingOpen`), so the verification searches run alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/training_run.h"
#include "core/seams/collaborator_seams.h"
#include "core/seams/game_host.h"
#include "core/stores/archive_store.h"
#include "core/stores/puzzle_results_store.h"

namespace quorvel::core {

class EngineJobs;

namespace training_text {
inline constexpr std::string_view kNoEngine = "Engine non disponibile.";
inline constexpr std::string_view kNoPuzzles = "Nessun errore su cui allenarsi: analizza prima la partita.";
inline constexpr std::string_view kNoPuzzlesInArchive =
    "Nessun errore su cui allenarsi nelle partite archiviate: analizza prima qualche partita.";
inline constexpr std::string_view kCannotVerify = "Engine non disponibile: impossibile verificare la mossa.";
inline constexpr std::string_view kNotSaved = "Impossibile salvare l'esito del puzzle: ";
}  // namespace training_text

// Where a puzzle comes from: its game (for the stored results) and, in a run over every game, the
// game's players and date.
struct PuzzleSource {
  std::string gameId;
  std::optional<std::string> label;  // "Da: {White} – {Black}, {date}"
};

struct OpenTraining {
  analysis::TrainingRun run;
  std::vector<PuzzleSource> sources;  // one per puzzle
  bool allGames = false;
  std::uint64_t serial = 0;  // tells this run from a later one
};

class Training final : public TrainingSeam {
 public:
  // All must outlive this object.
  Training(GameHost& host, EngineJobs& jobs, ArchiveStore& archive, PuzzleResultsStore& puzzleResults);
  ~Training() override;
  Training(const Training&) = delete;
  Training& operator=(const Training&) = delete;

  // TrainingSeam: the game is reset or a full review starts.
  bool active() const override { return open_.has_value(); }
  void stop() override { stopTraining(); }

  // The current game's puzzles; none while a full review runs.
  std::vector<analysis::Puzzle> trainingPuzzles() const;
  // How many puzzles the archived games hold (the current game counted as it is now, not as stored).
  std::size_t allGamesPuzzleCount() const;

  void startTraining();
  // One run over the puzzles of every game holding classified moves, newest games first.
  void startTrainingAll();
  void stopTraining();
  // False when the puzzle does not wait for an answer or the move is illegal there (error sound).
  bool trainingMove(std::string_view from, std::string_view to, std::optional<char> promotion);
  void trainingHint();
  void trainingReveal();
  void trainingGoto(std::size_t index);
  void trainingNext();

  const std::optional<OpenTraining>& open() const { return open_; }
  bool verifying() const { return verifying_; }
  // The outcome of each puzzle of the current game stored by earlier trainings.
  PuzzleTally storedTally(const std::vector<analysis::Puzzle>& puzzles) const;

 private:
  struct GamePuzzles {
    std::vector<analysis::Puzzle> puzzles;
    PuzzleSource source;
  };
  std::vector<GamePuzzles> everyGamesPuzzles() const;
  bool mayStart();
  void openRun(std::vector<analysis::Puzzle> puzzles, std::vector<PuzzleSource> sources, bool allGames);
  void verifyAttempt();
  void settleAttempt(std::uint64_t serial, analysis::Verdict verdict);
  void saveOutcome(std::size_t index, analysis::TrainingOutcome outcome);
  void cancelVerification();
  void abortAttempt();
  // The run opened or closed: everything that shows the game or the engine redraws.
  void emitTrainingChange();
  void emitTraining();

  GameHost& host_;
  EngineJobs& jobs_;
  ArchiveStore& archive_;
  PuzzleResultsStore& puzzleResults_;
  std::optional<OpenTraining> open_;
  std::uint64_t serials_ = 0;
  std::uint64_t token_ = 0;
  bool verifying_ = false;
  // The puzzle count of each archived game, kept until the archive changes.
  mutable std::optional<std::map<std::string, std::size_t, std::less<>>> archiveCounts_;
  std::function<void()> stopArchiveWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::core
