/*
 * Lets the core read and write JSON in the key-value store without exceptions: each function
 * catches any std::exception and returns none or false instead. Both read paths run
 * nestsDeeperThan over the raw text first, so the recursive parser never sees text nested too
 * deeply. readStoredArray parses with a callback that hands out each top-level element and then
 * discards it.
 */
#include "core/storage/stored_value.h"

#include <exception>
#include <string>

namespace quorvel::core {

// Counts brackets outside strings in one pass without parsing, and judges only depth, not whether
// the text is valid. For example, with limit 2 the text [[[1]]] reaches depth 3 at its third
// bracket and returns true at once.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote inside a string does not end it.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::optional<StoredJson> readStored(KeyValueStore& store, std::string_view key) {
  try {
    const std::optional<std::string> text = store.read(key);
    if (!text || nestsDeeperThan(*text, kMaxStoredNesting)) return std::nullopt;
    // With allow_exceptions false, a parse error gives a discarded value instead of throwing.
    StoredJson value = StoredJson::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool readStoredArray(KeyValueStore& store, std::string_view key,
                     const std::function<void(const StoredJson&)>& element) {
  try {
    const std::optional<std::string> text = store.read(key);
    if (!text || nestsDeeperThan(*text, kMaxStoredNesting)) return false;
    bool array = false;
    using Event = StoredJson::parse_event_t;
    const StoredJson rest = StoredJson::parse(
        *text,
        [&](int depth, Event event, StoredJson& parsed) {
          // Only a top-level array turns on the hand-over. For an object or a scalar at depth 0,
          // array stays false and every value is kept.
          if (depth == 0 && event == Event::array_start) array = true;
          const bool whole = event == Event::object_end || event == Event::array_end || event == Event::value;
          // Depth 1 is a direct element of the array. The ends of containers nested inside it
          // arrive at deeper depths and stay in place until the whole element is complete.
          if (!array || depth != 1 || !whole) return true;
          element(parsed);
          return false;  // handed over: not kept in the array
        },
        /*allow_exceptions=*/false);
    // A parse error after some elements were already handed over still returns false.
    return array && !rest.is_discarded();
  } catch (const std::exception&) {
    return false;
  }
}

bool writeStored(KeyValueStore& store, std::string_view key, const StoredJson& value) {
  try {
    // Strict: text that is not UTF-8 is refused rather than stored in a form no reader accepts.
    const std::string text = value.dump(-1, ' ', false, StoredJson::error_handler_t::strict);
    return store.write(key, text).ok();
  } catch (const std::exception&) {
    return false;
  }
}

void removeStored(KeyValueStore& store, std::string_view key) {
  try {
    store.remove(key);
  } catch (const std::exception&) {
  }
}

}  // namespace quorvel::core
