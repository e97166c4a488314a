#pragma once
// The application controller: holds the game in progress, the settings, the archive and the puzzle
// results, turns every game change into its own events in a fixed order, starts and ends games, moves
// games in and out of the archive, and keeps the game in progress saved. Views read its fields, call its
// operations and redraw on its events; everything runs on the logic thread.
//
// Operations that may need the user's consent (replacing or cutting the game) finish through a callback,
// since the question is answered later; without a question the callback runs before the call returns.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/controller/autosave.h"
#include "core/controller/current_game_record.h"
#include "core/controller/openings_book.h"
#include "core/controller/page_appearance.h"
#include "core/controller/page_services.h"
#include "core/controller/page_visibility.h"
#include "core/controller/pgn_import.h"
#include "core/controller/sound_player.h"
#include "core/controller/state_edits.h"
#include "core/controller/user_actions.h"
#include "core/export/file_delivery.h"
#include "core/ports/confirmation.h"
#include "core/ports/file_saver.h"
#include "core/ports/key_value_store.h"
#include "core/ports/random_source.h"
#include "core/ports/scheduler.h"
#include "core/ports/sound_sink.h"
#include "core/seams/collaborator_seams.h"
#include "core/seams/controller_events.h"
#include "core/seams/game_host.h"
#include "core/seams/page_service_host.h"
#include "core/settings/settings_store.h"
#include "core/storage/watched_store.h"
#include "core/stores/archive_store.h"
#include "core/stores/puzzle_results_store.h"
#include "game/game_state.h"
#include "game/share_link.h"

namespace quorvel::core {

// Everything the controller works through; each must outlive it.
struct ControllerPorts {
  KeyValueStore& storage;
  Scheduler& scheduler;
  Confirmation& confirmation;
  SoundSink& sound;
  RandomSource& random;
  PageServices& page;
  game::GameContext gameContext;
  // Builds the engine jobs, clock, review and training the controller works with; without it the
  // controller runs without them.
  BuildCollaborators collaborators = {};
  OpeningsPorts openings = {};
  // Saves the files the user exports; null where the page downloads them (a browser page).
  FileSaver* fileSaver = nullptr;
};

// The controller is the game host its collaborators (engine jobs, clock, review, training) work through,
// and the host of the page's services (explorer, picture export, online import). It knows its
// collaborators only by their seams; `AppCore` builds and owns them.
class AppController final : public GameHost, public PageServiceHost {
 public:
  template <class T>
  using Done = std::function<void(T)>;
  // None on success, else the user's message.
  using TextDone = Done<std::optional<std::string>>;

  // Reads settings, archive and puzzle results, restores the game in progress or prepares a new one.
  // Whatever storage holds, the controller starts.
  explicit AppController(ControllerPorts ports);
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  ControllerEvents& events() override { return events_; }
  SettingsStore& settings() { return settings_; }
  const SettingsStore& settings() const override { return settings_; }
  ArchiveStore& archive() { return archive_; }
  const ArchiveStore& archive() const override { return archive_; }
  ArchiveStore::Events& archiveEvents() override { return archive_.events(); }
  PuzzleResultsStore& puzzleResults() { return puzzleResults_; }
  // The game in progress, to read; views change it through the operations below.
  const game::GameState& game() const override { return state_; }
  GameEdits& edits() override { return edits_; }
  char humanColor() const override { return humanColor_; }
  Orientation orientation() const override { return orientation_; }
  bool importing() const { return import_.running(); }
  // No connected page is visible: the analysis pauses.
  bool pageHidden() const override { return visibility_.hidden(); }
  bool resetting() const { return autosave_.stopped(); }
  bool autosaveWarned() const { return autosave_.warned(); }
  // Milliseconds since the epoch at which the pending autosave falls due.
  std::optional<std::int64_t> saveDue() const { return autosave_.due(); }
  const PageAppearance& appearance() const { return appearance_; }
  bool trainingOpen() const override { return seams_.training && seams_.training->active(); }
  const game::GameContext& gameContext() const override { return gameContext_; }
  void playSound(SoundKind kind) override { sound_.play(kind); }
  std::vector<std::string> analysisFirstMoves() const override {
    return seams_.engine ? seams_.engine->analysisFirstMoves() : std::vector<std::string>{};
  }
  // Closes the training when it is open (the full review starts with it closed).
  void closeTraining() override {
    if (trainingOpen()) seams_.training->stop();
  }
  bool engineDown() const override { return seams_.engine && seams_.engine->down(); }
  // The opening names and book moves; empty until the index is loaded.
  const OpeningsBook& openings() const { return openings_; }
  KeyValueStore& storage() override { return storage_; }
  // Why the last write to storage failed, in the user's words (naming the data folder).
  std::string storageProblem() const override { return watched_.problemText(); }
  // The folder the program keeps its data in, as the user would look for it; empty when unknown.
  std::string dataFolder() const { return watched_.location(); }
  // Saves a file the user exported through the file saver, or hands it back for the page to download;
  // `done` is not called once the controller is gone.
  void saveFile(ExportedFile file, std::function<void(Delivery)> done) override;
  // Loads the opening list unless that was started before (the page is idle after its first draw; else
  // the idle time-out loads it). Emits `openings` once the index is there.
  void loadOpenings() { openings_.load(); }
  // A page has drawn its first view: the work left for then starts (the opening list, a deferred engine).
  void pageDrawn();

