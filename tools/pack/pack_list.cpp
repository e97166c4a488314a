/*
 * Turns command-line entries into a checked list of packed paths and source files, sorted by
 * packed path. addEntry handles each argument: an @ list is read line by line and each line goes
 * back through addEntry one level deeper, a folder is walked recursively, and a single file is
 * taken as it is. expandEntries then validates every packed path, sorts them and rejects
 * duplicates, so the result does not depend on argument order or directory-walk order.
 */
#include "tools/pack/pack_list.h"

#include <algorithm>
#include <fstream>

#include "tools/pack/pack_error.h"

namespace quorvel::pack {
namespace {

namespace fs = std::filesystem;

// Tested by ASCII range rather than locale, so a space or any non-ASCII byte makes a path invalid.
bool isPathCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == '~';
}

void addFolder(const std::string& prefix, const fs::path& folder, std::vector<PackEntry>& entries) {
  // Adds a slash only when missing, so "/" with "css/a.css" gives "/css/a.css" and "/web" gives
  // "/web/css/a.css"; generic_string keeps forward slashes on every platform.
  const std::string base = prefix.ends_with('/') ? prefix : prefix + "/";
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    entries.push_back({base + item.path().lexically_relative(folder).generic_string(), item.path()});
  }
}

void addEntry(std::string_view argument, std::vector<PackEntry>& entries, int listDepth);

void addList(const fs::path& listFile, std::vector<PackEntry>& entries, int listDepth) {
  // A list naming itself would never end.
  if (listDepth > 8) throw PackError("lists nested too deeply at " + listFile.string());
  std::ifstream in(listFile);
  if (!in) throw PackError("cannot read list " + listFile.string());
  std::string line;
  while (std::getline(in, line)) {
    // Drops a carriage return so lists saved with CRLF line ends still parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    // Sources named in a list resolve against the working directory, not the list's folder.
    addEntry(line, entries, listDepth + 1);
  }
}

void addEntry(std::string_view argument, std::vector<PackEntry>& entries, int listDepth) {
  if (argument.starts_with('@')) {
    addList(fs::path(argument.substr(1)), entries, listDepth);
    return;
  }
  const auto equals = argument.find('=');
  // Rejects both a missing "=" and an empty source such as "/a="; an empty packed path such as
  // "=x" passes here and is caught in expandEntries.
  if (equals == std::string_view::npos || equals + 1 == argument.size()) {
    throw PackError("entry is not PATH=SOURCE: " + std::string(argument));
  }
  const std::string packedPath(argument.substr(0, equals));
  const fs::path source(argument.substr(equals + 1));
  if (fs::is_directory(source)) {
    // Checked here because "/" alone is not a valid packed path yet is allowed as the root prefix;
    // single-file paths are checked later.
    if (packedPath != "/" && !isValidPackedPath(packedPath)) throw PackError("bad packed path " + packedPath);
    addFolder(packedPath, source, entries);
  } else if (fs::is_regular_file(source)) {
    entries.push_back({packedPath, source});
  } else {
    throw PackError("no such file: " + source.string());
  }
}

}  // namespace

bool isValidPackedPath(std::string_view path) {
  if (!path.starts_with('/')) return false;
  std::string_view rest = path.substr(1);
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // A trailing slash or "//" leaves an empty segment, e.g. "/a/" ends with rest "" and is
    // rejected.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (!std::all_of(segment.begin(), segment.end(), isPathCharacter)) return false;
    if (slash == std::string_view::npos) return true;
    rest = rest.substr(slash + 1);
  }
}

std::vector<PackEntry> expandEntries(std::span<const std::string> arguments) {
  std::vector<PackEntry> entries;
  for (const std::string& argument : arguments) addEntry(argument, entries, 0);
  for (const PackEntry& entry : entries) {
    if (!isValidPackedPath(entry.packedPath)) {
      throw PackError("bad packed path " + entry.packedPath + " for " + entry.source.string());
    }
  }
  // Sorting puts equal paths side by side, so one adjacent pass finds any clash, e.g. a file entry
  // and a folder entry that both produce "/app.js".
  std::sort(entries.begin(), entries.end(),
            [](const PackEntry& a, const PackEntry& b) { return a.packedPath < b.packedPath; });
  const auto twin = std::adjacent_find(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.packedPath == b.packedPath;
  });
  if (twin != entries.end()) throw PackError("two files packed as " + twin->packedPath);
  return entries;
}

}  // namespace quorvel::pack
