/*
 * Runs puzzle training for the controller. It collects puzzles from the current game and from
 * archived games, opens a run, checks each answer and stores the outcome under its game. An answer
 * equal to the best or the played move is judged at once; any other is judged from a terminal
 * score or an engine search. Each search result is matched back by token and serial, so a stale
 * search never settles a newer attempt. Per-game puzzle counts of the archive are cached and
 * dropped whenever the archive emits its change event.
 */
#include "core/training/training.h"

#include <utility>

#include "chess/notation.h"
#include "core/engine/engine_jobs.h"

namespace quorvel::core {
namespace {

using analysis::PuzzlePhase;
using analysis::TrainingOutcome;

// None when the key has no stored result; otherwise a stored Solved gives Solved and anything else
// gives Failed.
std::optional<TrainingOutcome> fromStored(const PuzzleResults& stored, const std::string& key) {
  const auto found = stored.find(key);
  if (found == stored.end()) return std::nullopt;
  return found->second == PuzzleOutcome::Solved ? TrainingOutcome::Solved : TrainingOutcome::Failed;
}

PuzzleOutcome toStored(TrainingOutcome outcome) {
  return outcome == TrainingOutcome::Solved ? PuzzleOutcome::Solved : PuzzleOutcome::Failed;
}

// "Da: {White} – {Black}, {date}", the date left out while unknown.
std::string sourceLabel(const game::Headers& headers) {
  auto known = [&](std::string_view tag) {
    std::string value = headers.get(tag).value_or("?");
    // An empty tag reads as "?", the same as a missing one.
    return value.empty() ? std::string("?") : value;
  };
  std::string label = "Da: " + known("White") + " – " + known("Black");
  const std::string date = headers.get("Date").value_or("");
  // A date containing any "?" is left out.
  if (!date.empty() && date.find('?') == std::string::npos) label += ", " + date;
  return label;
}

// Whether a stored game holds a move judged serious enough to train on; most archived games (imported,
// never reviewed) hold none and are not rebuilt at all.
bool mayHoldPuzzles(const StoredJson& game) {
  // Looks only at each stored node's "c" field, without rebuilding the game.
  if (!game.is_object()) return false;
  const auto nodes = game.find("nodes");
  if (nodes == game.end() || !nodes->is_array()) return false;
  for (const StoredJson& node : *nodes) {
    if (!node.is_object()) continue;
    const auto category = node.find("c");
    if (category != node.end() && category->is_string() &&
        analysis::isTrainingCategory(category->get<std::string>())) {
      return true;
    }
  }
  return false;
}

SoundKind answerSound(const std::string& san) {
  // Check or mate takes precedence over capture: "Qxf7#" gives Check.
  if (san.find_first_of("+#") != std::string::npos) return SoundKind::Check;
  if (san.find('x') != std::string::npos) return SoundKind::Capture;
  return SoundKind::Move;
}

}  // namespace

Training::Training(GameHost& host, EngineJobs& jobs, ArchiveStore& archive, PuzzleResultsStore& puzzleResults)
    : host_(host), jobs_(jobs), archive_(archive), puzzleResults_(puzzleResults) {
  // Any archive change drops the cached counts, so allGamesPuzzleCount rebuilds them on its next
  // call.
  stopArchiveWatch_ = archive_.events().on(std::string(ArchiveStore::kChangeEvent),
                                           [this](const auto&) { archiveCounts_.reset(); });
}

Training::~Training() {
  // Unsubscribes, so the archive never calls back into a destroyed object.
  if (stopArchiveWatch_) stopArchiveWatch_();
}

std::vector<analysis::Puzzle> Training::trainingPuzzles() const {
  // There are no puzzles while a full review is running.
  if (host_.fullReviewRunning()) return {};
  const game::GameState& state = host_.game();
  return analysis::trainingPuzzles(state.tree(), state.chess960());
}

std::vector<Training::GamePuzzles> Training::everyGamesPuzzles() const {
  std::vector<GamePuzzles> games;
  const game::GameState& state = host_.game();
  // The current game goes first and is skipped in the archive loop below, so its live tree is used
  // instead of its stored copy.
  if (!host_.fullReviewRunning()) {
    games.push_back({trainingPuzzles(), {state.gameId(), sourceLabel(state.headers())}});
  }
  for (const ArchiveEntry& entry : archive_.list()) {
    if (entry.id == state.gameId()) continue;
    const StoredJson game = entry.game.value();
    if (!mayHoldPuzzles(game)) continue;
    auto stored = game::GameState::fromJSON(game, host_.gameContext());
    if (!stored) continue;
    games.push_back({analysis::trainingPuzzles(stored->tree(), stored->chess960()),
                     {entry.id, sourceLabel(stored->headers())}});
  }
  // Games without puzzles are dropped last, which removes the current game's entry too when it has
  // none.
  std::erase_if(games, [](const GamePuzzles& game) { return game.puzzles.empty(); });
  return games;
}

std::size_t Training::allGamesPuzzleCount() const {
  if (host_.fullReviewRunning()) return 0;
  // The archive counts are built only on the first call after a change.
  if (!archiveCounts_) {
    archiveCounts_.emplace();
    for (const ArchiveEntry& entry : archive_.list()) {
      const StoredJson game = entry.game.value();
      if (!mayHoldPuzzles(game)) continue;
      if (auto stored = game::GameState::fromJSON(game, host_.gameContext())) {
        (*archiveCounts_)[entry.id] = analysis::trainingPuzzles(stored->tree(), stored->chess960()).size();
      }
    }
  }
  // The current game counts as it is now, not as it was stored.
  std::size_t count = trainingPuzzles().size();
  for (const auto& [id, puzzles] : *archiveCounts_) {
    // The current game's stored count is skipped because its live count was already added above.
    if (id != host_.game().gameId()) count += puzzles;
  }
  return count;
}

PuzzleTally Training::storedTally(const std::vector<analysis::Puzzle>& puzzles) const {
  std::vector<std::string> keys;
  keys.reserve(puzzles.size());
  for (const analysis::Puzzle& puzzle : puzzles) keys.push_back(puzzle.key);
  return puzzleResults_.tally(host_.game().gameId(), keys);
}

bool Training::mayStart() {
  // With no engine a toast explains the refusal; during a full review the refusal is silent.
  if (!jobs_.engineReady()) {
    host_.toast(std::string(training_text::kNoEngine), ToastKind::Error);
    return false;
  }
  return !host_.fullReviewRunning();
}

void Training::startTraining() {
  if (!mayStart()) return;
  std::vector<analysis::Puzzle> puzzles = trainingPuzzles();
  if (puzzles.empty()) {
    host_.toast(std::string(training_text::kNoPuzzles), ToastKind::Error);
    return;
  }
  // Every puzzle gets the current game as its source, with an empty label.
  std::vector<PuzzleSource> sources(puzzles.size(), PuzzleSource{host_.game().gameId(), {}});
  openRun(std::move(puzzles), std::move(sources), false);
}

void Training::startTrainingAll() {
  if (!mayStart()) return;
  std::vector<analysis::Puzzle> puzzles;
  std::vector<PuzzleSource> sources;
  for (GamePuzzles& game : everyGamesPuzzles()) {
    for (analysis::Puzzle& puzzle : game.puzzles) {
      puzzles.push_back(std::move(puzzle));
      // One source is pushed per puzzle, so sources[i] always belongs to puzzles[i].
      sources.push_back(game.source);
    }
  }
  if (puzzles.empty()) {
    host_.toast(std::string(training_text::kNoPuzzlesInArchive), ToastKind::Error);
    return;
  }
  openRun(std::move(puzzles), std::move(sources), true);
}

void Training::openRun(std::vector<analysis::Puzzle> puzzles, std::vector<PuzzleSource> sources,
                       bool allGames) {
  // Stops any verification still running from an earlier run before the new run opens.
  cancelVerification();
  std::vector<std::optional<TrainingOutcome>> previous;
  previous.reserve(puzzles.size());
  std::optional<std::string> loadedFor;
  PuzzleResults stored;
  for (std::size_t i = 0; i < puzzles.size(); ++i) {
    // Reloads stored results only when the source game changes. The callers list each game's
    // puzzles together, so each game is read once.
    if (loadedFor != sources[i].gameId) {
      stored = puzzleResults_.get(sources[i].gameId);
      loadedFor = sources[i].gameId;
    }
    previous.push_back(fromStored(stored, puzzles[i].key));
  }
  // ++serials_ gives each run a new serial, which settleAttempt and the search callback check.
  open_.emplace(OpenTraining{analysis::TrainingRun(std::move(puzzles), std::move(previous)),
                             std::move(sources), allGames, ++serials_});
  // The engine job in progress stops and its lines go: `desiredJob` is empty while the run is open.
  jobs_.sync();
  emitTrainingChange();
}

void Training::stopTraining() {
  if (!open_) return;
  open_.reset();
  cancelVerification();
  emitTrainingChange();
  jobs_.sync();
}

bool Training::trainingMove(std::string_view from, std::string_view to, std::optional<char> promotion) {
  // Moves are accepted only in the Solve phase.
  if (!open_ || open_->run.current().phase != PuzzlePhase::Solve) return false;
  const analysis::Puzzle& puzzle = open_->run.puzzle();
  std::optional<chess::MoveRecord> record;
  // The move is rebuilt from the puzzle's own FEN, so an unreadable position or an illegal move
  // leaves record empty and plays the error sound.
  auto read = chess::Position::fromFen(puzzle.fen, chess::PositionOptions{.chess960 = puzzle.chess960});
  if (auto* position = std::get_if<chess::Position>(&read)) {
    record = chess::makeMoveRecord(
        *position, chess::CoordinateMove{std::string(from), std::string(to), promotion}, true);
  }
  if (!record || !open_->run.begin(analysis::Attempt{record->uci, record->san, record->fen, std::nullopt})) {
    host_.playSound(SoundKind::Error);
    return false;
  }
  host_.playSound(answerSound(record->san));
  emitTraining();
  // Matching the best move is correct outright. Matching the played move fails, with its loss
  // rounded to a whole number: 1.5 gives 2 and 1.4 gives 1.
  if (record->uci == puzzle.bestUci) {
    settleAttempt(open_->serial, analysis::Verdict{true, 0});
  } else if (record->uci == puzzle.playedUci) {
    settleAttempt(open_->serial, analysis::Verdict{false, static_cast<int>(puzzle.playedLoss + 0.5)});
  } else {
    // Any other move is judged by verifyAttempt.
    verifyAttempt();
  }
  return true;
}

void Training::verifyAttempt() {
  // A new token makes the callback of any earlier search ignore its result.
  const std::uint64_t token = ++token_;
  const analysis::Puzzle& puzzle = open_->run.puzzle();
  const std::string fen = open_->run.current().last->fen;
  const std::uint64_t serial = open_->serial;
  const std::string& answer = open_->run.current().last->uci;
  const std::optional<analysis::AnswerPosition> after = analysis::positionAfter(puzzle, answer);
  // A position with a terminal score is judged without the engine; when positionAfter gives none,
  // the attempt's own FEN is checked instead.
  if (auto decided = after ? chess::terminalScore(after->position) : chess::terminalScore(fen)) {
    settleAttempt(serial, analysis::judgeAnswer(puzzle.bestScore, *decided, puzzle.mover));
    return;
  }
  // Shared with the info callback, which keeps the latest score of the first line; the result
  // callback reads it after the search ends.
  auto latest = std::make_shared<std::optional<chess::Score>>();
  engine::SearchRequest request;
  request.position = after ? after->search : engine::SearchPosition{chess::readAcceptedFen(fen), {}, false};
  request.go.depth = puzzle.depth;
  request.options = {{"MultiPV", "1"}, {"Skill Level", "20"}, {"UCI_LimitStrength", "false"}};
  request.onInfo = [latest](const engine::SearchInfo& info) {
    if (info.multipv == 1) *latest = info.score;
  };
  verifying_ = true;
  // The weak pointer tells the callback whether this Training still exists.
  std::weak_ptr<bool> alive = alive_;
  const auto search =
      jobs_.searchDirect(std::move(request), [this, alive, token, serial, latest, best = puzzle.bestScore,
                                              mover = puzzle.mover](const engine::SearchResult& result) {
        // A callback from a destroyed object or a superseded search returns before touching any
        // state.
        if (!alive.lock() || token != token_) return;
        verifying_ = false;
        // A cancelled search, or one that reported no score, aborts the attempt, but only while
        // the same run is still open.
        if (result.cancelled || !*latest) {
          if (open_ && open_->serial == serial) {
            abortAttempt();
            emitTraining();
          }
          return;
        }
        settleAttempt(serial, analysis::judgeAnswer(best, **latest, mover));
      });
  // When the search cannot be started, the attempt is aborted and the user is told.
  if (!search) {
    verifying_ = false;
    abortAttempt();
    host_.toast(std::string(training_text::kCannotVerify), ToastKind::Error);
    emitTraining();
  }
}

void Training::settleAttempt(std::uint64_t serial, analysis::Verdict verdict) {
  if (!open_ || open_->serial != serial) return;
  // finish gives an outcome only when this attempt decides the puzzle, and only then is the
  // outcome saved.
  const std::optional<TrainingOutcome> decided = open_->run.finish(verdict);
  if (decided) saveOutcome(open_->run.index(), *decided);
  if (!verdict.ok) host_.playSound(SoundKind::Error);
  emitTraining();
}

void Training::saveOutcome(std::size_t index, TrainingOutcome outcome) {
  const std::string& gameId = open_->sources[index].gameId;
  // A failed save keeps the outcome in memory and adds the host's storage problem to the toast.
  if (!puzzleResults_.set(gameId, open_->run.puzzles()[index].key, toStored(outcome))) {
    host_.toast(std::string(training_text::kNotSaved) + host_.storageProblem() + ".", ToastKind::Error);
  }
}

void Training::trainingHint() {
  if (open_ && open_->run.hint()) emitTraining();
}

void Training::trainingReveal() {
  if (!open_) return;
  // A pending verification is cancelled and its attempt dropped before revealing.
  if (open_->run.current().phase == PuzzlePhase::Checking) {
    cancelVerification();
    abortAttempt();
  }
  if (const auto decided = open_->run.reveal()) saveOutcome(open_->run.index(), *decided);
  emitTraining();
}

void Training::trainingGoto(std::size_t index) {
  if (!open_) return;
  if (index >= open_->run.puzzles().size() || index == open_->run.index()) return;
  // Leaving a puzzle while it is being checked stops its search.
  if (open_->run.current().phase == PuzzlePhase::Checking) cancelVerification();
  if (open_->run.goTo(index)) emitTraining();
}

void Training::trainingNext() {
  if (open_) trainingGoto(open_->run.nextIndex());
}

void Training::cancelVerification() {
  // The token goes up even when no search is running, so a callback already queued is still
  // ignored.
  ++token_;
  if (!verifying_) return;
  verifying_ = false;
  jobs_.stopSearch();
}

void Training::abortAttempt() {
  if (open_) open_->run.abort();
}

void Training::emitTraining() {
  host_.events().emit(controller_event::kTraining, std::nullopt);
}

void Training::emitTrainingChange() {
  // Opening or closing a run also changes the position, analysis, evals and engine views, not only
  // the training view.
  for (std::string_view event :
       {controller_event::kTraining, controller_event::kPosition, controller_event::kAnalysis,
        controller_event::kEvals, controller_event::kEngine}) {
    host_.events().emit(event, std::nullopt);
  }
}

}  // namespace quorvel::core
