#pragma once
// Milliseconds since the epoch, for the times the stores record.

#include <cstdint>
#include <functional>

namespace quorvel::core {

using WallClock = std::function<std::int64_t()>;

}  // namespace quorvel::core
