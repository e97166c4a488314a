#pragma once
// Where the program keeps its stored values, and how much it may store, as the environment says.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvel::host {

inline constexpr std::uint64_t kDefaultStorageQuotaBytes = std::uint64_t{64} << 20;
inline constexpr const char* kStorageQuotaVariable = "QUORVEL_STORAGE_QUOTA_BYTES";

// `xdgDataHome`/quorvel-gui, else `home`/.local/share/quorvel-gui. Relative or empty values are
// ignored, as the XDG base directory rules require; none when neither gives a folder.
std::optional<std::filesystem::path> storageFolderFor(const char* xdgDataHome, const char* home);
// A whole number of bytes; none for anything else (signs, spaces, units, overflow).
std::optional<std::uint64_t> parseQuotaBytes(std::string_view text);

// The same, read from the process environment.
std::optional<std::filesystem::path> defaultStorageFolder();
std::uint64_t storageQuotaFromEnvironment();

}  // namespace quorvel::host
