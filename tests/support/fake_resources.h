/*
 * Test files live in a path-keyed map that `add` fills and `find` reads; adding at a path already
 * present replaces both the bytes and the content type stored there.
 */
#pragma once
// Packed files given by the test.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/ports/resources.h"

namespace quorvel::testing {

class FakeResources final : public core::Resources {
 public:
  void add(std::string path, std::string bytes, std::string contentType = "text/plain; charset=utf-8") {
    files_.insert_or_assign(std::move(path), File{std::move(bytes), std::move(contentType)});
  }

  std::optional<core::Resource> find(std::string_view path) override {
    auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return core::Resource{found->second.bytes, found->second.contentType};
  }

 private:
  struct File {
    std::string bytes;
    std::string contentType;
  };
  // std::less<> is a transparent comparator, so `find` can look up a string_view path without
  // first building a std::string.
  std::map<std::string, File, std::less<>> files_;
};

}  // namespace quorvel::testing
