/*
 * Maps a toast kind to its page name and display time; every kind but Error counts as info.
 */
#include "core/seams/controller_events.h"

namespace quorvel::core {

std::string_view toastKindName(ToastKind kind) {
  return kind == ToastKind::Error ? "error" : "info";
}

std::int64_t toastDurationMs(ToastKind kind) {
  return kind == ToastKind::Error ? 7000 : 3500;
}

}  // namespace quorvel::core
