#pragma once
// Reads a whole file, opened close-on-exec so that no child started meanwhile on another thread inherits
// it (the standard streams open without that flag).

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel::host {

// None when the file cannot be opened or read, or holds more than `limit` bytes.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit);

}  // namespace quorvel::host
