/*
 * Derives the watchdog limits of a search from its go limits. The smaller of the move time and the
 * mover's clock sets the total limit, and every bounded search also gets the silence limit.
 */
#include "engine/search_deadline.h"

#include <algorithm>
#include <cmath>

namespace quorvel::engine {

SearchDeadline searchDeadline(const SearchLimits& limits, char turn) {
  // "go" without any bound is sent as an infinite search.
  if (limits.infinite ||
      (!limits.depth && !limits.nodes && !limits.movetime && !limits.wtime && !limits.btime)) {
    return {};
  }
  std::optional<std::int64_t> bound;
  if (limits.movetime) bound = std::max<long long>(0, *limits.movetime);
  const std::optional<double>& clock = turn == 'b' ? limits.btime : limits.wtime;
  if (clock && std::isfinite(*clock)) {
    const auto left = static_cast<std::int64_t>(std::clamp(*clock, 0.0, 1e12));
    bound = bound ? std::min(*bound, left) : left;
  }
  SearchDeadline deadline{std::nullopt, kSilentSearchMs};
  // Twice the bound plus the grace: movetime 1000 with wtime 30000 for white gives 7000 ms in
  // total, with 60000 ms of silence allowed.
  if (bound) deadline.totalMs = 2 * *bound + kDeadlineGraceMs;
  return deadline;
}

}  // namespace quorvel::engine