  // Game flow.
  // Whether the user may take an action now; the page's buttons and the commands both ask this.
  std::optional<Refusal> refusal(UserAction action) const;
  bool canUserMove() const { return !refusal(UserAction::PlayMove); }
  // False when the user may not move now or the move is illegal (then the error sound plays).
  bool userMove(std::string_view from, std::string_view to, std::optional<char> promotion = std::nullopt);
  // Takes back the current move (asking first when moves follow it); in mode `play` also the engine's
  // reply, so that it is the user's turn again.
  void undoMove();
  void resign();
  // The page's "Abbandona": asks first; the answer counts only for the game it was asked about.
  void askResign();
  // Asks the question, then runs `action` when the user agrees and the controller still exists.
  void confirmThen(std::string question, QuestionFocus focus, std::function<void()> action);
  void flip();
  void setMode(Mode mode);
  // Deletes a move and all that follow it, asking first ("Eliminare questa variante?" for the first move
  // of a variation); the answer counts only for the game and move it was asked about.
  void askDeleteNode(const game::GameNode& node);
  void promoteVariation(const game::GameNode& node);

  // Moving through the game and annotating it; every change reaches the views as the game's events.
  void back() { state_.back(); }
  void forward() { state_.forward(); }
  void toStart() { state_.toStart(); }
  void toEnd() { state_.toEnd(); }
  void goTo(const game::GameNode& node) override { state_.goTo(node); }
  void setComment(const game::GameNode& node, std::string_view text) { state_.setComment(node, text); }
  void setAnnotation(const game::GameNode& node, std::optional<int> glyph) {
    state_.setAnnotation(node, glyph);
  }
  // Plays a line of moves (an engine line the user picked) from the current position, up to the first
  // that is not legal; the last node played, or null when a move failed or the line was empty.
  const game::GameNode* playLine(const std::vector<std::string>& ucis) { return state_.moveUciLine(ucis); }

  // New games and positions. `done` hears whether a new game was started.
  void startNewGame(std::optional<std::string> fen = std::nullopt, bool chess960 = false,
                    Done<bool> done = {});
  game::Headers headersForMode(bool chess960) const;
  // The FEN's error message, or the kept-game message when the user keeps the current game.
  void loadFen(std::string_view text, TextDone done);

  // The game record as the page edits it. A header value loses its line breaks and control characters,
  // its blanks at both ends and whatever exceeds `kMaxHeaderValueBytes`.
  static constexpr std::size_t kMaxHeaderValueBytes = 255;
  static std::string cleanHeaderValue(std::string_view text);
  void editHeader(std::string_view tag, std::string_view text);
  bool fullReviewRunning() const override;

