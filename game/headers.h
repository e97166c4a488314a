#pragma once
// PGN tag pairs of a game: an ordered map from tag name to text, kept in insertion order.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::game {

class Headers {
 public:
  using Entry = std::pair<std::string, std::string>;

  Headers() = default;
  Headers(std::initializer_list<Entry> entries);

  // The value of the tag, or none.
  std::optional<std::string> get(std::string_view tag) const;
  bool contains(std::string_view tag) const;
  // An existing tag keeps its place; a new one goes last.
  void set(std::string_view tag, std::string_view value);
  // Removes the tag when present.
  void erase(std::string_view tag);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const Headers&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace quorvel::game
