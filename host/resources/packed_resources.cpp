/*
 * Serves the generated table as core Resources, decompressing each file with Brotli on first use
 * and caching it under a mutex. copyOf is for callers that want their own copy without holding the
 * lock during decompression.
 */
#include "host/resources/packed_resources.h"

#include <brotli/decode.h>

#include <cstdint>

#include "host/resources/content_type.h"

namespace quorvel::host {
namespace {

std::optional<std::string> decompress(const PackedFile& file) {
  // The buffer is exactly the recorded size. decodedSize goes in as that capacity and comes back
  // as the count written, so a shorter stream fails the check below.
  std::string bytes(file.size, '\0');
  std::size_t decodedSize = bytes.size();
  const auto result = BrotliDecoderDecompress(file.compressed.size(),
                                              reinterpret_cast<const std::uint8_t*>(file.compressed.data()),
                                              &decodedSize, reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file.size) return std::nullopt;
  return bytes;
}

}  // namespace

PackedResources::PackedResources(std::span<const PackedFile> table) {
  for (const PackedFile& file : table) {
    std::string_view key = file.path;
    if (key.starts_with('/')) key.remove_prefix(1);
    // Keys are views into the table and stay valid because the table outlives this object. With
    // duplicate paths, emplace keeps the first.
    entries_.emplace(key, Entry{&file, std::nullopt});
  }
}

std::optional<core::Resource> PackedResources::find(std::string_view path) {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end()) return std::nullopt;
  Entry& entry = found->second;
  if (!entry.bytes) {
    // Decompression runs under the lock, so concurrent callers of the same file wait for one
    // result. A failure is not cached and is tried again on the next request.
    entry.bytes = decompress(*entry.file);
    if (!entry.bytes) return std::nullopt;
  }
  // The Resource views the cached string; map nodes never move and `bytes` is never reset, so the
  // view stays valid.
  return core::Resource{*entry.bytes, contentTypeFor(entry.file->path)};
}

std::optional<std::string> PackedResources::copyOf(std::string_view path) {
  const PackedFile* file = nullptr;
  {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end()) return std::nullopt;
    // A file already cached is copied out while the lock is held; otherwise only the table pointer
    // leaves the lock.
    if (found->second.bytes) return found->second.bytes;
    file = found->second.file;
  }
  // Workers ask for copies: the main loop's `find` never waits for their decompression.
  return decompress(*file);
}

}  // namespace quorvel::host
