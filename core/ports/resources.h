#pragma once
// Port: the files packed into the program (interface files, engine manifest, opening list).

#include <optional>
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
};

}  // namespace quorvel::core
