#pragma once
// Reading the path of a request for a packed file.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::host {

// The packed path a request target names, without its leading "/" ("" for the root): the query and
// fragment are dropped and percent escapes decoded. None for a malformed escape, a NUL byte, or a ".."
// segment once decoded ("%2e%2e" climbs as well as "..").
std::optional<std::string> requestedPath(std::string_view target);

}  // namespace quorvel::host
