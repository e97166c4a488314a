#pragma once
// The view state the page mirrors, built in parts from the controller. Each controller event names the
// parts it may have changed; a few parts are sent with whatever event comes next once they changed:
// the game (its version rose, or the evaluations changed), a newly chosen sound, the archive and the
// import progress. A page that connects gets every part at once.
//
// Parts that belong to subsystems not attached yet (engine, analysis lines, clock, review, training,
// openings) join the table below when those subsystems exist.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/assembly/app_core.h"
#include "core/bridge/latest_sound.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

class Explorer;
class OnlineImport;
class PictureExport;

namespace view_part {
inline constexpr std::string_view kGame = "game";
inline constexpr std::string_view kPosition = "position";
inline constexpr std::string_view kSettings = "settings";
// Per setting: whether its control is shown and enabled, its choices and its range (settings_table.h).
inline constexpr std::string_view kSettingsForm = "settingsForm";
inline constexpr std::string_view kAppearance = "appearance";
inline constexpr std::string_view kArchive = "archive";
inline constexpr std::string_view kToasts = "toasts";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kImport = "import";
// What the page's frame remembers (the side tab shown last) and the folder the program keeps its data in.
inline constexpr std::string_view kShell = "shell";
// The engine's state and texts, its analysis lines with the bar, the clocks, the node evaluations and the
// play panel's guards.
inline constexpr std::string_view kEngine = "engine";
inline constexpr std::string_view kAnalysis = "analysis";
inline constexpr std::string_view kClock = "clock";
inline constexpr std::string_view kEvals = "evals";
inline constexpr std::string_view kPlay = "play";
// The opening name and the book moves of the current position.
inline constexpr std::string_view kOpenings = "openings";
// The moves tab's header fields, download name and the current variation.
inline constexpr std::string_view kRecord = "record";
// The training entry of the analysis panel and the open training run with its board.
inline constexpr std::string_view kTraining = "training";
// The online import box and the picture exports (only when the program has them).
inline constexpr std::string_view kOnlineImport = "onlineImport";
inline constexpr std::string_view kPictureExport = "pictureExport";
// The opening explorer's section of the moves tab (only when the program has it).
inline constexpr std::string_view kExplorer = "explorer";
// The review panel (state, progress, summary) and the review's views (bars, feedback, badge, chart).
inline constexpr std::string_view kFullAnalysis = "fullAnalysis";
inline constexpr std::string_view kReview = "review";
}  // namespace view_part

// Events the bridge sends of its own, when no controller event follows the change.
namespace bridge_event {
inline constexpr std::string_view kSnapshot = "snapshot";
inline constexpr std::string_view kImport = "import";
// After a call, for what changed without a controller event (a refused move's sound).
inline constexpr std::string_view kChanged = "changed";
}  // namespace bridge_event

// The parts a controller event may have changed, besides those sent whenever they changed. Empty for an
// event the table does not know.
std::span<const std::string_view> partsChangedBy(std::string_view eventName);

struct ImportProgress {
  std::size_t done = 0;
  std::size_t total = 0;
};

class ViewState {
 public:
  // Both must outlive this object.
  ViewState(AppCore& core, const LatestSound& sound);
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;
  ~ViewState();

  // The parts to send with this event (an object, possibly empty); remembers what it sent.
  StoredJson forEvent(std::string_view eventName, const std::optional<Toast>& toast = std::nullopt);
  // Only the parts that changed on their own since they were last sent (possibly none).
  StoredJson pendingChanges();
  // Every part, the sound as none (an earlier sound counts as sent); remembers what it sent.
  StoredJson snapshot();

  void noteImportProgress(ImportProgress progress);
  // Adds the online import and picture export parts; both must outlive this object.
  void attachExports(OnlineImport& box, PictureExport& pictures);
  // Adds the explorer's part; it must outlive this object.
  void attachExplorer(Explorer& explorer) { explorer_ = &explorer; }
  // The part named, for its own event.
  StoredJson exportPart(std::string_view name) const;

 private:
  void addPendingChanges(StoredJson& parts);
  StoredJson part(std::string_view name, const std::optional<Toast>& toast);
  StoredJson archivePart() const;
  StoredJson soundPart() const;
  StoredJson importPart() const;

  AppCore* core_;
  AppController* controller_;
  const LatestSound* sound_;
  OnlineImport* onlineImport_ = nullptr;
  PictureExport* pictures_ = nullptr;
  Explorer* explorer_ = nullptr;
  std::optional<std::int64_t> sentGameVersion_;
  // Header edits change the game part without raising the version.
  std::optional<game::Headers> sentHeaders_;
  std::uint64_t sentSoundSequence_ = 0;
  bool archiveChanged_ = true;
  bool importChanged_ = false;
  bool sentImporting_ = false;
  ImportProgress importProgress_;
  game::EventChannel<>::Remover stopArchiveWatch_;
};

}  // namespace quorvel::core
