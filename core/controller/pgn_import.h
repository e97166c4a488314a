#pragma once
// Importing PGN text, one import at a time: read the games, let the owner agree to replace the current
// game, archive the text's other games in one write, and open the first.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/pgn_reader.h"
#include "game/scheduler.h"

namespace quorvel::core {

inline constexpr std::string_view kKeptCurrentGameText =
    "Operazione annullata: la partita corrente non è stata cambiata.";
inline constexpr std::string_view kImportBusyText = "Importazione già in corso.";
inline constexpr std::string_view kImportFailedText = "Lettura del PGN non riuscita.";

// Tight limits for text that arrives from outside without the user seeing it first (share links).
struct ImportLimits {
  std::size_t maxGames = 1;
  int maxPlies = 1000;
};

struct ImportOutcome {
  std::optional<std::string> error;  // none on success
  std::size_t gamesInText = 0;       // also those left unread beyond the game limit
};

// The owner's part of an import, called in this order once the text was read.
struct ImportSteps {
  // Whether the current game may be replaced (it is archived first; the user may be asked).
  std::function<void(std::function<void(bool)>)> confirmDiscardCurrent;
  // Stores the games after the first in one write, and tells the user when that failed.
  std::function<void(std::span<const game::ReadGame>)> archiveOthers;
  // Opens the first game; false when it cannot be set up.
  std::function<bool(game::ReadGame&)> openFirst;
};

class PgnImport {
 public:
  using Done = std::function<void(ImportOutcome)>;

  // The scheduler must outlive this object.
  PgnImport(game::Scheduler& scheduler, ImportSteps steps);
  PgnImport(const PgnImport&) = delete;
  PgnImport& operator=(const PgnImport&) = delete;

  bool running() const { return running_; }

  // With limits the first games are read at once and the others only counted; without, every game is
  // read in chunks with `progress` (may be empty) told of each. `done` is called exactly once, possibly
  // before this returns; a second import while one runs is refused.
  void run(std::string_view text, game::ReadProgress progress, std::optional<ImportLimits> limits, Done done);

 private:
  void read(std::string_view text, game::ReadProgress progress, std::optional<ImportLimits> limits,
            const Done& done);
  void proceed(std::vector<game::ReadGame> games, std::size_t total, Done done);
  void finish(const Done& done, ImportOutcome outcome);

  game::Scheduler* scheduler_;
  ImportSteps steps_;
  bool running_ = false;
  // Callbacks that outlive this object (posted chunks, open questions) find it gone and do nothing.
  std::shared_ptr<PgnImport*> self_ = std::make_shared<PgnImport*>(this);
};

}  // namespace quorvel::core
