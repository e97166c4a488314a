#pragma once
// The controller's view of its storage: every write goes through to the store, and the error of the last
// one that failed is kept, so a message about a failed save can say why it failed.

#include <optional>
#include <string>
#include <string_view>

#include "core/ports/key_value_store.h"

namespace quorvel::core {

class WatchedStore final : public KeyValueStore {
 public:
  // `inner` must outlive this object.
  explicit WatchedStore(KeyValueStore& inner) : inner_(&inner) {}

  std::optional<std::string> read(std::string_view key) override { return inner_->read(key); }
  WriteResult write(std::string_view key, std::string_view value) override {
    WriteResult result = inner_->write(key, value);
    if (result) {
      lastError_.reset();
    } else {
      lastError_ = result.error();
    }
    return result;
  }
  bool remove(std::string_view key) override { return inner_->remove(key); }
  std::string location() const override { return inner_->location(); }

  // Why the last write failed; none after a write that succeeded (a caller may also fail before
  // writing, e.g. on a value that is not valid text).
  const std::optional<WriteError>& lastError() const { return lastError_; }
  // The reason for the user, naming the data folder: "disco pieno (cartella …)".
  std::string problemText() const;

 private:
  KeyValueStore* inner_;
  std::optional<WriteError> lastError_;
};

}  // namespace quorvel::core
