/*
 * Builds the training view state from the core's Training. trainingPart gives the analysis panel's
 * entry, meaning its button, all-games button and note, and, while a run is open, the run: header,
 * score, puzzle dots, verdict message, context line and board. runJson reads the run's current
 * puzzle and progress; boardJson turns its phase into what the board allows and draws, and
 * messageJson turns it into the verdict line.
 */
#include "core/bridge/training_parts.h"

#include <cmath>
#include <string>

#include "analysis/move_classification.h"
#include "chess/notation.h"

namespace quorvel::core {
namespace {

using analysis::PuzzlePhase;
using analysis::TrainingOutcome;

constexpr std::string_view kMinus = "\u2212";

// Rounds to nearest, e.g. 87.5 gives kMinus followed by "88 cp".
std::string cpText(double loss) {
  return std::string(kMinus) + std::to_string(static_cast<long long>(std::llround(loss))) + " cp";
}

// A puzzle without an outcome yet reads as still to do.
std::string outcomeWord(const std::optional<TrainingOutcome>& outcome) {
  if (!outcome) return "da fare";
  return *outcome == TrainingOutcome::Solved ? "riuscito" : "fallito";
}

StoredJson squares(const std::string& from, const std::string& to) {
  return StoredJson::array({from, to});
}

// Takes the first four characters of a UCI move as from and to; any promotion letter is left out.
StoredJson arrowOf(std::string_view uci, std::string_view brush) {
  return StoredJson{{"from", uci.substr(0, 2)}, {"to", uci.substr(2, 2)}, {"brush", brush}};
}

// What the board shows and lets the user do in the shown puzzle.
StoredJson boardJson(const OpenTraining& open) {
  const analysis::TrainingRun& run = open.run;
  const analysis::Puzzle& puzzle = run.puzzle();
  const analysis::PuzzleProgress& progress = run.current();
  const std::string fen = run.boardFen();
  // Only in the Solve phase may the user move, so destinations are listed only then.
  const bool solving = progress.phase == PuzzlePhase::Solve;

  StoredJson dests = StoredJson::object();
  StoredJson promotions = StoredJson::object();
  bool check = false;
  // A FEN that fails to read leaves no destinations and no check.
  const auto read = chess::Position::fromFen(fen, chess::PositionOptions{.chess960 = puzzle.chess960});
  if (const auto* position = std::get_if<chess::Position>(&read)) {
    check = position->inCheck();
    if (solving) {
      for (const auto& [from, targets] : chess::legalDests(*position)) {
        dests[from] = targets;
        const auto piece = position->pieceAt(chess::parseSquare(from).value_or(-1));
        const bool pawn = piece && piece->type == chess::kPawn;
        // A pawn move onto the last rank of its colour is listed as a promotion as well, e.g. a
        // white pawn from e7 to e8.
        for (const std::string& to : targets) {
          if (pawn && to[1] == (piece->color == chess::Color::White ? '8' : '1'))
            promotions[from].push_back(to);
        }
      }
    }
  }

  StoredJson lastMove;
  // On the puzzle's own position the game move that led there is highlighted; after a reveal the
  // best move; otherwise the user's last move when its UCI has at least four characters.
  if (fen == puzzle.fen) {
    if (puzzle.lastMove) lastMove = squares(puzzle.lastMove->first, puzzle.lastMove->second);
  } else if (progress.phase == PuzzlePhase::Revealed) {
    lastMove = squares(puzzle.bestUci.substr(0, 2), puzzle.bestUci.substr(2, 2));
  } else if (progress.last && progress.last->uci.size() >= 4) {
    lastMove = squares(progress.last->uci.substr(0, 2), progress.last->uci.substr(2, 2));
  }

  StoredJson shapes = StoredJson::array();
  // A wrong answer in the Solve phase is drawn as a red arrow.
  if (solving && progress.last && progress.last->verdict && !progress.last->verdict->ok) {
    shapes.push_back(arrowOf(progress.last->uci, "red"));
  }
  // The hint marks only the best move's starting square, with no destination.
  if (solving && progress.hint) {
    shapes.push_back(StoredJson{{"from", puzzle.bestUci.substr(0, 2)}, {"brush", "green"}});
  }
  if (progress.phase == PuzzlePhase::Revealed) shapes.push_back(arrowOf(puzzle.bestUci, "green"));

  const std::string mover = puzzle.mover == 'w' ? "white" : "black";
  return StoredJson{
      {"key", "training-" + std::to_string(open.serial) + "-" + std::to_string(run.index())},
      {"fen", fen},
      {"orientation", mover},
      {"turn", std::string(1, chess::sideToMove(fen))},
      {"mover", std::string(1, puzzle.mover)},
      {"movable", mover},
      {"canMove", solving},
      {"dests", std::move(dests)},
      {"promotions", std::move(promotions)},
      {"lastMove", std::move(lastMove)},
      {"check", check},
      {"shapes", std::move(shapes)},
  };
}

// The verdict line: its kind (the colour), a spinner, the bold start, the rest, and the muted hint.
StoredJson messageJson(const analysis::TrainingRun& run) {
  const analysis::Puzzle& puzzle = run.puzzle();
  const analysis::PuzzleProgress& progress = run.current();
  const auto& last = progress.last;
  std::string kind;
  std::string strong;
  std::string text;
  // Checked in order: checking, solved, revealed, a wrong verdict, else the prompt; e.g. the Solve
  // phase after a failed try gives "wrong".
  if (progress.phase == PuzzlePhase::Checking && last) {
    kind = "checking";
    text = "Verifica di " + last->san + "…";
  } else if (progress.phase == PuzzlePhase::Solved && last) {
    kind = "solved";
    strong = "✓ " + last->san;
    // A solved move without a verdict counts as a loss of 0.
    const int loss = last->verdict ? last->verdict->loss : 0;
    text = " — Corretto: " + (last->uci == puzzle.bestUci ? std::string("è la mossa migliore.")
                                                          : "vale quanto la migliore (" + puzzle.bestSan +
                                                                ", " + cpText(loss) + ").");
  } else if (progress.phase == PuzzlePhase::Revealed) {
    kind = "revealed";
    strong = "Soluzione: " + puzzle.bestSan;
    if (progress.outcome == TrainingOutcome::Failed) text = " (puzzle fallito)";
  } else if (last && last->verdict && !last->verdict->ok) {
    kind = "wrong";
    strong = "✗ " + last->san;
    text = " — Non è la mossa giusta (" + cpText(last->verdict->loss) + "). Riprova.";
  } else {
    kind = "prompt";
    strong = std::string("Tocca al ") + (puzzle.mover == 'w' ? "Bianco" : "Nero");
    text = ": trova la mossa migliore.";
  }
  // The muted hint shows only while solving with the hint asked for.
  const bool hint = progress.phase == PuzzlePhase::Solve && progress.hint;
  return StoredJson{{"kind", kind},
                    {"spinner", kind == "checking"},
                    {"strong", strong},
                    {"text", text},
                    {"hint", hint ? StoredJson(" Muovi il pezzo cerchiato.") : StoredJson()}};
}

StoredJson runJson(const OpenTraining& open) {
  const analysis::TrainingRun& run = open.run;
  const analysis::Puzzle& puzzle = run.puzzle();
  const analysis::PuzzleProgress& progress = run.current();
  const analysis::TrainingScore score = run.score();
  const std::size_t count = run.puzzles().size();

  StoredJson dots = StoredJson::array();
  // One dot per puzzle, labelled from 1, its state taken from that puzzle's outcome.
  for (std::size_t i = 0; i < count; ++i) {
    const auto& outcome = run.progress()[i].outcome;
    const std::string number = std::to_string(i + 1);
    dots.push_back(
        StoredJson{{"label", number},
                   {"name", "Puzzle " + number},
                   {"state", !outcome ? "todo" : (*outcome == TrainingOutcome::Solved ? "solved" : "failed")},
                   {"current", i == run.index()},
                   {"tooltip", run.puzzles()[i].playedLabel + " — " + outcomeWord(outcome)}});
  }

  std::string context = "In partita: " + puzzle.playedLabel + " (" +
                        std::string(analysis::categoryLabel(puzzle.category)) + ", " +
                        cpText(puzzle.playedLoss) + ")";
  // An outcome from an earlier try at this puzzle is added to the context.
  if (progress.previous) context += " · l'ultima volta: " + outcomeWord(progress.previous);
  StoredJson completed;
  // completed stays null until the run is finished.
  if (run.finished()) {
    completed = "Allenamento completato: " + std::to_string(score.solved) + " riusciti su " +
                std::to_string(score.total) + ".";
  }
  // Sources are indexed like the puzzles; a source without a label gives null.
  const std::optional<std::string>& source = open.sources[run.index()].label;

  return StoredJson{
      {"title", open.allGames ? "Allenamento su tutte le partite" : "Allenamento sugli errori"},
      {"counter", "Puzzle " + std::to_string(run.index() + 1) + " di " + std::to_string(count)},
      {"score", "✓ " + std::to_string(score.solved) + " · ✗ " + std::to_string(score.failed)},
      {"scoreTooltip", "Riusciti " + std::to_string(score.solved) + ", falliti " +
                           std::to_string(score.failed) + " su " + std::to_string(score.total)},
      {"dots", std::move(dots)},
      {"message", messageJson(run)},
      {"context", context},
      {"source", source ? StoredJson(*source) : StoredJson()},
      {"completed", std::move(completed)},
      {"mayHint", progress.phase == PuzzlePhase::Solve && !progress.hint},
      {"mayReveal", progress.phase != PuzzlePhase::Solved && progress.phase != PuzzlePhase::Revealed},
      {"mayNext", count >= 2},
      {"board", boardJson(open)},
  };
}

// The training button and note of the analysis panel.
StoredJson entryJson(const AppCore& core, const Training& training) {
  // allCount is asked for only while no run is open and is 0 otherwise.
  const bool open = training.active();
  const bool engineReady = core.engineJobs() != nullptr && core.engineJobs()->engineReady();
  const std::vector<analysis::Puzzle> puzzles = training.trainingPuzzles();
  const std::size_t count = puzzles.size();
  const std::size_t allCount = open ? 0 : training.allGamesPuzzleCount();

  StoredJson note;
  // The note appears only when this game has puzzles and the stored tally records at least one
  // result; e.g. 2 solved, 1 failed of 5 gives "... 2 riusciti, 1 falliti (su 5).".
  if (count > 0) {
    const PuzzleTally tally = training.storedTally(puzzles);
    if (tally.solved + tally.failed > 0) {
      note = "Allenamento su questa partita: " + std::to_string(tally.solved) + " riusciti, " +
             std::to_string(tally.failed) + " falliti (su " + std::to_string(count) + ").";
    }
  }
  return StoredJson{
      {"visible", open || count > 0},
      {"label",
       open ? std::string("Esci dall'allenamento") : "Allenati sugli errori (" + std::to_string(count) + ")"},
      {"primary", !open},
      {"enabled", open || engineReady},
      {"note", std::move(note)},
      // Every archived game's puzzles in one run; offered while no run is open.
      {"allVisible", !open && allCount > 0 && allCount != count},
      {"allLabel", "Allenati su tutte le partite (" + std::to_string(allCount) + ")"},
      {"allEnabled", engineReady},
  };
}

}  // namespace

StoredJson trainingPart(const AppCore& core) {
  const Training* training = core.training();
  // Without a training the part is null.
  if (training == nullptr) return nullptr;
  const auto& open = training->open();
  return StoredJson{{"active", open.has_value()},
                    {"entry", entryJson(core, *training)},
                    {"run", open ? runJson(*open) : StoredJson()}};
}

}  // namespace quorvel::core
