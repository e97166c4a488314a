#include "core/controller/time_control.h"

#include <array>
#include <cmath>

namespace quorvel::core {
namespace {

struct Preset {
  std::string_view name;
  int baseMinutes;
  int incSeconds;
};

constexpr std::array<Preset, 4> kPresets{{{"1+0", 1, 0}, {"3+2", 3, 2}, {"5+0", 5, 0}, {"10+5", 10, 5}}};

std::int64_t roundedMs(double value) {
  return static_cast<std::int64_t>(std::llround(value));
}

}  // namespace

TimeControl timeControlFromPreset(std::string_view preset, double customBaseMinutes,
                                  double customIncSeconds) {
  double minutes = customBaseMinutes;
  double seconds = customIncSeconds;
  for (const Preset& known : kPresets) {
    if (known.name == preset) {
      minutes = known.baseMinutes;
      seconds = known.incSeconds;
    }
  }
  return TimeControl{roundedMs(minutes * 60000), roundedMs(seconds * 1000)};
}

std::string timeControlText(const TimeControl& control) {
  const auto seconds = [](std::int64_t ms) { return std::llround(static_cast<double>(ms) / 1000); };
  return std::to_string(seconds(control.baseMs)) + "+" + std::to_string(seconds(control.incMs));
}

std::optional<TimeControl> plannedControl(const Settings& settings) {
  if (!settings.clockOn || settings.mode == "analysis") return std::nullopt;
  return timeControlFromPreset(settings.clockPreset, settings.clockBase, settings.clockInc);
}

}  // namespace quorvel::core
