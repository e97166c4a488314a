/*
 * Manages the explorer's sources: the archive's own index, kept in step by background syncs, and
 * databases read from PGN files and kept open as db-N indexes in the folder. Construction clears
 * leftovers, restores the stored source and player filter, opens the existing databases and starts
 * the first archive sync. From then on, archive events trigger resyncs and position events trigger
 * changed(). Imports and syncs run on the background port and finish through callbacks holding a
 * weak pointer to alive_, so a callback arriving after destruction does nothing. Only one import
 * runs at a time.
 */
#include "core/explorer/explorer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "chess/move_text.h"
#include "chess/position.h"
#include "core/explorer/archive_index.h"
#include "core/explorer/explorer_texts.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

namespace fs = std::filesystem;

namespace {

// Database ids are db-1, db-2 and so on; only files with this prefix are taken for databases.
constexpr std::string_view kDatabasePrefix = "db-";
constexpr std::string_view kIndexSuffix = ".sqlite";

// Gives the names used in storage; Either is stored as "either".
std::string_view sideName(explorer::PlayerSide side) {
  switch (side) {
    case explorer::PlayerSide::White:
      return "white";
    case explorer::PlayerSide::Black:
      return "black";
    case explorer::PlayerSide::Either:
      break;
  }
  return "either";
}

// Any unknown or missing name falls back to Either.
explorer::PlayerSide sideFromName(std::string_view name) {
  if (name == "white") return explorer::PlayerSide::White;
  if (name == "black") return explorer::PlayerSide::Black;
  return explorer::PlayerSide::Either;
}

// The name a database is shown by: the file's name without its folder and `.pgn`.
std::string databaseName(std::string_view fileName) {
  // The folder is dropped first and a .pgn extension stripped, so /x/games.pgn gives games; an
  // empty result becomes "database".
  std::string name = fs::path(std::string(fileName)).filename().string();
  if (name.size() > 4 && fs::path(name).extension() == ".pgn") name = fs::path(name).stem().string();
  return name.empty() ? std::string("database") : name;
}

// Any open error gives none, with no rebuild attempted.
std::optional<explorer::ExplorerDb> openExisting(const std::string& path) {
  auto opened = explorer::ExplorerDb::open(path, false);
  if (auto* db = std::get_if<explorer::ExplorerDb>(&opened)) return std::move(*db);
  return std::nullopt;
}

}  // namespace

// Ready has no status text and returns an empty view; only Reading differs between the archive and
// a database.
std::string_view explorerStatusText(Explorer::Status status, bool archive) {
  switch (status) {
    case Explorer::Status::NoGames:
      return explorer_text::kNoGames;
    case Explorer::Status::NotReached:
      return explorer_text::kNotReached;
    case Explorer::Status::Reading:
      return archive ? explorer_text::kArchiveReading : explorer_text::kDatabaseReading;
    case Explorer::Status::Unavailable:
      return explorer_text::kUnavailable;
    case Explorer::Status::Ready:
      break;
  }
  return {};
}

// progress and outcome are shared with the background task, so the task can keep writing them
// after import_ has been moved out or destroyed.
struct Explorer::Import {
  std::string id;
  std::string name;
  std::string pgnPath;
  bool ownsCopy = false;
  std::string previousSelection;
  std::shared_ptr<explorer::ImportProgress> progress = std::make_shared<explorer::ImportProgress>();
  std::shared_ptr<std::variant<explorer::ImportReport, explorer::ImportError>> outcome =
      std::make_shared<std::variant<explorer::ImportReport, explorer::ImportError>>();
};

// The filesystem calls take an error code, so a missing or unreadable folder leaves the explorer
// empty instead of throwing. readChoices must run before loadDatabases, which checks the restored
// selection against the databases it finds.
Explorer::Explorer(PageServiceHost& host, ExplorerPorts ports) : host_(&host), ports_(std::move(ports)) {
  std::error_code error;
  fs::create_directories(ports_.folder, error);
  // What a run cut short left behind.
  for (const auto& file : fs::directory_iterator(ports_.folder, error)) {
    if (file.path().extension() == ".part") fs::remove(file.path(), error);
  }
  readChoices();
  loadDatabases();
  stopArchiveWatch_ = host.archiveEvents().on(std::string(ArchiveStore::kChangeEvent),
                                              [this](const auto&) { scheduleArchiveSync(); });
  stopPositionWatch_ =
      host.events().on(std::string(controller_event::kPosition), [this](const auto&) { changed(); });
  syncArchive();
}

