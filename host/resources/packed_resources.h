#pragma once
// The packed files as the core sees them. A file is decompressed the first time it is asked for and
// kept, so every view handed out stays valid as long as this object lives.

#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/ports/resources.h"
#include "host/resources/packed_file.h"

namespace quorvel::host {

class PackedResources final : public core::Resources {
 public:
  // `table` must outlive this object (the generated table lives as long as the program).
  explicit PackedResources(std::span<const PackedFile> table = packedFiles());

  // None for a path the table does not hold, or whose stream does not decompress to its recorded size.
  // Safe to call from several threads.
  std::optional<core::Resource> find(std::string_view path) override;
  // Decompresses the file afresh unless `find` already holds it; nothing is kept.
  std::optional<std::string> copyOf(std::string_view path) override;

 private:
  struct Entry {
    const PackedFile* file;
    std::optional<std::string> bytes;  // filled on first request, never changed afterwards
  };

  std::mutex mutex_;
  std::map<std::string_view, Entry, std::less<>> entries_;  // keyed by the path without its leading "/"
};

}  // namespace quorvel::host
