#pragma once
// Port: the files packed into the program (interface files, engine manifest, opening list).

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::core {

struct Resource {
  // The file's bytes, valid as long as the Resources object lives.
  std::string_view bytes;
  std::string_view contentType;
};

class Resources {
 public:
  virtual ~Resources() = default;
  // `path` is relative to the packed root, without a leading slash ("openings/openings.tsv").
  virtual std::optional<Resource> find(std::string_view path) = 0;
  // The file's bytes as a string of the caller's own, for a file read once: unlike `find`, this need
  // not keep the bytes for the rest of the run.
  virtual std::optional<std::string> copyOf(std::string_view path) {
    std::optional<Resource> file = find(path);
    if (!file) return std::nullopt;
    return std::string(file->bytes);
  }
};

}  // namespace quorvel::core
