#pragma once
// The only way the core reaches JSON values in storage. None of these throws: a read gives none when
// the key is absent, the storage cannot be reached or the text is not JSON; a write reports success.

#include <functional>
#include <optional>
#include <string_view>

#include "core/ports/key_value_store.h"
#include "game/game_state.h"

namespace quorvel::core {

using StoredJson = game::StoredJson;

// Values nested deeper than this read as damaged. Games stored in the old nested format need two
// levels per half-move, so real games stay far below it.
inline constexpr int kMaxStoredNesting = 2500;

// Whether a JSON text nests arrays and objects deeper than `limit`. Copying and writing a value recurse
// once per level, so text from outside is checked before it is parsed.
bool nestsDeeperThan(std::string_view text, int limit);

std::optional<StoredJson> readStored(KeyValueStore& store, std::string_view key);
// Reads a stored array one element at a time, handing each to `element` and then dropping its parsed
// tree, so that a large array never stands whole in memory. False when the value is missing, unreadable
// or not an array; elements handed over before the reading failed are then to be dropped.
bool readStoredArray(KeyValueStore& store, std::string_view key,
                     const std::function<void(const StoredJson&)>& element);
// False when the value cannot be written as JSON text or the store refuses it (quota, failure).
bool writeStored(KeyValueStore& store, std::string_view key, const StoredJson& value);
// Failures are ignored: there is nothing a caller could do about them.
void removeStored(KeyValueStore& store, std::string_view key);

}  // namespace quorvel::core
