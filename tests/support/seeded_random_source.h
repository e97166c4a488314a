#pragma once
// Reproducible randomness: a seeded generator, preceded by any values the test queued.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

#include "core/ports/random_source.h"

namespace quorvel::testing {

class SeededRandomSource final : public core::RandomSource {
 public:
  explicit SeededRandomSource(std::uint64_t seed = 1) : engine_(seed) {}

  double nextDouble() override {
    if (!queuedDoubles_.empty()) {
      const double value = queuedDoubles_.front();
      queuedDoubles_.pop_front();
      return value;
    }
    // The top 53 bits give every representable step of [0, 1) with equal weight.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
  }
  std::uint64_t nextUint64() override { return engine_(); }

  // The next calls of nextDouble return these values, in order (each should lie in [0, 1)).
  void queueDoubles(std::initializer_list<double> values) {
    queuedDoubles_.insert(queuedDoubles_.end(), values);
  }

 private:
  std::mt19937_64 engine_;
  std::deque<double> queuedDoubles_;
};

}  // namespace quorvel::testing
