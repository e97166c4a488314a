#pragma once
// Port: randomness (fair choices, Chess960 position numbers, game ids).

#include <cstdint>

namespace quorvel::core {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [0, 1).
  virtual double nextDouble() = 0;
  // Uniform over all 64-bit values.
  virtual std::uint64_t nextUint64() = 0;
};

}  // namespace quorvel::core
