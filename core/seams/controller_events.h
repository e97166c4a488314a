#pragma once
// The controller's events: their names, and the one argument any of them carries (a toast's record).
// Views subscribe by name, re-read the controller and redraw.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/event_channel.h"

namespace quorvel::core {

enum class ToastKind { Info, Error };

// "info" or "error".
std::string_view toastKindName(ToastKind kind);
// How long the shell shows a toast: errors longer, so they can be read in full.
std::int64_t toastDurationMs(ToastKind kind);

struct Toast {
  std::string text;
  ToastKind kind = ToastKind::Info;
  bool operator==(const Toast&) const = default;
};

// Every event but `toast` carries none.
using ControllerEvents = game::EventChannel<std::optional<Toast>>;

namespace controller_event {
inline constexpr std::string_view kPosition = "position";
inline constexpr std::string_view kEngine = "engine";
inline constexpr std::string_view kAnalysis = "analysis";
inline constexpr std::string_view kEvals = "evals";
inline constexpr std::string_view kReview = "review";
inline constexpr std::string_view kFullAnalysis = "fullAnalysis";
inline constexpr std::string_view kTraining = "training";
inline constexpr std::string_view kSettings = "settings";
inline constexpr std::string_view kClock = "clock";
inline constexpr std::string_view kOpenings = "openings";
inline constexpr std::string_view kToast = "toast";
}  // namespace controller_event

}  // namespace quorvel::core
