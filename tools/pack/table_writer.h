#pragma once
// Writes the packed table as C++ source for host/resources/packed_file.h.

#include <cstddef>
#include <ostream>
#include <span>
#include <string>

namespace quorvel::pack {

struct PackedData {
  std::string packedPath;
  std::string compressed;
  std::size_t originalSize = 0;
};

// Each file becomes one string literal of escaped bytes: compilers read those an order of magnitude
// faster than brace lists of numbers, and no separate binary file has to follow the source around.
void writeTableSource(std::ostream& out, std::span<const PackedData> files);

}  // namespace quorvel::pack