// alive_ is reset first, so background callbacks that finish later see an expired pointer. Setting
// cancel lets a running import stop early.
Explorer::~Explorer() {
  alive_.reset();
  if (import_) import_->progress->cancel = true;
  ports_.scheduler.cancel(progressTimer_);
  ports_.scheduler.cancel(archiveSyncTimer_);
  if (stopArchiveWatch_) stopArchiveWatch_();
  if (stopPositionWatch_) stopPositionWatch_();
}

std::string Explorer::indexPath(std::string_view id) const {
  return (fs::path(ports_.folder) / (std::string(id) + std::string(kIndexSuffix))).string();
}

// Each malformed or missing field is ignored on its own; an empty player name leaves no filter.
void Explorer::readChoices() {
  const std::optional<StoredJson> stored = readStored(host_->storage(), kStorageKey);
  if (!stored || !stored->is_object()) return;
  if (const auto source = stored->find("source"); source != stored->end() && source->is_string()) {
    selected_ = source->get<std::string>();
  }
  const auto name = stored->find("player");
  if (name != stored->end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
    const auto side = stored->find("side");
    player_ = explorer::PlayerFilter{
        .name = name->get<std::string>(),
        .side = sideFromName(side != stored->end() && side->is_string() ? side->get_ref<const std::string&>()
                                                                        : "")};
  }
}

// Without a filter the player is stored empty with side "either", which readChoices reads back as
// no filter.
void Explorer::storeChoices() {
  StoredJson value{{"source", selected_},
                   {"player", player_ ? player_->name : std::string()},
                   {"side", sideName(player_ ? player_->side : explorer::PlayerSide::Either)}};
  // A choice that cannot be stored is only forgotten at the next start.
  writeStored(host_->storage(), kStorageKey, value);
}

// Only db-*.sqlite files are opened. Each database's name and PGN path come from the index's own
// metadata, and the file stem becomes its id. A db-*.pgn without a loaded index is then deleted,
// and a stored selection naming no loaded database falls back to the archive.
void Explorer::loadDatabases() {
  std::error_code error;
  for (const auto& file : fs::directory_iterator(ports_.folder, error)) {
    const std::string stem = file.path().stem().string();
    if (file.path().extension() != kIndexSuffix || !stem.starts_with(kDatabasePrefix)) continue;
    std::optional<explorer::ExplorerDb> db = openExisting(file.path().string());
    if (!db) {
      // A cache of its PGN file: a damaged one is not trusted; the user opens the file again.
      std::fprintf(stderr, "quorvel-gui: explorer database %s is damaged and was removed\n",
                   file.path().c_str());
      fs::remove(file.path(), error);
      continue;
    }
    Database database;
    database.name = db->meta(explorer::kMetaName);
    database.pgnPath = db->meta("source");
    database.games = db->gameCount();
    database.db = std::make_unique<explorer::ExplorerDb>(std::move(*db));
    databases_.emplace(stem, std::move(database));
  }
  // The copy of an uploaded file whose reading never finished.
  for (const auto& file : fs::directory_iterator(ports_.folder, error)) {
    const std::string stem = file.path().stem().string();
    if (file.path().extension() == ".pgn" && stem.starts_with(kDatabasePrefix) &&
        !databases_.contains(stem)) {
      fs::remove(file.path(), error);
    }
  }
  if (selected_ != kArchiveSource && !databases_.contains(selected_)) selected_ = std::string(kArchiveSource);
}

std::vector<Explorer::Source> Explorer::sources() const {
  std::vector<Source> list;
  // The archive always comes first and cannot be removed.
  list.push_back(Source{.id = std::string(kArchiveSource),
                        .name = std::string(explorer_text::kArchiveName),
                        .games = archiveIndexed_.size(),
                        .removable = false});
  for (const auto& [id, database] : databases_) {
    list.push_back(Source{.id = id, .name = database.name, .games = database.games, .removable = true});
  }
  return list;
}

std::optional<Explorer::Reading> Explorer::reading() const {
  if (!import_) return std::nullopt;
  const explorer::ImportProgress& progress = *import_->progress;
  const std::uint64_t total = progress.bytesTotal;
  // The fraction is 0 while the total is unknown; for example, 250 of 1000 bytes gives 0.25.
  return Reading{
      .name = import_->name,
      .fraction = total ? static_cast<double>(progress.bytesRead) / static_cast<double>(total) : 0.0,
      .games = progress.gamesRead,
      .skipped = progress.gamesSkipped};
}

explorer::ExplorerDb* Explorer::selectedDb() {
  if (selected_ == kArchiveSource) return archiveDb_.get();
  const auto found = databases_.find(selected_);
  return found == databases_.end() ? nullptr : found->second.db.get();
}

