#pragma once
// Brotli compression at the strongest setting; packing runs once per build, so time is cheap.

#include <string>
#include <string_view>

namespace quorvel::pack {

// Throws PackError when the encoder fails.
std::string brotliCompress(std::string_view bytes);

}  // namespace quorvel::pack
