#pragma once
// The header line of PGN: exactly one tag pair on a line, as [Tag "value"].

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::game {

constexpr bool isTagNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

struct TagPair {
  std::string_view tag;  // a view into the line
  std::string value;     // with \" and \\ read as one character
};

// The tag pair when the line holds exactly one (blanks allowed around its parts, a backslash escaping
// the next character of the value); none for any other line.
std::optional<TagPair> parseTagPairLine(std::string_view line);

}  // namespace quorvel::game
