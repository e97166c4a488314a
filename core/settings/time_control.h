#pragma once
// The time control a new game will be played with. The controls themselves, their presets and texts live
// with the engine layer's clock arithmetic.

#include <optional>

#include "core/settings/settings.h"
#include "engine/time_control.h"

namespace quorvel::core {

using engine::TimeControl;
using engine::timeControlFromPreset;
using engine::timeControlText;

// None when the clock is off or the mode is `analysis`.
std::optional<TimeControl> plannedControl(const Settings& settings);

}  // namespace quorvel::core
