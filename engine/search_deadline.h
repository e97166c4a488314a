#pragma once
// How long a search may take before the engine is taken to be stuck. A search bounded by time has a hard
// deadline well past its bound; one bounded by depth or nodes only has no time bound of its own, so it is
// stuck when the engine says nothing for a long while (engines report every iteration, and every few
// seconds while one runs). An infinite search runs until it is stopped.

#include <cstdint>
#include <optional>

#include "engine/uci_messages.h"

namespace quorvel::engine {

struct SearchDeadline {
  // From the search's start; none without a time bound.
  std::optional<std::int64_t> totalMs;
  // Without any line from the engine; none for an infinite search.
  std::optional<std::int64_t> silentMs;
  bool operator==(const SearchDeadline&) const = default;
};

inline constexpr std::int64_t kDeadlineGraceMs = 5000;
inline constexpr std::int64_t kSilentSearchMs = 60000;

// `turn` is the side to move ('w' or 'b'): its clock time bounds a search without a move time.
SearchDeadline searchDeadline(const SearchLimits& limits, char turn);

}  // namespace quorvel::engine