Explorer::Lookup Explorer::lookup() {
  const bool archive = selected_ == kArchiveSource;
  // Reading covers the archive before its first completed sync, and a database still being
  // imported.
  if ((archive && !archiveReady_) || (import_ && selected_ == import_->id))
    return Lookup{Status::Reading, {}};
  explorer::ExplorerDb* db = selectedDb();
  if (db == nullptr) return Lookup{Status::Unavailable, {}};
  // For a database this lookup cannot miss, because selectedDb found it a moment before.
  const std::size_t games = archive ? archiveIndexed_.size() : databases_.find(selected_)->second.games;
  if (games == 0) return Lookup{Status::NoGames, {}};
  Lookup found{Status::Ready, explorer::explorerMoves(*db, host_->game().fen(), player_)};
  // Ready with no moves means no game reaches this position, reported as NotReached.
  if (found.moves.empty()) found.status = Status::NotReached;
  return found;
}

// With a uci move, that move is played on the current position and the games through the resulting
// position are listed; an empty uci lists games through the current position. For example, e7e8q
// splits into e7, e8 and promotion q.
std::vector<explorer::GameThrough> Explorer::gamesThrough(std::string_view uci) {
  explorer::ExplorerDb* db = selectedDb();
  if (db == nullptr || (import_ && selected_ == import_->id)) return {};
  std::string fen = host_->game().fen();
  if (!uci.empty()) {
    auto read = chess::Position::fromFen(fen);
    auto* position = std::get_if<chess::Position>(&read);
    if (position == nullptr) return {};
    chess::CoordinateMove record{std::string(uci.substr(0, 2)), std::string(uci.substr(2, 2)), std::nullopt};
    if (uci.size() == 5) record.promotion = uci[4];
    // A uci shorter than four characters, or a move that cannot be played, lists nothing.
    if (uci.size() < 4 || !chess::playCoordinate(*position, record)) return {};
    fen = position->fen();
  }
  const std::optional<std::uint64_t> key = explorer::positionKey(fen);
  if (!key) return {};
  return db->games(*key, player_, kGamesListed);
}

// An import in progress can be selected by its id, and then shows Reading. The choice is stored at
// once.
bool Explorer::select(std::string_view source) {
  const bool known =
      source == kArchiveSource || databases_.contains(source) || (import_ && source == import_->id);
  if (!known) return false;
  selected_ = std::string(source);
  storeChoices();
  changed();
  return true;
}

void Explorer::setPlayer(std::string name, explorer::PlayerSide side) {
  if (name.empty()) {
    player_.reset();
  } else {
    player_ = explorer::PlayerFilter{.name = std::move(name), .side = side};
  }
  storeChoices();
  changed();
}

// Returns false only when no picker exists; the pick completes later, and a refusal from
// startImport shows as an error toast.
bool Explorer::chooseFile() {
  if (!ports_.pickPgnFile) return false;
  ports_.pickPgnFile([this, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> path) {
    if (!alive.lock() || !path) return;
    if (auto refused = startImport(*path, databaseName(*path), false)) {
      host_->toast(std::move(*refused), ToastKind::Error);
    }
  });
  return true;
}

// Takes the first n for which db-n is neither loaded nor present as db-n.pgn, and writes the
// upload there as a copy the import owns. With db-1 and db-2 loaded and db-3.pgn present, the copy
// becomes db-4.pgn.
std::optional<std::string> Explorer::importUpload(std::string_view fileName, std::string_view text) {
  if (import_) return std::string(explorer_text::kImportBusy);
  int number = 1;
  while (databases_.contains(std::string(kDatabasePrefix) + std::to_string(number)) ||
         fs::exists(fs::path(ports_.folder) /
                    (std::string(kDatabasePrefix) + std::to_string(number) + ".pgn"))) {
    ++number;
  }
  const std::string copy =
      (fs::path(ports_.folder) / (std::string(kDatabasePrefix) + std::to_string(number) + ".pgn")).string();
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed write deletes the partial copy.
    if (!out.flush()) {
      std::error_code error;
      fs::remove(copy, error);
      return std::string(explorer_text::kImportWriteFailed);
    }
  }
  return startImport(copy, databaseName(fileName), true);
}

