/*
 * Reduces the UCI options an engine announced to the ranges the settings offer. limitsOf looks up
 * Hash, Threads, UCI_Elo and UCI_LimitStrength by exact name, and a missing option leaves the
 * EngineLimits defaults in place. hashToSend reuses limitsOf to clamp the user's hash setting
 * before it is sent.
 */
#include "engine/engine_limits.h"

#include <algorithm>
#include <cmath>

namespace quorvel::engine {
namespace {

const EngineOption* find(const std::map<std::string, EngineOption, std::less<>>& options,
                         std::string_view name) {
  auto found = options.find(name);
  return found == options.end() ? nullptr : &found->second;
}

// Truncates toward zero and clamps to ±1e9 before the cast so that an outsized announced value
// cannot overflow int: 2.9 gives 2, -1e12 gives -1e9.
int whole(double value) {
  return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

}  // namespace

int threadsOffered(int engineMax, unsigned processors) {
  // Capping at 1024 before the cast keeps the unsigned value within int, and 0 (unknown) becomes
  // 1. With engineMax 1024 and 8 processors this gives min(32, 1024, 8) = 8.
  const int machine = std::max(1, static_cast<int>(std::min(processors, 1024u)));
  return std::max(1, std::min({kThreadsCeiling, engineMax, machine}));
}

EngineLimits limitsOf(const std::map<std::string, EngineOption, std::less<>>& options, unsigned processors) {
  EngineLimits limits;
  if (const EngineOption* hash = find(options, "Hash")) {
    if (hash->min) limits.hashMin = std::max(1, whole(*hash->min));
    if (hash->max) limits.hashMax = std::clamp(whole(*hash->max), 1, kHashCeilingMb);
    // An announced minimum above the clamped maximum is pulled down to it: min 1024, max 33554432
    // gives 512..512.
    limits.hashMin = std::min(limits.hashMin, limits.hashMax);
  }
  if (const EngineOption* threads = find(options, "Threads")) {
    // A Threads option without a max counts as single-threaded, so threadsMax keeps its default of
    // 1.
    const int engineMax = threads->max ? whole(*threads->max) : 1;
    limits.threadsSupported = engineMax > 1;
    if (limits.threadsSupported) limits.threadsMax = threadsOffered(engineMax, processors);
  }
  if (const EngineOption* elo = find(options, "UCI_Elo")) {
    // The range is kept only when both bounds are present and ordered; otherwise eloMin and eloMax
    // both stay none.
    if (elo->min && elo->max && *elo->min <= *elo->max) {
      limits.eloMin = whole(*elo->min);
      limits.eloMax = whole(*elo->max);
    }
  }
  // Only the option's presence counts; its type is not checked.
  limits.limitStrength = find(options, "UCI_LimitStrength") != nullptr;
  return limits;
}

int hashToSend(int setting, const std::map<std::string, EngineOption, std::less<>>& options) {
  // The processor count does not affect the hash fields, so 1 is passed. Without a Hash option, a
  // setting of 1024 is sent as 512.
  const EngineLimits limits = limitsOf(options, 1);
  return std::clamp(setting, limits.hashMin, limits.hashMax);
}

}  // namespace quorvel::engine
