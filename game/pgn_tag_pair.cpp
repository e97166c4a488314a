/*
 * Recognizes one PGN header line and takes out its tag name and unescaped value. The first
 * character that breaks the [Tag "value"] shape rejects the line.
 */
#include "game/pgn_tag_pair.h"

#include "game/pgn_comment.h"

namespace quorvel::game {

std::optional<TagPair> parseTagPairLine(std::string_view line) {
  std::size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < line.size() && isPgnWhiteSpace(line[pos])) ++pos;
  };
  skipBlanks();
  if (pos >= line.size() || line[pos] != '[') return std::nullopt;
  ++pos;
  skipBlanks();
  const std::size_t tagStart = pos;
  while (pos < line.size() && isTagNameCharacter(line[pos])) ++pos;
  if (pos == tagStart) return std::nullopt;
  const std::string_view tag = line.substr(tagStart, pos - tagStart);
  const std::size_t blanksStart = pos;
  skipBlanks();
  // At least one blank must separate the tag from the opening quote, so [Event"x"] is not a header
  // line.
  if (pos == blanksStart || pos >= line.size() || line[pos] != '"') return std::nullopt;
  ++pos;

  std::string value;
  while (true) {
    // The characters up to the next quote or backslash go in at once.
    std::size_t plain = pos;
    while (plain < line.size() && line[plain] != '"' && line[plain] != '\\') ++plain;
    // A value with no closing quote on the line makes it an ordinary line.
    if (plain >= line.size()) return std::nullopt;
    value.append(line.substr(pos, plain - pos));
    pos = plain;
    if (line[pos] == '"') break;
    // A backslash.
    if (pos + 1 >= line.size()) return std::nullopt;
    const char next = line[pos + 1];
    // For example \n stays as the two characters backslash and n, while \" gives one quote.
    if (next != '"' && next != '\\') value += '\\';  // only \" and \\ stand for one character
    value += next;
    pos += 2;
  }
  ++pos;
  skipBlanks();
  if (pos >= line.size() || line[pos] != ']') return std::nullopt;
  ++pos;
  skipBlanks();
  // Anything after the closing bracket except blanks, such as a second tag pair, rejects the line.
  if (pos != line.size()) return std::nullopt;
  return TagPair{tag, std::move(value)};
}

}  // namespace quorvel::game
