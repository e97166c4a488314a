#pragma once
// The key-value store on disk: one file per key in one folder. Every write replaces its file atomically
// and durably (temporary file, fsync, rename, fsync of the folder), so after a crash or power loss a
// key holds its old or its new value, never a mix. The total size of the values is limited by a quota.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/key_value_store.h"
#include "host/storage/storage_location.h"

namespace quorvel::host {

class FileKeyValueStore final : public core::KeyValueStore {
 public:
  // Creates the folder (owner-only) when it is missing and deletes temporary files a crashed write
  // left behind. A folder that cannot be created or read is not an error here: every operation then
  // fails on its own.
  explicit FileKeyValueStore(std::filesystem::path folder,
                             std::uint64_t quotaBytes = kDefaultStorageQuotaBytes);

  std::optional<std::string> read(std::string_view key) override;
  core::WriteResult write(std::string_view key, std::string_view value) override;
  bool remove(std::string_view key) override;
  // The folder, under "~" when it lies in the home folder.
  std::string location() const override;

  // Keys become file names, so they are limited to letters, digits, '.', '_' and '-', must not start
  // with '.' (no hidden files, no "." or "..") and are at most 128 characters long.
  static bool isValidKey(std::string_view key);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  bool ensureFolder() const;
  void removeLeftoverTemporaries() const;
  // Sum of the sizes of all stored values except `key`'s; none when the folder cannot be listed.
  std::optional<std::uint64_t> sizeOfOtherValues(std::string_view key) const;
  core::WriteResult replaceFile(const std::filesystem::path& target, std::string_view value) const;
  bool syncFolder() const;

  std::filesystem::path folder_;
  std::uint64_t quotaBytes_;
};

// The store in the user's data folder with the quota of the environment; none when there is no home.
std::optional<FileKeyValueStore> openDefaultFileStore();

}  // namespace quorvel::host
