// Games that replace the game in progress (new games, FEN positions, archived and imported games, share
// links), the archive of the game in progress, and its export.

#include <algorithm>
#include <cmath>
#include <utility>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "core/controller/app_controller.h"
#include "core/controller/headers_for_mode.h"
#include "game/pgn_writer.h"

namespace quorvel::core {
namespace {

constexpr std::string_view kSavedToArchiveText = "Partita salvata in archivio.";
constexpr std::string_view kArchivedUnreadableText = "Partita archiviata non leggibile.";
constexpr std::string_view kReopenedText = "Partita riaperta dall'archivio (analisi libera).";
constexpr std::string_view kImportedNotArchivedText = "Le altre partite non sono state archiviate: ";
constexpr std::string_view kLinkOpenedText = "Partita aperta dal link (analisi libera).";
constexpr std::string_view kLinkCancelledText = "Importazione del link annullata.";
constexpr std::string_view kLinkInvalidPrefix = "Link non valido: ";
constexpr int kChess960Positions = 960;

}  // namespace

// Asks about the game in progress first, because it may be discarded. The new game begins only on
// agreement, and `done` learns whether it started. It reports false both when the user refuses and
// when `beginNewGame` rejects the position.
void AppController::startNewGame(std::optional<std::string> fen, bool chess960, Done<bool> done) {
  confirmDiscardCurrent([this, fen = std::move(fen), chess960, done = std::move(done)](bool agreed) mutable {
    const bool started = agreed && beginNewGame(std::move(fen), chess960);
    if (done) done(started);
  });
}

// Scales the draw to 0..959 by flooring. For example, a draw of 0.5 gives 480. The clamp keeps a
// draw at or past 1.0 from reaching 960.
int AppController::randomChess960Number() {
  const auto drawn = static_cast<int>(std::floor(random_.nextDouble() * kChess960Positions));
  return std::clamp(drawn, 0, kChess960Positions - 1);
}

// Given a FEN, it uses that text and the caller's `chess960` flag. Without one, the variant
// setting decides, and a Chess960 game uses a random number or the configured id. If
// `chess960StartFen` yields nothing, the standard start stays as the root.
bool AppController::beginNewGame(std::optional<std::string> fen, bool chess960) {
  const Settings settings = settings_.get();
  std::optional<int> chess960Number;
  std::string rootFen = fen ? std::move(*fen) : std::string(chess::kStartFen);
  if (!fen) {
    chess960 = settings.variant == Variant::Chess960;
    if (chess960) {
      chess960Number = settings.chess960Random ? randomChess960Number() : settings.chess960Id;
      if (auto start = chess::chess960StartFen(*chess960Number)) rootFen = std::move(*start);
    }
  }
  // This runs before anything is reset, so a rejected position leaves the current game, side,
  // engine and clock untouched.
  if (!game::positionFor(rootFen, chess960)) return false;

  // The side is chosen before `headersForMode` below, which writes it into the new headers.
  chooseHumanColor();
  endHandled_.clear();
  if (seams_.engine) seams_.engine->newGame();
  if (seams_.review) seams_.review->resetFullAnalysis();
  // The clock first: the new position is drawn from the reset's change reaction, and a clock still
  // fallen from the last game would leave its board without moves.
  if (seams_.clock) seams_.clock->create();
  state_.reset(rootFen, headersForMode(chess960));
  sound_.play(SoundKind::Start);
  emit(controller_event::kFullAnalysis);
  // Only a position numbered here is announced; a supplied FEN gets no number.
  if (chess960Number) toast("Chess960: posizione n. " + std::to_string(*chess960Number) + ".");
  return true;
}

// Starts over in place: it picks the side again, rewrites the headers for the current variant and
// recreates the clock, without touching the moves.
void AppController::newGameSetup() {
  chooseHumanColor();
  state_.replaceHeaders(headersForMode(state_.chess960()));
  if (seams_.clock) seams_.clock->create();
}

game::Headers AppController::headersForMode(bool chess960) const {
  return core::headersForMode(settings_.get(), humanColor_, chess960, gameContext_.today());
}

// The Chess960 variant setting decides whether Chess960 FENs pass the check. On failure the
// current game stays and `done` gets the check's error. On success the checked FEN and its own
// `chess960` flag start the game. `done` gets nothing if the game started, or
// `kKeptCurrentGameText` if the user refused or the position was not started.
void AppController::loadFen(std::string_view text, TextDone done) {
  const chess::FenCheckResult check =
      chess::checkFen(text, chess::FenCheckOptions{.chess960 = settings_.get().variant == Variant::Chess960});
  if (!check.ok) {
    if (done) done(check.error);
    return;
  }
  startNewGame(check.fen, check.chess960, [done = std::move(done)](bool started) {
    if (done) done(started ? std::nullopt : std::optional<std::string>(kKeptCurrentGameText));
  });
}

bool AppController::archiveCurrent() {
  // A game with no plies counts as archived without being stored, so an empty board never triggers
  // the question.
  if (state_.plies() == 0) return true;
  return archive_.upsert(state_, state_.mainlineResult());
}

// If archiving works, `done(true)` runs at once and nothing is asked. Otherwise the user is warned
// that the game will be lost, with Cancel focused.
void AppController::confirmDiscardCurrent(Done<bool> done) {
  if (archiveCurrent()) {
    done(true);
    return;
  }
  // The OK applies to the game the question was about: if that game changed meanwhile, its new
  // moves were never offered for discarding, so the answer counts as a refusal.
  const std::string problem = storageProblem();
  confirmation_.ask("La partita corrente non può essere archiviata: " + problem +
                        ". Andrà persa se continui.\n\n"
                        "Premi Annulla per tenerla (poi esporta il PGN o usa «Svuota archivio»), OK per "
                        "scartarla.",
                    whileAlive([this, gameId = state_.gameId(), version = state_.version(), problem,
                                done = std::move(done)](bool agreed) {
                      const bool sameGame = state_.gameId() == gameId && state_.version() == version;
                      // The loss is reported only when the game really is dropped.
                      if (agreed && sameGame) {
                        toast("Partita precedente persa: " + problem +
                                  ". In futuro esporta il PGN o usa «Svuota archivio».",
                              ToastKind::Error);
                      }
                      done(agreed && sameGame);
                    }),
                    QuestionFocus::Cancel);
}

// Unlike `archiveCurrent`, this stores the game even with no plies, and it reports success or the
// storage problem.
void AppController::saveToArchive() {
  if (archive_.upsert(state_, state_.mainlineResult())) {
    toast(std::string(kSavedToArchiveText));
  } else {
    toast("Impossibile salvare: " + storageProblem() + ".", ToastKind::Error);
  }
}

void AppController::openArchived(std::string_view id) {
  // A missing entry and a stored game that fails to rebuild both end here with the same toast, and
  // nothing is asked.
  const ArchiveEntry* entry = archive_.get(id);
  std::optional<game::GameState> rebuilt;
  if (entry) rebuilt = game::GameState::fromJSON(entry->game.value(), gameContext_);
  if (!rebuilt) {
    toast(std::string(kArchivedUnreadableText), ToastKind::Error);
    return;
  }
  // Rebuilt before the question: storing the current game may change the archive under `entry`.
  auto opened = std::make_shared<game::GameState>(std::move(*rebuilt));
  confirmDiscardCurrent([this, opened](bool agreed) {
    if (!agreed) return;
    // The reopened game keeps its archived id and manual result, and it opens on the node it was
    // on when stored.
    game::GameLoadOptions options{opened->gameId(), opened->manualResult(),
                                  game::MoveTree::indexPath(opened->current())};
    // The tree is cloned because the load takes it by value, while `opened` stays owned by the
    // shared callback.
    if (!loadForAnalysis(opened->tree().clone(), opened->headers(), std::move(options))) {
      toast(std::string(kArchivedUnreadableText), ToastKind::Error);
      return;
    }
    if (seams_.review) seams_.review->refreshSummary();
    toast(std::string(kReopenedText));
  });
}

// Clears the review, engine and end handling, and switches to Analysis mode before loading. The
// full-analysis event is emitted even when the load fails, and the load's result is returned.
bool AppController::loadForAnalysis(game::MoveTree tree, game::Headers headers,
                                    game::GameLoadOptions options) {
  if (seams_.review) seams_.review->resetFullAnalysis();
  if (seams_.engine) seams_.engine->newGame();
  endHandled_.clear();
  setMode(Mode::Analysis);
  const bool loaded = state_.load(std::move(tree), std::move(headers), std::move(options));
  emit(controller_event::kFullAnalysis);
  return loaded;
}

void AppController::importPgn(std::string_view text, game::ReadProgress progress,
                              std::optional<ImportLimits> limits, TextDone done) {
  // Only the import's error reaches `done`; no error means success.
  import_.run(text, std::move(progress), limits, [done = std::move(done)](ImportOutcome outcome) {
    if (done) done(std::move(outcome.error));
  });
}

void AppController::archiveImported(std::span<const game::ReadGame> games) {
  // Every game gets an id made of one fresh game id plus "-". The error toast appears only when
  // none was stored, so a partial store stays silent.
  if (archive_.upsertGames(games, gameContext_.newGameId() + "-") == 0) {
    toast(storageFailureMessage(kImportedNotArchivedText), ToastKind::Error);
  }
}

bool AppController::openImported(game::ReadGame& read) {
  // Tags start as today's defaults and are overwritten by the file's own tags. A "*" result leaves
  // the default Result tag in place.
  game::Headers headers = game::defaultHeaders(gameContext_.today());
  for (const auto& [tag, value] : read.headers) headers.set(tag, value);
  if (read.result && *read.result != "*") headers.set("Result", *read.result);
  game::GameLoadOptions options;
  // A game the archive holds already (opened again from its share link, say) is that archived game.
  if (const ArchiveEntry* archived = archive_.find(read.tree, headers)) options.id = archived->id;
  return loadForAnalysis(std::move(read.tree), std::move(headers), std::move(options));
}

void AppController::loadSharedHash(std::string fragment) {
  // Fragments that are not share hashes are left in the address untouched.
  if (!game::isShareHash(fragment)) return;
  // First, so that a link that fails does not stay in the address either.
  page_.clearFragment();
  game::ShareLinkResult decoded = game::decodeShareLink(fragment);
  if (auto* failure = std::get_if<game::ShareLinkError>(&decoded)) {
    toast(std::move(failure->message), ToastKind::Error);
    return;
  }
  // The decoded text is imported with no progress reporting and default limits. The outcome is
  // announced through `announceSharedImport`.
  import_.run(std::get<std::string>(decoded), {}, ImportLimits{},
              whileAlive([this](const ImportOutcome& outcome) { announceSharedImport(outcome); }));
}

void AppController::announceSharedImport(const ImportOutcome& outcome) {
  if (!outcome.error) {
    if (outcome.gamesInText > 1) {
      toast("Il link contiene " + std::to_string(outcome.gamesInText) + " partite: importata solo la prima.");
    } else {
      toast(std::string(kLinkOpenedText));
    }
  } else if (*outcome.error == kKeptCurrentGameText) {
    toast(std::string(kLinkCancelledText));
  } else {
    toast(std::string(kLinkInvalidPrefix) + *outcome.error, ToastKind::Error);
  }
}

game::ShareLinkResult AppController::shareUrl() const {
  std::string address = page_.address();
  // Drops any old fragment. When there is no '#', `find` gives npos and `min` turns the erase into
  // a no-op; "page#old" becomes "page".
  address.erase(std::min(address.find('#'), address.size()));
  game::ShareLinkResult link = game::encodeShareLink(exportPgnText());
  // An encoding error is returned unchanged instead of an address.
  if (auto* fragment = std::get_if<std::string>(&link)) return address + *fragment;
  return link;
}

void AppController::saveFile(ExportedFile file, std::function<void(Delivery)> done) {
  deliverFile(fileSaver_, std::move(file), whileAlive(std::move(done)));
}

std::string AppController::exportPgnText() const {
  return game::exportPgnText(state_);
}

std::string AppController::exportPgnUpTo(const game::GameNode& node) const {
  return game::exportPgnUpTo(state_, node);
}

}  // namespace quorvel::core
