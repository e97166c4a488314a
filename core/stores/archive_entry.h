#pragma once
// One game in the archive: the game's stored form plus the summary the archive list shows without
// rebuilding the game.

#include <cstdint>
#include <optional>
#include <string>

#include "core/storage/compact_json.h"
#include "core/storage/stored_value.h"
#include "game/game_state.h"

namespace quorvel::core {

struct ArchiveEntry {
  std::string id;
  std::int64_t savedAt = 0;  // milliseconds since the epoch
  std::string white = "?";
  std::string black = "?";
  std::string event;
  std::string date;
  std::string result = "*";
  int plies = 0;  // half-moves on the main line
  // "ECO Opening Variation" from the game's headers, as far as they are given; not stored, since the
  // game holds it.
  std::string opening;
  // Kept as stored: a game written by a newer program is carried along untouched, even though this
  // program cannot open it. Held as text: the archive holds many games and reads one at a time.
  CompactJson game;

  bool operator==(const ArchiveEntry&) const = default;
};

// `result` when given, else the game's `Result` header, else "*".
ArchiveEntry makeArchiveEntry(const game::GameState& state, const std::optional<std::string>& result,
                              std::int64_t nowMs);

StoredJson archiveEntryToJson(const ArchiveEntry& entry);
// The same as text, as storage writes it; none when a text in it is not UTF-8.
std::optional<std::string> archiveEntryText(const ArchiveEntry& entry);

// None unless the element is an object with a text `id` and a `game` that is present and not null,
// false, zero or an empty text. Summary fields of another type read as their defaults.
std::optional<ArchiveEntry> archiveEntryFromJson(const StoredJson& element);

// Whether two stored games are the same apart from the current-node path.
bool sameGameApartFromPath(const StoredJson& a, const StoredJson& b);

}  // namespace quorvel::core
