/*
 * Implements the tag list as linear scans over a vector of pairs, so each lookup costs one pass
 * and insertion order survives every update.
 */
#include "game/headers.h"

#include <algorithm>

namespace quorvel::game {

Headers::Headers(std::initializer_list<Entry> entries) {
  // A tag repeated in the list keeps its first place and takes its last value.
  for (const auto& [tag, value] : entries) set(tag, value);
}

std::optional<std::string> Headers::get(std::string_view tag) const {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == tag; });
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

bool Headers::contains(std::string_view tag) const {
  return get(tag).has_value();
}

void Headers::set(std::string_view tag, std::string_view value) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == tag; });
  if (found != entries_.end()) {
    found->second = value;
  } else {
    entries_.emplace_back(tag, value);
  }
}

void Headers::erase(std::string_view tag) {
  // Removes every entry with this tag; erasing an absent tag does nothing.
  std::erase_if(entries_, [&](const Entry& e) { return e.first == tag; });
}

}  // namespace quorvel::game
