// Reactions to settings changes, the page's appearance, and keeping the game in progress saved.

#include <algorithm>
#include <utility>

#include "core/controller/app_controller.h"
#include "core/storage/storage_keys.h"

namespace quorvel::core {
namespace {

bool contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

void AppController::onSettingsChange(const std::vector<std::string>& keys) {
  if (contains(keys, "mode")) {
    const Settings settings = settings_.get();
    // Analysis mode forces analysis on. In Play mode a fixed player colour is adopted, while
    // Random keeps the current side. The board then faces the user's side.
    if (settings.mode == Mode::Analysis && !settings.analysisOn) {
      settings_.set(StoredJson{{"analysisOn", true}});
    } else if (settings.mode == Mode::Play) {
      if (settings.playerColor != PlayerColor::Random)
        humanColor_ = settings.playerColor == PlayerColor::Black ? 'b' : 'w';
      orientation_ = humanColor_ == 'b' ? Orientation::Black : Orientation::White;
    }
  }
  if (seams_.engine && (contains(keys, "hash") || contains(keys, "threads"))) seams_.engine->applyOptions();
  // Any key starting with "clock" counts, alongside a mode change, as a reason to tell the clock.
  const bool clockKeyChanged =
      std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return key.starts_with("clock"); });
  if (seams_.clock && (contains(keys, "mode") || clockKeyChanged)) seams_.clock->onSettingsChange();
  // Whatever changed, the appearance, the settings and position events, and the engine sync all
  // follow.
  applyAppearance();
  emit(controller_event::kSettings);
  emit(controller_event::kPosition);
  if (seams_.engine) seams_.engine->sync();
}

void AppController::applyAppearance() {
  appearance_ = pageAppearanceOf(settings_.get());
}

StoredJson AppController::currentRecord() const {
  std::optional<StoredJson> clock;
  // The clock's saved form goes into the record only when a clock exists.
  if (seams_.clock) clock = seams_.clock->savedForm();
  return currentGameRecord(state_, orientation_, humanColor_, clock);
}

void AppController::scheduleSave(std::int64_t delayMs) {
  autosave_.schedule(delayMs);
}

void AppController::saveNow() {
  autosave_.saveNow();
}

PageVisibility::Page AppController::addPage(bool hidden) {
  const bool wasHidden = pageHidden();
  const PageVisibility::Page page = visibility_.add(hidden);
  // The engine is synced only when the overall hidden state flips, not on every page change.
  if (pageHidden() != wasHidden && seams_.engine) seams_.engine->sync();
  return page;
}

void AppController::onVisibilityChange(PageVisibility::Page page, bool hidden) {
  const bool wasHidden = pageHidden();
  // A `set` that reports no change leaves everything as is.
  if (!visibility_.set(page, hidden)) return;
  // Hiding saves at once instead of waiting for a pending timer.
  if (hidden) saveNow();
  if (pageHidden() != wasHidden && seams_.engine) seams_.engine->sync();
}

void AppController::removePage(PageVisibility::Page page) {
  const bool wasHidden = pageHidden();
  visibility_.remove(page);
  if (pageHidden() != wasHidden && seams_.engine) seams_.engine->sync();
}

void AppController::resetAllData() {
  // Saving stops first, so no pending or hide-triggered save can write the current game back
  // before the restart.
  autosave_.stopForGood();
  for (const std::string_view key : kAllStorageKeys) removeStored(storage_, key);
  page_.restart();
}

std::string AppController::storedTab() const {
  const std::optional<std::string> stored = storage_.read(kTabKey);
  // A missing or unknown stored tab falls back to the first side tab.
  if (stored && std::find(kSideTabs.begin(), kSideTabs.end(), *stored) != kSideTabs.end()) return *stored;
  return std::string(kSideTabs.front());
}

bool AppController::storeTab(std::string_view tab) {
  if (std::find(kSideTabs.begin(), kSideTabs.end(), tab) == kSideTabs.end()) return false;
  // While resetting, a valid tab still returns true but is not written.
  if (!resetting()) storage_.write(kTabKey, tab);
  return true;
}

}  // namespace quorvel::core
