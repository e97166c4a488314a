#pragma once
// The opening explorer: for the position on the board, every move played from it in the chosen source
// (the archive, or a PGN database the user opened), with how the games went. The archive's index is
// kept in step with the archive by a worker; a PGN file is read into its own index by a worker that
// owns its objects and leaves its progress in counters the logic thread reads on a timer. Lookups read
// the index files directly: one position is a few pages of one file.
//
// Files in the explorer folder: `archive.sqlite` (the archive's index), `db-N.sqlite` (a PGN database)
// and `db-N.pgn` (the copy of a file the browser uploaded, which opened games are read from).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/background_work.h"
#include "core/ports/scheduler.h"
#include "core/seams/page_service_host.h"
#include "explorer/explorer_db.h"
#include "explorer/explorer_lookup.h"
#include "explorer/pgn_import.h"
#include "game/event_channel.h"

namespace quorvel::core {

struct ArchiveIndexResult;

struct ExplorerPorts {
  Scheduler& scheduler;
  BackgroundWork& background;
  // Where the index files live; made when missing.
  std::string folder;
  // Asks the user for a PGN file (the window's file chooser) and hears its path, or none when the user
  // cancelled. Null where nobody may name a file on this machine (serve mode: the browser uploads it).
  std::function<void(std::function<void(std::optional<std::string>)>)> pickPgnFile;
};

class Explorer {
 public:
  using Events = game::EventChannel<>;
  static constexpr std::string_view kChangeEvent = "change";
  static constexpr std::string_view kArchiveSource = "archive";
  static constexpr std::string_view kStorageKey = "qvgui.explorer.v1";
  static constexpr std::size_t kGamesListed = 50;
  static constexpr std::size_t kPlayerChoices = 12;
  static constexpr std::int64_t kProgressEveryMs = 250;
  // Archive changes come in bursts (an import stores many games): one sync after the last of them.
  static constexpr std::int64_t kArchiveSyncDelayMs = 300;
  static constexpr std::int64_t kArchiveRetryMs = 10000;

  enum class Status { Ready, NoGames, NotReached, Reading, Unavailable };

  struct Source {
    std::string id, name;
    std::size_t games = 0;
    bool removable = false;
  };
  struct Reading {
    std::string name;
    double fraction = 0;
    std::size_t games = 0, skipped = 0;
  };
  struct ImportSummary {
    std::string name;
    std::size_t games = 0, skipped = 0;
    std::vector<std::string> messages;  // one per skipped game, the first 100
  };
  struct Lookup {
    Status status = Status::Unavailable;
    std::vector<explorer::ExplorerMove> moves;
  };

  // Both must outlive this object.
  Explorer(PageServiceHost& host, ExplorerPorts ports);
  Explorer(const Explorer&) = delete;
  Explorer& operator=(const Explorer&) = delete;
  ~Explorer();

  Events& events() { return events_; }

  std::vector<Source> sources() const;
  const std::string& selected() const { return selected_; }
  const std::optional<explorer::PlayerFilter>& player() const { return player_; }
  // The names that appear most often in the archive, most frequent first.
  const std::vector<std::string>& playerChoices() const { return playerChoices_; }
  bool mayChooseFile() const { return static_cast<bool>(ports_.pickPgnFile); }
  std::optional<Reading> reading() const;
  const std::optional<ImportSummary>& lastImport() const { return lastImport_; }

  // The moves from the board's position in the chosen source.
  Lookup lookup();
  // The games that went through the position after `uci` from the board's position (the board's own
  // position when `uci` is empty), latest first.
  std::vector<explorer::GameThrough> gamesThrough(std::string_view uci);

  bool select(std::string_view source);
  // An empty name shows every game.
  void setPlayer(std::string name, explorer::PlayerSide side);
  // Opens the window's file chooser; false where none may be shown.
  bool chooseFile();
  // A file the browser uploaded: kept in the explorer folder and read like a chosen one. None, or the
  // reason it was not started.
  std::optional<std::string> importUpload(std::string_view fileName, std::string_view text);
  void cancelImport();
  bool remove(std::string_view source);
  // Opens the game at the position it had after `ply` half-moves, asking first as every operation that
  // replaces the game does. False for an unknown source or game.
  bool openGame(std::string_view source, std::int64_t game, int ply);

 private:
  struct Database {
    std::string name;
    std::string pgnPath;
    std::size_t games = 0;
    std::unique_ptr<explorer::ExplorerDb> db;
  };
  struct Import;

  void loadDatabases();
  void readChoices();
  void storeChoices();
  void changed() { events_.emit(kChangeEvent); }
  void scheduleArchiveSync();
  void syncArchive();
  void adoptArchiveSync(const ArchiveIndexResult& result);
  void openArchiveIndex();
  std::optional<std::string> startImport(std::string pgnPath, std::string name, bool ownsCopy);
  void finishImport();
  explorer::ExplorerDb* selectedDb();
  std::string indexPath(std::string_view id) const;

  PageServiceHost* host_;
  ExplorerPorts ports_;
  Events events_;
  std::string selected_ = std::string(kArchiveSource);
  std::optional<explorer::PlayerFilter> player_;
  std::vector<std::string> playerChoices_;

  std::unique_ptr<explorer::ExplorerDb> archiveDb_;
  std::map<std::string, std::int64_t> archiveIndexed_;
  bool archiveSyncRunning_ = false;
  bool archiveSyncAgain_ = false;
  bool archiveReady_ = false;
  TimerId archiveSyncTimer_ = 0;

  std::map<std::string, Database, std::less<>> databases_;
  std::unique_ptr<Import> import_;
  TimerId progressTimer_ = 0;
  std::optional<ImportSummary> lastImport_;

  game::EventChannel<>::Remover stopArchiveWatch_;
  std::function<void()> stopPositionWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The text shown instead of the moves; empty for `Ready`.
std::string_view explorerStatusText(Explorer::Status status, bool archive);

}  // namespace quorvel::core
