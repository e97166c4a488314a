#pragma once
// The headers every answer of the asset server carries: the content-security policy and cross-origin
// isolation, which the multi-threaded engine build needs (shared memory between workers).

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::host {

// The two online services the page imports games from.
inline constexpr std::string_view kLichessOrigin = "https://lichess.org";
inline constexpr std::string_view kChessComApiOrigin = "https://api.chess.com";

struct HeaderField {
  std::string name;
  std::string value;
  bool operator==(const HeaderField&) const = default;
};

// `extraConnectSource` is one more source the page may connect to (serve mode's own WebSocket
// origin), or empty. Throws std::invalid_argument when it is not a single source expression, since it
// would otherwise be able to add directives of its own.
std::string contentSecurityPolicy(std::string_view extraConnectSource = {});

std::vector<HeaderField> securityHeaders(std::string_view extraConnectSource = {});

}  // namespace quorvel::host
