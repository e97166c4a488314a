/*
 * Builds the JSON state the page mirrors, one named part at a time, and remembers enough about
 * what it sent to tell which parts changed on their own since. `partsChangedBy` maps a controller
 * event to a fixed list of parts, `forEvent` builds those, and `addPendingChanges` then adds the
 * game, sound, archive and import parts whose sent markers no longer match the controller. Every
 * part is built by `part`, which also updates those markers, so every path that sends a part keeps
 * them in step. `snapshot` builds every part plus the attached export parts. The archive watch is
 * registered in the constructor and removed in the destructor.
 */
#include "core/bridge/view_state.h"

#include <array>
#include <span>
#include <string>

#include "core/bridge/engine_parts.h"
#include "core/bridge/explorer_part.h"
#include "core/bridge/game_part.h"
#include "core/bridge/online_parts.h"
#include "core/bridge/openings_part.h"
#include "core/bridge/position_part.h"
#include "core/bridge/record_part.h"
#include "core/bridge/review_parts.h"
#include "core/bridge/settings_form_part.h"
#include "core/bridge/training_parts.h"
#include "core/settings/settings_repair.h"

namespace quorvel::core {
namespace {

using namespace view_part;

// The position event rebuilds the training part too, besides the board-facing parts.
constexpr std::array<std::string_view, 8> kPositionParts = {kPosition, kAnalysis, kClock,  kPlay,
                                                            kOpenings, kRecord,   kReview, kTraining};
constexpr std::array<std::string_view, 10> kSettingsParts = {
    kSettings, kSettingsForm, kAppearance, kPosition,     kPlay,
    kAnalysis, kClock,        kEngine,     kFullAnalysis, kReview};
// The settings form too: the engine's limits bound some of its ranges.
constexpr std::array<std::string_view, 7> kEngineParts = {kEngine, kAnalysis, kPlay,        kFullAnalysis,
                                                          kReview, kTraining, kSettingsForm};
// The engine part too: its status text shows the depth and speed of the search the lines come from.
constexpr std::array<std::string_view, 2> kAnalysisParts = {kAnalysis, kEngine};
constexpr std::array<std::string_view, 1> kClockParts = {kClock};
constexpr std::array<std::string_view, 4> kReviewParts = {kGame, kEvals, kReview, kTraining};
constexpr std::array<std::string_view, 5> kTrainingParts = {kAnalysis, kEngine, kPlay, kReview, kTraining};
constexpr std::array<std::string_view, 1> kOpeningsParts = {kOpenings};
constexpr std::array<std::string_view, 1> kToastParts = {kToasts};
// The stored evaluations live in the game's nodes without raising its version. The page reads them from
// the evals part only, so the whole tree is not sent again each time they change (often, while the engine
// analyses).
constexpr std::array<std::string_view, 3> kEvalsParts = {kEvals, kAnalysis, kReview};
// The twenty parts `snapshot` always sends; the online import, picture export and explorer parts
// are added there only when attached.
constexpr std::array<std::string_view, 20> kAllParts = {
    kGame,  kPosition, kSettings, kSettingsForm, kAppearance, kArchive, kToasts,
    kSound, kImport,   kShell,    kEngine,       kAnalysis,   kClock,   kEvals,
    kPlay,  kOpenings, kRecord,   kFullAnalysis, kReview,     kTraining};

// Colour and letter are single characters, sent as one-character strings; the piece images keep
// the order of `pieceImages`.
StoredJson appearancePart(const PageAppearance& page) {
  StoredJson images = StoredJson::array();
  for (const PieceImage& image : page.pieceImages) {
    images.push_back(StoredJson{{"colour", std::string(1, image.colour)},
                                {"letter", std::string(1, image.letter)},
                                {"path", image.path}});
  }
  const Appearance& look = page.appearance;
  return StoredJson{{"theme", look.theme}, {"pieceSet", look.pieceSet}, {"boardTheme", look.boardTheme},
                    {"light", look.light}, {"dark", look.dark},         {"pieceImages", std::move(images)}};
}

// The duration is derived from the kind, so two toasts of one kind always last equally long.
StoredJson toastJson(const Toast& toast) {
  return StoredJson{
      {"text", toast.text}, {"kind", toastKindName(toast.kind)}, {"durationMs", toastDurationMs(toast.kind)}};
}

}  // namespace

// Returns spans over the static arrays above, so they stay valid for the whole run. The engine and
// full-analysis events share one list; an unknown event gets an empty span, after which `forEvent`
// sends only the pending changes.
std::span<const std::string_view> partsChangedBy(std::string_view eventName) {
  namespace event = controller_event;
  if (eventName == event::kPosition) return kPositionParts;
  if (eventName == event::kSettings) return kSettingsParts;
  if (eventName == event::kToast) return kToastParts;
  if (eventName == event::kEvals) return kEvalsParts;
  if (eventName == event::kEngine || eventName == event::kFullAnalysis) return kEngineParts;
  if (eventName == event::kAnalysis) return kAnalysisParts;
  if (eventName == event::kClock) return kClockParts;
  if (eventName == event::kReview) return kReviewParts;
  if (eventName == event::kTraining) return kTrainingParts;
  if (eventName == event::kOpenings) return kOpeningsParts;
  return {};
}

// The archive callback only raises a flag; the archive part is rebuilt later by `part`. The flag
// starts true, so the first send includes the archive.
ViewState::ViewState(AppCore& core, const LatestSound& sound)
    : core_(&core), controller_(&core.controller()), sound_(&sound) {
  stopArchiveWatch_ = controller_->archive().events().on(std::string(ArchiveStore::kChangeEvent),
                                                         [this](const auto&) { archiveChanged_ = true; });
}

// The remover may be empty if the subscription yielded none, hence the check.
ViewState::~ViewState() {
  if (stopArchiveWatch_) stopArchiveWatch_();
}

// Event parts are built first; `addPendingChanges` then adds only the names still missing, so a
// part is never built twice in one message. Example: a position event after the game version rose
// sends the eight position parts plus `game`.
StoredJson ViewState::forEvent(std::string_view eventName, const std::optional<Toast>& toast) {
  StoredJson parts = StoredJson::object();
  for (std::string_view name : partsChangedBy(eventName)) parts[std::string(name)] = part(name, toast);
  addPendingChanges(parts);
  return parts;
}

StoredJson ViewState::pendingChanges() {
  StoredJson parts = StoredJson::object();
  addPendingChanges(parts);
  return parts;
}

// Each `part` call updates the sent markers, so a `pendingChanges` right after a snapshot is empty
// unless something changed in between. Building the sound part records the latest sequence as sent
// before the value is replaced by null.
StoredJson ViewState::snapshot() {
  StoredJson parts = StoredJson::object();
  for (std::string_view name : kAllParts) parts[std::string(name)] = part(name, std::nullopt);
  if (onlineImport_ != nullptr) {
    for (std::string_view name : {kOnlineImport, kPictureExport}) parts[std::string(name)] = exportPart(name);
  }
  if (explorer_ != nullptr) parts[std::string(kExplorer)] = exportPart(kExplorer);
  // A sound chosen before the page connected is not played to it.
  parts[std::string(kSound)] = nullptr;
  return parts;
}

// Raising the flag makes the next message include the import part even when the running state did
// not change.
void ViewState::noteImportProgress(ImportProgress progress) {
  importProgress_ = progress;
  importChanged_ = true;
}

void ViewState::attachExports(OnlineImport& box, PictureExport& pictures) {
  onlineImport_ = &box;
  pictures_ = &pictures;
}

// JSON null for an unknown name or a part whose object is not attached.
StoredJson ViewState::exportPart(std::string_view name) const {
  if (name == kOnlineImport && onlineImport_ != nullptr) return onlineImportPart(*onlineImport_);
  if (name == kPictureExport && pictures_ != nullptr) return pictureExportPart(*pictures_);
  if (name == kExplorer && explorer_ != nullptr) return explorerPart(*explorer_, *controller_);
  return nullptr;
}

// `sentGameVersion_` starts empty, so the first check always sends the game. The sound is added
// only when one exists and its sequence differs from the sent one, which starts at 0. The import
// part goes out after new progress or when the running state flipped.
void ViewState::addPendingChanges(StoredJson& parts) {
  auto addIfMissing = [&](std::string_view name) {
    if (!parts.contains(name)) parts[std::string(name)] = part(name, std::nullopt);
  };
  if (sentGameVersion_ != controller_->game().version() || sentHeaders_ != controller_->game().headers()) {
    addIfMissing(kGame);
  }
  if (sound_->latest() && sound_->latest()->sequence != sentSoundSequence_) addIfMissing(kSound);
  if (archiveChanged_) addIfMissing(kArchive);
  if (importChanged_ || sentImporting_ != controller_->importing()) addIfMissing(kImport);
}

// For the game, the version and headers are recorded before building, so `addPendingChanges` sees
// them as sent. The toast argument matters only for the toasts part.
StoredJson ViewState::part(std::string_view name, const std::optional<Toast>& toast) {
  if (name == kGame) {
    sentGameVersion_ = controller_->game().version();
    sentHeaders_ = controller_->game().headers();
    return gamePart(controller_->game());
  }
  if (name == kPosition) return positionPart(*controller_, controller_->settings().get());
  if (name == kSettings) return settingsToJson(controller_->settings().get());
  if (name == kSettingsForm) return settingsFormPart(*core_);
  if (name == kAppearance) return appearancePart(controller_->appearance());
  if (name == kArchive) {
    archiveChanged_ = false;
    return archivePart();
  }
  // An array of zero or one toast; without a toast the page gets an empty list.
  if (name == kToasts) return toast ? StoredJson::array({toastJson(*toast)}) : StoredJson::array();
  if (name == kSound) {
    if (sound_->latest()) sentSoundSequence_ = sound_->latest()->sequence;
    return soundPart();
  }
  if (name == kShell)
    return StoredJson{{"tab", controller_->storedTab()}, {"dataFolder", controller_->dataFolder()}};
  if (name == kEngine) return enginePart(*core_);
  if (name == kAnalysis) return analysisPart(*core_);
  if (name == kClock) return clockPart(*core_);
  if (name == kEvals) return evalsPart(*controller_);
  if (name == kPlay) return playPart(*controller_);
  if (name == kOpenings) return openingsPart(*controller_);
  if (name == kRecord) return recordPart(*controller_);
  if (name == kFullAnalysis) return fullAnalysisPart(*core_);
  if (name == kReview) return reviewPart(*core_);
  if (name == kTraining) return trainingPart(*core_);
  if (name == kImport) {
    importChanged_ = false;
    sentImporting_ = controller_->importing();
    return importPart();
  }
  // Unknown names yield JSON null.
  return nullptr;
}

// One object per archived game, in the order `list()` returns them.
StoredJson ViewState::archivePart() const {
  StoredJson entries = StoredJson::array();
  for (const ArchiveEntry& entry : controller_->archive().list()) {
    entries.push_back(StoredJson{{"id", entry.id},
                                 {"savedAt", entry.savedAt},
                                 {"white", entry.white},
                                 {"black", entry.black},
                                 {"event", entry.event},
                                 {"date", entry.date},
                                 {"result", entry.result},
                                 {"plies", entry.plies},
                                 {"opening", entry.opening}});
  }
  return entries;
}

// Null until a sound has been chosen.
StoredJson ViewState::soundPart() const {
  const std::optional<ChosenSound>& latest = sound_->latest();
  if (!latest) return nullptr;
  return StoredJson{
      {"sequence", latest->sequence}, {"name", soundName(latest->kind)}, {"volume", latest->volume}};
}

// `running` is read live from the controller; `done` and `total` come from the last noted
// progress, so they may be stale once the import ends.
StoredJson ViewState::importPart() const {
  return StoredJson{{"running", controller_->importing()},
                    {"done", importProgress_.done},
                    {"total", importProgress_.total}};
}

}  // namespace quorvel::core
