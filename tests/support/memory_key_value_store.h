#pragma once
// An in-memory key-value store with a quota on the total size of keys and values, a switch that makes
// every operation fail (writes with a chosen error), and a count of successful writes (to check that nothing
// was written).

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/ports/key_value_store.h"

namespace quorvel::testing {

class MemoryKeyValueStore final : public core::KeyValueStore {
 public:
  std::optional<std::string> read(std::string_view key) override {
    if (failing_) return std::nullopt;
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

  core::WriteResult write(std::string_view key, std::string_view value) override {
    if (failing_) return failure_;
    auto found = values_.find(key);
    const std::size_t previous = found == values_.end() ? 0 : found->first.size() + found->second.size();
    if (usedBytes() - previous + key.size() + value.size() > quotaBytes_) {
      return core::WriteError{core::WriteFailure::QuotaExceeded, {}};
    }
    values_.insert_or_assign(std::string(key), std::string(value));
    ++writeCount_;
    return {};
  }

  bool remove(std::string_view key) override {
    if (failing_) return false;
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
    return true;
  }

  void setQuotaBytes(std::size_t bytes) { quotaBytes_ = bytes; }
  // While failing, every write reports `error`.
  void setFailing(bool failing, core::WriteError error = {core::WriteFailure::Other, "I/O error"}) {
    failing_ = failing;
    failure_ = std::move(error);
  }
  void setLocation(std::string folder) { location_ = std::move(folder); }
  std::string location() const override { return location_; }

  std::size_t usedBytes() const {
    std::size_t total = 0;
    for (const auto& [key, value] : values_) total += key.size() + value.size();
    return total;
  }
  std::size_t writeCount() const { return writeCount_; }
  // Direct access, bypassing the quota and the failure switch.
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }
  void put(std::string key, std::string value) { values_.insert_or_assign(std::move(key), std::move(value)); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::size_t quotaBytes_ = std::numeric_limits<std::size_t>::max();
  bool failing_ = false;
  core::WriteError failure_;
  std::string location_;
  std::size_t writeCount_ = 0;
};

}  // namespace quorvel::testing