// The new id is selected at once so it shows Reading, and the previous selection is kept for a
// failed import to restore. A progress timer calls changed() every kProgressEveryMs until
// finishImport cancels it. finishImport runs only if the explorer still exists.
std::optional<std::string> Explorer::startImport(std::string pgnPath, std::string name, bool ownsCopy) {
  if (import_) return std::string(explorer_text::kImportBusy);
  int number = 1;
  while (databases_.contains(std::string(kDatabasePrefix) + std::to_string(number))) ++number;
  import_ = std::make_unique<Import>();
  import_->id = std::string(kDatabasePrefix) + std::to_string(number);
  import_->name = std::move(name);
  import_->pgnPath = std::move(pgnPath);
  import_->ownsCopy = ownsCopy;
  import_->previousSelection = selected_;
  selected_ = import_->id;
  lastImport_.reset();
  ports_.background.run(
      [progress = import_->progress, outcome = import_->outcome, pgn = import_->pgnPath,
       index = indexPath(import_->id), name = import_->name] {
        *outcome = explorer::importPgn(pgn, index, name, *progress, {{"source", pgn}});
      },
      [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) finishImport();
      });
  progressTimer_ = ports_.scheduler.setInterval(kProgressEveryMs, [this] { changed(); });
  changed();
  return std::nullopt;
}

// Only raises the flag; the import still ends through finishImport.
void Explorer::cancelImport() {
  if (import_) import_->progress->cancel = true;
}

// A report is adopted only if its index opens; otherwise it takes the failure path with the
// write-failed message. On failure an owned copy is deleted and the previous selection restored. A
// cancellation shows as information, any other failure as an error.
void Explorer::finishImport() {
  ports_.scheduler.cancel(progressTimer_);
  progressTimer_ = 0;
  std::unique_ptr<Import> import = std::move(import_);
  if (const auto* report = std::get_if<explorer::ImportReport>(import->outcome.get())) {
    std::optional<explorer::ExplorerDb> db = openExisting(indexPath(import->id));
    if (db) {
      Database database{.name = import->name,
                        .pgnPath = import->pgnPath,
                        .games = db->gameCount(),
                        .db = std::make_unique<explorer::ExplorerDb>(std::move(*db))};
      databases_.emplace(import->id, std::move(database));
      ImportSummary summary{.name = import->name, .games = report->games, .skipped = report->skipped};
      for (const explorer::SkippedGame& skipped : report->skippedGames) {
        summary.messages.push_back(explorer::skippedMessage(skipped));
      }
      lastImport_ = std::move(summary);
      storeChoices();
      // The toast carries the database name and the counts of games read and skipped.
      host_->toast("Database «" + import->name + "»: " + std::to_string(report->games) + " partite lette, " +
                   std::to_string(report->skipped) + " saltate.");
      changed();
      return;
    }
  }
  std::string_view message = explorer_text::kImportWriteFailed;
  if (const auto* error = std::get_if<explorer::ImportError>(import->outcome.get())) {
    if (error->failure == explorer::ImportFailure::Cancelled) message = explorer_text::kImportCancelled;
    if (error->failure == explorer::ImportFailure::NoGames) message = explorer_text::kImportNoGames;
    if (error->failure == explorer::ImportFailure::SourceUnreadable)
      message = explorer_text::kImportUnreadable;
  }
  std::error_code ignored;
  if (import->ownsCopy) fs::remove(import->pgnPath, ignored);
  selected_ = import->previousSelection;
  host_->toast(std::string(message),
               message == explorer_text::kImportCancelled ? ToastKind::Info : ToastKind::Error);
  changed();
}

// Only databases can be removed; the archive and an importing id return false. The PGN file is
// deleted only when it is the explorer's own copy at folder/id.pgn, never a file the user picked.
bool Explorer::remove(std::string_view source) {
  const auto found = databases_.find(source);
  if (found == databases_.end()) return false;
  const fs::path copy = fs::path(ports_.folder) / (std::string(source) + ".pgn");
  const bool ownsCopy = found->second.pgnPath == copy.string();
  databases_.erase(found);
  std::error_code ignored;
  fs::remove(indexPath(source), ignored);
  if (ownsCopy) fs::remove(copy, ignored);
  if (selected_ == source) selected_ = std::string(kArchiveSource);
  storeChoices();
  changed();
  return true;
}

