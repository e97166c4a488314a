#pragma once
// Which files go into the table and under which path.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::pack {

struct PackEntry {
  std::string packedPath;  // "/assets/app.js"
  std::filesystem::path source;
};

// Packed paths start with "/", have no empty, "." or ".." segments, and use only letters, digits and
// ". _ - + ~" besides the slashes, so that they need no escaping anywhere.
bool isValidPackedPath(std::string_view path);

// Expands the command-line entries, each one of
//   /packed/path=FILE   one file;
//   /prefix=FOLDER      every file below FOLDER, under the prefix ("/=FOLDER" packs it at the root);
//   @LIST               the entries of a text file, one per line (blank lines and "#" lines skipped).
// The result is sorted by packed path. Throws PackError on a malformed entry, a missing source or two
// files under one path.
std::vector<PackEntry> expandEntries(std::span<const std::string> arguments);

}  // namespace quorvel::pack
