#pragma once
// Randomness from the operating system's cryptographic generator: the core's random source and the
// per-run key that every page message must carry.

#include <cstdint>
#include <string>

#include "core/ports/random_source.h"

namespace quorvel::host {

class SystemRandom final : public core::RandomSource {
 public:
  double nextDouble() override;
  std::uint64_t nextUint64() override;
};

// 32 random bytes as 64 lower-case hexadecimal digits.
std::string newRunKey();

}  // namespace quorvel::host
