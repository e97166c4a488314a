// Construction and the game flow: the reaction to every game change, user moves, take-backs,
// resignation and the board's orientation.

#include "core/controller/app_controller.h"

#include <utility>

#include "core/controller/move_menu.h"
#include "core/settings/settings_table.h"
#include "core/storage/storage_keys.h"

namespace quorvel::core {
namespace {

constexpr std::string_view kUndoQuestion = "Eliminare questa mossa e tutte quelle che la seguono?";
constexpr std::string_view kResignQuestion = "Vuoi abbandonare la partita?";
// The lead of the message shown when the finished game could not be archived;
// `storageFailureMessage` appends the storage problem and the way out.
constexpr std::string_view kEndNotArchivedText = "Partita conclusa ma non archiviata: ";
constexpr std::string_view kSettingsNotSavedText = "Impostazioni non salvate: ";
constexpr std::string_view kAutosaveFailedText = "Salvataggio automatico non riuscito: ";

}  // namespace

// Reads the stored current game and delegates, so the restored game exists before any member is
// built; when nothing can be restored it is empty and a new game is prepared.
AppController::AppController(ControllerPorts ports)
    : AppController(ports,
                    restoreCurrentGame(readStored(ports.storage, kCurrentGameKey), ports.gameContext)) {}

// Members are built in their declaration order, not this list's: `watched_` precedes `storage_`,
// so `storage_` binds to it and every store writes through it. The autosave, import and openings
// callbacks capture `this` and run only later.
AppController::AppController(ControllerPorts ports, std::optional<RestoredGame> restored)
    : scheduler_(ports.scheduler),
      watched_(ports.storage),
      storage_(watched_),
      fileSaver_(ports.fileSaver),
      confirmation_(ports.confirmation),
      random_(ports.random),
      page_(ports.page),
      gameContext_(ports.gameContext),
      settings_(storage_),
      archive_(
          storage_, [&scheduler = ports.scheduler] { return scheduler.nowMs(); }, ports.gameContext),
      puzzleResults_(storage_, [&scheduler = ports.scheduler] { return scheduler.nowMs(); }),
      sound_(ports.sound, settings_),
      state_(restored ? std::move(restored->game) : game::GameState(ports.gameContext)),
      autosave_(
          ports.scheduler, storage_, [this] { return currentRecord(); },
          [this] { toast(storageFailureMessage(kAutosaveFailedText), ToastKind::Error); }),
      import_(ports.scheduler, ImportSteps{
                                   [this](Done<bool> done) { confirmDiscardCurrent(std::move(done)); },
                                   [this](std::span<const game::ReadGame> games) { archiveImported(games); },
                                   [this](game::ReadGame& read) { return openImported(read); },
                               }),
      openings_(ports.scheduler, ports.openings, [this] { emit(controller_event::kOpenings); }) {
  // Collaborators are built after every member exists, since they get references to the controller
  // and its stores; without a builder `seams_` stays empty.
  if (ports.collaborators) {
    seams_ =
        ports.collaborators(CollaboratorPorts{*this, ports.scheduler, storage_, archive_, puzzleResults_});
  }
  // The restored side and orientation replace the defaults; the clock is restored only when both a
  // clock and a saved clock exist.
  if (restored) {
    orientation_ = restored->orientation;
    humanColor_ = restored->humanColor;
    if (seams_.clock && restored->clock) seams_.clock->restoreSaved(*restored->clock);
  }
  // Listeners are registered after the collaborators are built, so `onGameChange` can reach them.
  state_.events().on(std::string(game::GameState::kChangeEvent),
                     [this](game::ChangeKind kind) { onGameChange(kind); });
  settings_.events().on(std::string(SettingsStore::kChangeEvent),
                        [this](const std::vector<std::string>& keys) { onSettingsChange(keys); });
  settings_.events().on(std::string(SettingsStore::kSaveFailedEvent),
                        [this](const std::vector<std::string>&) {
                          toast(storageFailureMessage(kSettingsNotSavedText), ToastKind::Error);
                        });
  // A new game is set up only after the listeners are registered.
  if (!restored) newGameSetup();
  applyAppearance();
  openings_.loadWhenIdle();
}

// Example: the autosave lead, then the problem text, then the fixed advice, as one sentence.
std::string AppController::storageFailureMessage(std::string_view lead) const {
  return std::string(lead) + storageProblem() + ". Esporta il PGN o usa «Svuota archivio».";
}

// Order matters: end handling runs before the position event, so the Result header it sets is in
// the state when views read it; the engine syncs and the save is scheduled last.
void AppController::onGameChange(game::ChangeKind kind) {
  // A reset tells the engine the new game's Chess960 flag, drops the review and closes an open
  // training.
  if (kind == game::ChangeKind::Reset) {
    if (seams_.engine) seams_.engine->setChess960(state_.chess960());
    if (seams_.review) seams_.review->forgetReviewed();
    if (seams_.training && seams_.training->active()) seams_.training->stop();
  }
  if (kind == game::ChangeKind::Move) {
    if (auto sound = moveSound(state_.current(), state_.status().over)) sound_.play(*sound);
    if (seams_.clock) seams_.clock->onMove();
  }
  if (seams_.review) seams_.review->classifyCurrent();
  const game::GameStatus status = state_.status();
  checkGameEnd(status);
  if (status.over && seams_.clock) seams_.clock->onGameOver();
  emit(controller_event::kPosition);
  if (seams_.engine) seams_.engine->sync();
  scheduleSave();
}

// The key joins game id, node id and result, e.g. "g7|42|1-0"; an insert that finds it already
// present returns early.
void AppController::checkGameEnd(const game::GameStatus& status) {
  if (!status.over) return;
  std::string key = state_.gameId() + "|" + std::to_string(state_.current().id()) + "|" + status.result;
  // Remembered even off the main line, so coming back to this position never ends the game again.
  if (!endHandled_.insert(std::move(key)).second) return;
  // Only the end of the main line gets the Result header, the end sound and the archive entry.
  if (!state_.atMainlineEnd()) return;
  game::Headers headers = state_.headers();
  headers.set("Result", status.result);
  state_.replaceHeaders(std::move(headers));
  sound_.play(SoundKind::End);
  if (!archive_.upsert(state_, status.result))
    toast(storageFailureMessage(kEndNotArchivedText), ToastKind::Error);
}

// A missing clock counts as not flagged; a manual result counts as a resignation only with reason
// "resign".
std::optional<Refusal> AppController::refusal(UserAction action) const {
  const std::optional<game::ManualResult>& manual = state_.manualResult();
  return refusalOf(action, ActionFacts{.fullReviewRunning = fullReviewRunning(),
                                       .trainingOpen = trainingOpen(),
                                       .flagged = seams_.clock && seams_.clock->flagged(),
                                       .gameOverHere = state_.status().over,
                                       .againstEngine = isMode(Mode::Play),
                                       .usersTurn = state_.turn() == humanColor_,
                                       .atStart = state_.current().isRoot(),
                                       .resigned = manual && manual->reason == "resign"});
}

// A refused move returns quietly; only an illegal move plays the error sound.
bool AppController::userMove(std::string_view from, std::string_view to, std::optional<char> promotion) {
  if (!canUserMove()) return false;
  if (state_.move(from, to, promotion) == nullptr) {
    sound_.play(SoundKind::Error);
    return false;
  }
  return true;
}

// With no moves after the current one it takes back at once; otherwise it asks, capturing the game
// and node so a late answer is checked against them.
void AppController::undoMove() {
  if (refusal(UserAction::TakeBack)) return;
  const game::GameNode& current = state_.current();
  if (current.children().empty()) {
    takeBack();
    return;
  }
  confirmation_.ask(std::string(kUndoQuestion),
                    whileAlive([this, gameId = state_.gameId(), nodeId = current.id()](bool agreed) {
                      // The answer counts only for the move it was asked about.
                      if (agreed && state_.gameId() == gameId && state_.current().id() == nodeId) takeBack();
                    }),
                    QuestionFocus::Cancel);
}

// In play mode it keeps deleting until it is the user's turn or the root is reached. Example: the
// user has White and stands after 1.e4 e5; deleting e5 leaves Black to move, so 1.e4 goes too,
// back at the root.
void AppController::takeBack() {
  state_.deleteNode(state_.current());
  if (isMode(Mode::Play)) {
    while (!state_.current().isRoot() && state_.turn() != humanColor_) state_.deleteNode(state_.current());
  }
  // The clock is rebuilt from the shortened tree.
  if (seams_.clock) seams_.clock->restoreFromTree();
}

// The root cannot be deleted. A node that is not its parent's first child starts a variation and
// gets the variation question. The answer rechecks game and refusal and looks the node up again by
// id, so a node gone meanwhile is skipped.
void AppController::askDeleteNode(const game::GameNode& node) {
  if (refusal(UserAction::EditTree) || node.isRoot()) return;
  const bool startsVariation = node.parent()->children().front() != &node;
  const std::string_view question = startsVariation ? kDeleteVariationQuestion : kDeleteFromQuestion;
  confirmThen(std::string(question), QuestionFocus::Cancel, [this, gameId = state_.gameId(), id = node.id()] {
    if (state_.gameId() != gameId || refusal(UserAction::EditTree)) return;
    if (const game::GameNode* asked = state_.tree().get(id)) state_.deleteNode(*asked);
  });
}

void AppController::promoteVariation(const game::GameNode& node) {
  if (refusal(UserAction::EditTree)) return;
  state_.promoteVariation(node);
}

// Resigns for the human's colour.
void AppController::resign() {
  if (refusal(UserAction::Resign)) return;
  state_.resign(humanColor_);
}

void AppController::askResign() {
  if (refusal(UserAction::Resign)) return;
  confirmThen(std::string(kResignQuestion), QuestionFocus::Cancel, [this, gameId = state_.gameId()] {
    if (state_.gameId() == gameId) resign();
  });
}

// `whileAlive` drops the answer if the controller was destroyed before it came.
void AppController::confirmThen(std::string question, QuestionFocus focus, std::function<void()> action) {
  confirmation_.ask(std::move(question), whileAlive([action = std::move(action)](bool agreed) {
                      if (agreed) action();
                    }),
                    focus);
}

// Toggles the orientation, then redraws and saves it with the game.
void AppController::flip() {
  orientation_ = orientation_ == Orientation::White ? Orientation::Black : Orientation::White;
  emit(controller_event::kPosition);
  scheduleSave();
}

// The mode lives in the settings, so its effects come from the settings change listener.
void AppController::setMode(Mode mode) {
  settings_.set(StoredJson{{"mode", settingText(mode)}});
}

// Random picks White when the draw is below 0.5. The board follows the human's colour only in play
// mode.
void AppController::chooseHumanColor() {
  const Settings& settings = settings_.get();
  if (settings.playerColor == PlayerColor::Random) {
    humanColor_ = random_.nextDouble() < 0.5 ? 'w' : 'b';
  } else {
    humanColor_ = settings.playerColor == PlayerColor::Black ? 'b' : 'w';
  }
  if (settings.mode == Mode::Play)
    orientation_ = humanColor_ == 'b' ? Orientation::Black : Orientation::White;
}

// Toasts are the only event here that carries a payload; `emit` sends none.
void AppController::toast(std::string text, ToastKind kind) {
  events_.emit(controller_event::kToast, Toast{std::move(text), kind});
}

// Loads the openings first, then lets the engine start its deferred work.
void AppController::pageDrawn() {
  loadOpenings();
  if (seams_.engine) seams_.engine->pageDrawn();
}

}  // namespace quorvel::core
