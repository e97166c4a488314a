/*
 * Works out the clock of a new game by passing the preset's stored text, the custom base and the
 * increment to the engine layer's conversion.
 */
#include "core/settings/time_control.h"

#include "core/settings/settings_table.h"

namespace quorvel::core {

std::optional<TimeControl> plannedControl(const Settings& settings) {
  if (!settings.clockOn || settings.mode == Mode::Analysis) return std::nullopt;
  return timeControlFromPreset(settingText(settings.clockPreset), settings.clockBase, settings.clockInc);
}

}  // namespace quorvel::core
