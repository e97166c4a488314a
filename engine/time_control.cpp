/*
 * Converts time controls between the presets, the "base+increment" seconds text and milliseconds,
 * formats the clock's display and bounds the engine's time for one move. All internal values are
 * in milliseconds.
 */
#include "engine/time_control.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvel::engine {
namespace {

// llround rounds halves away from zero, so 0.0005 minutes gives 30 ms.
std::int64_t roundedMs(double value) {
  return static_cast<std::int64_t>(std::llround(value));
}

std::string_view trim(std::string_view text) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// One or more digits, within a sane range (a day of base time at most is far above any real control).
std::optional<std::int64_t> digits(std::string_view text) {
  // At most nine digits and no sign, so the value stays below 1e9 and its product with 1000 fits
  // easily in int64.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  // Every character has already been checked to be a digit, so the result of from_chars is not
  // needed.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

TimeControl timeControlFromPreset(std::string_view preset, double customBaseMinutes,
                                  double customIncSeconds) {
  double minutes = customBaseMinutes;
  double seconds = customIncSeconds;
  // A name that matches no preset keeps the custom values: "3+2" gives 180000 and 2000 ms,
  // "custom" with 7.5 and 3 gives 450000 and 3000 ms.
  for (const ClockPreset& known : kClockPresets) {
    if (known.name == preset) {
      minutes = known.baseMinutes;
      seconds = known.incSeconds;
    }
  }
  return TimeControl{roundedMs(minutes * 60000), roundedMs(seconds * 1000)};
}

std::string timeControlText(const TimeControl& control) {
  // Whole seconds rounded half up, so a 1500 ms base is written "2" and the 1+0 preset is written
  // "60+0".
  const auto seconds = [](std::int64_t ms) { return std::llround(static_cast<double>(ms) / 1000); };
  return std::to_string(seconds(control.baseMs)) + "+" + std::to_string(seconds(control.incMs));
}

std::optional<TimeControl> timeControlFromText(std::string_view text) {
  text = trim(text);
  const std::size_t plus = text.find('+');
  // Without a '+', substr(0, npos) is the whole text. Spaces inside are not allowed: "300 + 3"
  // fails, while "300+" fails on its empty increment.
  const std::optional<std::int64_t> base = digits(text.substr(0, plus));
  if (!base || *base <= 0) return std::nullopt;
  std::int64_t increment = 0;
  if (plus != std::string_view::npos) {
    const std::optional<std::int64_t> inc = digits(text.substr(plus + 1));
    if (!inc) return std::nullopt;
    increment = *inc;
  }
  return TimeControl{*base * 1000, increment * 1000};
}

std::string clockText(std::int64_t ms) {
  const std::int64_t t = ms < 0 ? 0 : ms;
  char text[32];
  // Tenths are truncated, not rounded: 9870 ms gives tenths 98 and the text "0:09.8".
  if (t < 10000) {
    const std::int64_t tenths = t / 100;
    std::snprintf(text, sizeof text, "0:0%lld.%lld", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    return text;
  }
  const std::int64_t s = t / 1000;
  // 3723000 ms gives 1:02:03 and 300000 ms gives 5:00; without hours the minutes are below 60.
  const long long hours = s / 3600, minutes = (s / 60) % 60, seconds = s % 60;
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes, seconds);
  }
  return text;
}

std::int64_t moveTimeBound(std::int64_t remainingMs, std::int64_t incMs, bool weakened) {
  constexpr std::int64_t kFullStrengthMoves = 20;
  constexpr std::int64_t kWeakenedMoves = 40;
  constexpr std::int64_t kFloorMs = 20;
  const std::int64_t remaining = std::max<std::int64_t>(0, remainingMs);
  const std::int64_t increment = std::max<std::int64_t>(0, incMs);
  // At 3+2 with 180000 ms left, full strength gives 180000/20 + 2000 = 11000 ms and weakened gives
  // 180000/40 + 1000 = 5500 ms.
  const std::int64_t bound =
      weakened ? remaining / kWeakenedMoves + increment / 2 : remaining / kFullStrengthMoves + increment;
  // Never more than most of what is left, whatever the increment.
  return std::max(kFloorMs, std::min(bound, remaining * 3 / 4));
}

}  // namespace quorvel::engine
