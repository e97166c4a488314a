#include "host/app/system_random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quorvel::host {
namespace {

// getrandom only fails for bad arguments or before the kernel's pool is ready, where it blocks instead;
// a program that cannot draw a key must not run with a guessable one.
void fillRandom(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

std::uint64_t SystemRandom::nextUint64() {
  std::uint64_t value = 0;
  fillRandom(&value, sizeof value);
  return value;
}

double SystemRandom::nextDouble() {
  // 53 random bits: every double in [0, 1) on the 2^-53 grid is equally likely.
  return static_cast<double>(nextUint64() >> 11) * 0x1.0p-53;
}

std::string newRunKey() {
  std::array<unsigned char, 32> bytes{};
  fillRandom(bytes.data(), bytes.size());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    key.push_back(kDigits[byte >> 4]);
    key.push_back(kDigits[byte & 0xF]);
  }
  return key;
}

}  // namespace quorvel::host
