#pragma once
// What the page's services (the opening explorer, the picture export, the online import, a PGN file
// opened from outside) may ask of the game flow: read the game, the settings and the archive, open
// games by the same steps the page takes, save a file and say how things went.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/controller/current_game_record.h"
#include "core/controller/pgn_import.h"
#include "core/export/file_delivery.h"
#include "core/ports/key_value_store.h"
#include "core/ports/sound_sink.h"
#include "core/seams/controller_events.h"
#include "core/settings/settings_store.h"
#include "core/stores/archive_store.h"
#include "game/game_state.h"

namespace quorvel::core {

class PageServiceHost {
 public:
  // None on success, else the user's message.
  using TextDone = std::function<void(std::optional<std::string>)>;

  virtual ~PageServiceHost() = default;
  virtual const game::GameState& game() const = 0;
  virtual const SettingsStore& settings() const = 0;
  virtual Orientation orientation() const = 0;
  virtual const ArchiveStore& archive() const = 0;
  // Told when an archived game is added, changed or removed.
  virtual ArchiveStore::Events& archiveEvents() = 0;
  // The first move of each live analysis line, best first, in coordinate form ("" for an empty line).
  virtual std::vector<std::string> analysisFirstMoves() const = 0;
  virtual ControllerEvents& events() = 0;
  virtual void toast(std::string text, ToastKind kind = ToastKind::Info) = 0;
  // Where a service keeps its own few values between runs.
  virtual KeyValueStore& storage() = 0;

  virtual void goTo(const game::GameNode& node) = 0;
  // True when the current game is archived, or the user agrees to lose it.
  virtual void confirmDiscardCurrent(std::function<void(bool)> done) = 0;
  virtual void openArchived(std::string_view id) = 0;
  virtual void importPgn(std::string_view text, game::ReadProgress progress,
                         std::optional<ImportLimits> limits, TextDone done) = 0;
  virtual void saveFile(ExportedFile file, std::function<void(Delivery)> done) = 0;
};

}  // namespace quorvel::core