bool Explorer::openGame(std::string_view source, std::int64_t gameId, int ply) {
  const bool archive = source == kArchiveSource;
  explorer::ExplorerDb* db = nullptr;
  std::string pgnPath;
  if (archive) {
    db = archiveDb_.get();
  } else if (const auto found = databases_.find(source); found != databases_.end()) {
    db = found->second.db.get();
    pgnPath = found->second.pgnPath;
  }
  // A negative ply is refused; goToPly below clamps to the mainline's last node, so a ply past the
  // end opens the final position.
  if (db == nullptr || ply < 0) return false;
  const std::optional<explorer::GameThrough> game = db->game(gameId);
  if (!game) return false;
  // Opened as every replacing operation opens a game (the current one archived first, the user asked
  // when that fails), then moved to the position it was found through.
  auto goToPly = [host = host_, ply] {
    const auto line = host->game().tree().mainline();
    host->goTo(*line[std::min(static_cast<std::size_t>(ply), line.size() - 1)]);
  };
  // The archive id is checked before the confirmation and again after it, since the entry may have
  // gone while the user was asked. goToPly runs only if the opened game is the one requested.
  if (archive) {
    const std::string id = game->source.ref;
    if (host_->archive().get(id) == nullptr) return false;
    host_->confirmDiscardCurrent([host = host_, id, goToPly](bool agreed) {
      if (!agreed || host->archive().get(id) == nullptr) return;
      // The current game is archived now, so opening asks nothing more.
      host->openArchived(id);
      if (host->game().gameId() == id) goToPly();
    });
    return true;
  }
  // A database game is read from the byte range the index recorded in its PGN file. A failed read
  // shows an error toast but still returns true.
  std::string text(game->source.length, '\0');
  std::ifstream in(pgnPath, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(game->source.offset));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in) {
    host_->toast(std::string(explorer_text::kGameUnreadable), ToastKind::Error);
    return true;
  }
  // One game read at once, with the limits of a text that arrives from outside.
  host_->importPgn(text, {}, ImportLimits{}, [host = host_, goToPly](std::optional<std::string> error) {
    if (error) {
      host->toast(std::move(*error));
    } else {
      goToPly();
    }
  });
  return true;
}

// Debounces archive changes: each change restarts the kArchiveSyncDelayMs timer, so a burst of
// changes starts a single sync.
void Explorer::scheduleArchiveSync() {
  ports_.scheduler.cancel(archiveSyncTimer_);
  archiveSyncTimer_ = ports_.scheduler.setTimeout(kArchiveSyncDelayMs, [this] {
    archiveSyncTimer_ = 0;
    syncArchive();
  });
}

// A request that arrives during a sync only sets archiveSyncAgain_, which adoptArchiveSync honours
// afterwards, so only one worker touches the index at a time. The stored game travels only for
// entries the index may lack or hold at another time; before the first completed sync, every entry
// carries it.
void Explorer::syncArchive() {
  if (archiveSyncRunning_) {
    archiveSyncAgain_ = true;
    return;
  }
  archiveSyncRunning_ = true;
  auto snapshot = std::make_shared<ArchiveSnapshot>();
  for (const ArchiveEntry& entry : host_->archive().list()) {
    ArchiveSnapshot::Game game{entry.id, entry.savedAt, {}};
    const auto held = archiveIndexed_.find(entry.id);
    if (!archiveReady_ || held == archiveIndexed_.end() || held->second != entry.savedAt) {
      game.storedGame = entry.game;
    }
    snapshot->games.push_back(std::move(game));
  }
  // result is shared between the task that fills it and the callback that adopts it.
  auto result = std::make_shared<ArchiveIndexResult>();
  ports_.background.run(
      [path = indexPath(kArchiveSource), snapshot, result] { *result = syncArchiveIndex(path, *snapshot); },
      [this, alive = std::weak_ptr<bool>(alive_), result] {
        if (alive.lock()) adoptArchiveSync(*result);
      });
}

// On failure the retry timer replaces any pending debounced sync. On success the indexed map and
// readiness are updated, and the archive index is opened if it is not already, since it may not
// exist before the first successful sync. The player choices are then rebuilt. A sync requested
// meanwhile starts only after this result is adopted.
void Explorer::adoptArchiveSync(const ArchiveIndexResult& result) {
  archiveSyncRunning_ = false;
  if (!result.ok) {
    // The index could not be written (a full disk, say): tried again later, and at the next change.
    ports_.scheduler.cancel(archiveSyncTimer_);
    archiveSyncTimer_ = ports_.scheduler.setTimeout(kArchiveRetryMs, [this] {
      archiveSyncTimer_ = 0;
      syncArchive();
    });
  } else {
    archiveIndexed_ = result.indexed;
    archiveReady_ = true;
    if (!archiveDb_) {
      if (std::optional<explorer::ExplorerDb> db = openExisting(indexPath(kArchiveSource))) {
        archiveDb_ = std::make_unique<explorer::ExplorerDb>(std::move(*db));
      }
    }
    playerChoices_.clear();
    if (archiveDb_) {
      for (auto& [name, games] : archiveDb_->commonPlayers(kPlayerChoices))
        playerChoices_.push_back(std::move(name));
    }
    changed();
  }
  if (std::exchange(archiveSyncAgain_, false)) syncArchive();
}

}  // namespace quorvel::core
