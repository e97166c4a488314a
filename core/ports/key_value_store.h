#pragma once
// Port: the program's persistent key-value storage (text values under text keys), with a quota.
// Implementations never throw: a read gives none on any failure, a write or removal reports success.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::core {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<std::string> read(std::string_view key) = 0;
  // False when the value could not be stored (for example the quota would be exceeded); the old
  // value, if any, is then left as it was.
  virtual bool write(std::string_view key, std::string_view value) = 0;
  virtual bool remove(std::string_view key) = 0;
};

}  // namespace quorvel::core
