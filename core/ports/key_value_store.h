#pragma once
// Port: the program's persistent key-value storage (text values under text keys), with a quota.
// Implementations never throw: a read gives none on any failure, a write reports why it failed, a
// removal reports success.

#include <optional>
#include <string>
#include <string_view>

#include "core/ports/write_failure.h"

namespace quorvel::core {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<std::string> read(std::string_view key) = 0;
  // A failed write (the quota would be exceeded, the disk is full, the folder may not be written)
  // leaves the old value, if any, as it was.
  virtual WriteResult write(std::string_view key, std::string_view value) = 0;
  virtual bool remove(std::string_view key) = 0;
  // Where the values live, as the user would look for them (a folder); empty when there is no such place.
  virtual std::string location() const { return {}; }
};

}  // namespace quorvel::core
