#pragma once
// One file of the table compiled into the program. The table itself is generated at build time by
// tools/pack from the interface bundle, the icons, the piece images and the opening list.

#include <cstddef>
#include <span>
#include <string_view>

namespace quorvel::host {

struct PackedFile {
  std::string_view path;        // absolute: "/index.html"
  std::string_view compressed;  // one Brotli stream
  std::size_t size = 0;         // bytes once decompressed
};

// The generated table, sorted by path.
std::span<const PackedFile> packedFiles();

}  // namespace quorvel::host