  // Archive. True when the game has no moves worth keeping or is stored.
  bool archiveCurrent();
  // True when the current game is archived, or the user agrees to lose it.
  void confirmDiscardCurrent(Done<bool> done) override;
  void saveToArchive();
  void openArchived(std::string_view id) override;
  // Every archived game that can be read, as one PGN text in the archive's order.
  std::string exportArchivePgn() const;

  // Import, links, export.
  void importPgn(std::string_view text, game::ReadProgress progress, std::optional<ImportLimits> limits,
                 TextDone done) override;
  // Opens the game a share fragment carries; any other fragment is ignored.
  void loadSharedHash(std::string fragment);
  // The page's address with its fragment replaced by the share link of this game.
  game::ShareLinkResult shareUrl() const;
  std::string exportPgnText() const;
  std::string exportPgnUpTo(const game::GameNode& node) const;

  // Saving. The host also calls `saveNow` when the window is closed or hidden for good.
  void scheduleSave(std::int64_t delayMs);
  void scheduleSave() override { scheduleSave(Autosave::kDefaultDelayMs); }
  void scheduleEvaluationSave() override { scheduleSave(Autosave::kAnalysisDelayMs); }
  void saveNow();
  // Each connected page says whether it is hidden; a page that becomes hidden has the game saved at once.
  PageVisibility::Page addPage(bool hidden);
  void onVisibilityChange(PageVisibility::Page page, bool hidden);
  void removePage(PageVisibility::Page page);
  // Erases everything stored and starts over; nothing is saved any more in this run.
  void resetAllData();

  // The side tab shown last: one of `kSideTabs`, else "play". Storing it may fail quietly.
  static constexpr std::array<std::string_view, 4> kSideTabs = {"play", "analysis", "moves", "settings"};
  std::string storedTab() const;
  // False for a name that is not one of the tabs.
  bool storeTab(std::string_view tab);

  void toast(std::string text, ToastKind kind = ToastKind::Info) override;

 private:
  AppController(ControllerPorts ports, std::optional<RestoredGame> restored);

  // Game flow.
  void onGameChange(game::ChangeKind kind);
  void checkGameEnd(const game::GameStatus& status);
  void takeBack();
  void chooseHumanColor();
  bool isMode(Mode mode) const { return settings_.get().mode == mode; }

  // Games replacing the current one.
  bool beginNewGame(std::optional<std::string> fen, bool chess960);
  int randomChess960Number();
  void newGameSetup();
  bool loadForAnalysis(game::MoveTree tree, game::Headers headers, game::GameLoadOptions options);
  bool openImported(game::ReadGame& read);
  void archiveImported(std::span<const game::ReadGame> games);
  void announceSharedImport(const ImportOutcome& outcome);

  // Settings.
  void onSettingsChange(const std::vector<std::string>& keys);
  void applyAppearance();

  StoredJson currentRecord() const;
  // `lead` + why storage failed + the user's way out.
  std::string storageFailureMessage(std::string_view lead) const;
  void emit(std::string_view event) { events_.emit(event, std::nullopt); }
  // Wraps a callback that may arrive after the controller is gone (an answer to a question).
  template <class F>
  auto whileAlive(F callback);

  Scheduler& scheduler_;
  // Every store of the controller writes through `watched_`, which keeps why the last write failed.
  WatchedStore watched_;
  KeyValueStore& storage_;
  FileSaver* fileSaver_;
  Confirmation& confirmation_;
  RandomSource& random_;
  PageServices& page_;
  game::GameContext gameContext_;
  CollaboratorSeams seams_;

  ControllerEvents events_;
  SettingsStore settings_;
  ArchiveStore archive_;
  PuzzleResultsStore puzzleResults_;
  SoundPlayer sound_;
  game::GameState state_;
  StateEdits edits_{state_};
  char humanColor_ = 'w';
  Orientation orientation_ = Orientation::White;
  PageAppearance appearance_;
  PageVisibility visibility_;
  // Game ends already handled: "{gameId}|{node id}|{result}".
  std::set<std::string, std::less<>> endHandled_;
  Autosave autosave_;
  PgnImport import_;
  OpeningsBook openings_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class F>
auto AppController::whileAlive(F callback) {
  return [alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)](auto&&... args) mutable {
    if (alive.lock()) callback(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace quorvel::core
