/*
 * Derives the control a new game will use from the clock settings.
 */
#include "core/controller/time_control.h"

namespace quorvel::core {

std::optional<TimeControl> plannedControl(const Settings& settings) {
  // In these cases there is no control, so no TimeControl header is written.
  if (!settings.clockOn || settings.mode == "analysis") return std::nullopt;
  return timeControlFromPreset(settings.clockPreset, settings.clockBase, settings.clockInc);
}

}  // namespace quorvel::core
