#pragma once
// Time controls of the game clock: the presets, their text form for the TimeControl header, and the
// control a new game will be played with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/settings.h"

namespace quorvel::core {

struct TimeControl {
  std::int64_t baseMs = 0;
  std::int64_t incMs = 0;
  bool operator==(const TimeControl&) const = default;
};

// "1+0", "3+2", "5+0" or "10+5"; any other preset (`custom`) uses the given minutes and seconds.
TimeControl timeControlFromPreset(std::string_view preset, double customBaseMinutes, double customIncSeconds);
// Base seconds "+" increment seconds, e.g. "300+0".
std::string timeControlText(const TimeControl& control);
// None when the clock is off or the mode is `analysis`.
std::optional<TimeControl> plannedControl(const Settings& settings);

}  // namespace quorvel::core
