#pragma once
// Keeps the explorer's index over the archive in step with the archive. The logic thread takes a
// snapshot (every entry's id and time, and the stored game of the entries the index may not hold yet);
// a worker compares it with the index, drops the games no longer archived, indexes the new and changed
// ones in one transaction, and reports what the index now holds. A damaged index file is thrown away
// and built again.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/compact_json.h"

namespace quorvel::core {

struct ArchiveSnapshot {
  struct Game {
    std::string id;
    std::int64_t savedAt = 0;
    // The stored form, still deflated (the worker inflates it); none when the index already holds it.
    std::optional<CompactJson> storedGame;
  };
  std::vector<Game> games;
};

struct ArchiveIndexResult {
  bool ok = false;
  // What the index holds afterwards: archive id → time stored.
  std::map<std::string, std::int64_t> indexed;
  std::size_t games = 0;
};

// Runs on a worker thread; touches nothing but the index file.
ArchiveIndexResult syncArchiveIndex(const std::string& indexPath, const ArchiveSnapshot& snapshot);

}  // namespace quorvel::core
