/*
 * Works out the storage folder and the quota from environment values: pure functions take the
 * values as arguments, and thin wrappers read them with getenv.
 */
#include "host/storage/storage_location.h"

#include <charconv>
#include <cstdlib>

namespace quorvel::host {
namespace {

std::optional<std::filesystem::path> absoluteFolder(const char* value) {
  // A null or relative value gives none; an empty value is not absolute, so it gives none too.
  if (value == nullptr) return std::nullopt;
  std::filesystem::path folder(value);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> storageFolderFor(const char* xdgDataHome, const char* home) {
  if (auto dataHome = absoluteFolder(xdgDataHome)) return *dataHome / "quorvel-gui";
  if (auto homeFolder = absoluteFolder(home)) return *homeFolder / ".local" / "share" / "quorvel-gui";
  return std::nullopt;
}

std::optional<std::uint64_t> parseQuotaBytes(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t bytes = 0;
  // For an unsigned type from_chars accepts only digits. '42MB' stops at 'M', so end falls short,
  // and a number above the uint64 range sets an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return bytes;
}

std::optional<std::filesystem::path> defaultStorageFolder() {
  return storageFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::uint64_t storageQuotaFromEnvironment() {
  const char* value = std::getenv(kStorageQuotaVariable);
  if (value == nullptr) return kDefaultStorageQuotaBytes;
  return parseQuotaBytes(value).value_or(kDefaultStorageQuotaBytes);
}

}  // namespace quorvel::host
