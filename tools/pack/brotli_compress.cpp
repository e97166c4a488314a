/*
 * Compresses a byte buffer with Brotli at maximum quality into a string cut to the compressed
 * length.
 */
#include "tools/pack/brotli_compress.h"

#include <brotli/encode.h>

#include <cstdint>

#include "tools/pack/pack_error.h"

namespace quorvel::pack {

std::string brotliCompress(std::string_view bytes) {
  // The encoder's worst-case bound; zero means the input is too large to bound.
  std::size_t capacity = BrotliEncoderMaxCompressedSize(bytes.size());
  if (capacity == 0) throw PackError("file too large to compress");
  std::string compressed(capacity, '\0');
  const bool ok =
      BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &capacity,
                            reinterpret_cast<std::uint8_t*>(compressed.data())) == BROTLI_TRUE;
  if (!ok) throw PackError("Brotli compression failed");
  // The encoder lowered capacity to the bytes it wrote, so the slack is cut off.
  compressed.resize(capacity);
  return compressed;
}

}  // namespace quorvel::pack
