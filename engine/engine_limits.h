#pragma once
// The limits an engine announced in its options, as the settings panels offer them: hash size, thread
// count, the rating range of limited strength.

#include <map>
#include <optional>
#include <string>

#include "engine/uci_messages.h"

namespace quorvel::engine {

struct EngineLimits {
  int hashMin = 1;
  int hashMax = 512;
  bool threadsSupported = false;
  int threadsMax = 1;
  std::optional<int> eloMin, eloMax;  // the engine's "UCI_Elo" range
  bool limitStrength = false;         // it offers "UCI_LimitStrength"
  bool operator==(const EngineLimits&) const = default;
};

inline constexpr int kHashCeilingMb = 512;
inline constexpr int kThreadsCeiling = 32;

// The thread counts offered for an engine that runs up to `engineMax` threads, on a machine with
// `processors` logical processors (0 when unknown counts as 1): 1 to the returned maximum.
int threadsOffered(int engineMax, unsigned processors);
// `processors` is the machine's logical processor count (0 when unknown counts as 1).
EngineLimits limitsOf(const std::map<std::string, EngineOption, std::less<>>& options, unsigned processors);
// The hash setting as sent: clamped to the engine's announced range (1..512 without one).
int hashToSend(int setting, const std::map<std::string, EngineOption, std::less<>>& options);

}  // namespace quorvel::engine
