#pragma once
// Time controls of the game clock: the presets, their text form for the TimeControl header and back, and
// the clock's text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::engine {

struct TimeControl {
  std::int64_t baseMs = 0;
  std::int64_t incMs = 0;
  bool operator==(const TimeControl&) const = default;
};

struct ClockPreset {
  std::string_view name;  // also the button's label
  int baseMinutes;
  int incSeconds;
};

inline constexpr std::array<ClockPreset, 4> kClockPresets{
    {{"1+0", 1, 0}, {"3+2", 3, 2}, {"5+0", 5, 0}, {"10+5", 10, 5}}};

// "1+0", "3+2", "5+0" or "10+5"; any other preset (`custom`) uses the given minutes and seconds.
TimeControl timeControlFromPreset(std::string_view preset, double customBaseMinutes, double customIncSeconds);
// Base seconds "+" increment seconds, e.g. "300+0".
std::string timeControlText(const TimeControl& control);
// "300" or "300+3" (seconds, the first above 0); anything else is none.
std::optional<TimeControl> timeControlFromText(std::string_view text);
// "0:09.9" below ten seconds, "5:00", "1:02:03"; negative times show as 0.
std::string clockText(std::int64_t ms);

// The most the engine may think about one move with `remainingMs` on its clock, sent as "movetime" beside
// the clock times: the engine still manages its own time within it. A weakened engine plays at a human
// pace, so its bound is tighter (at 3+2, about 5 s a move where it would otherwise take 20 s and more).
std::int64_t moveTimeBound(std::int64_t remainingMs, std::int64_t incMs, bool weakened);

}  // namespace quorvel::engine
