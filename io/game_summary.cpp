/*
 * Splits a text holding PGN games into one string per game and pulls a few tag values out of each
 * game. Both public functions walk the text line by line and share tagName to recognise a tag
 * line. Game boundaries and summary fields both rest on that test. The helpers in the anonymous
 * namespace serve only these two functions.
 */
#include "io/game_summary.h"

#include <map>
#include <optional>

namespace quorvel::io {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "[", a word, blanks and a double quotation mark, after optional blanks. Gives the word.
std::optional<std::string_view> tagName(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '[') return std::nullopt;
  const std::size_t start = ++i;
  while (i < line.size() && isWordChar(line[i])) ++i;
  if (i == start) return std::nullopt;
  const std::size_t end = i;
  while (i < line.size() && isBlank(line[i])) ++i;
  // i == end demands at least one blank between name and quote, so [White"x"] is not a tag line
  // while [Event "x"] gives Event; the closing quote and bracket are not checked here.
  if (i == end || i >= line.size() || line[i] != '"') return std::nullopt;
  return line.substr(start, end - start);
}

bool hasMoveNumber(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9' && text[i + 1] == '.') return true;
  }
  return false;
}

bool hasTagLine(std::string_view text) {
  std::size_t start = 0;
  // Using <= lets a text ending in LF still test its empty last line; the npos break is what ends
  // the loop.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (tagName(text.substr(start, end == text.npos ? text.npos : end - start))) return true;
    if (end == text.npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::vector<std::string> splitPgnGames(std::string_view text) {
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR LF and a lone CR both become one LF, so the line walk below only has to split on LF.
    if (text[i] == '\r') {
      normalised += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised += text[i];
    }
  }
  std::vector<std::string> pieces;
  std::string current;
  // A line that is neither blank nor a tag line came after the last tag line (blank lines do not count).
  bool afterOtherLine = false;
  std::size_t start = 0;
  while (start <= normalised.size()) {
    const std::size_t end = normalised.find('\n', start);
    const std::string_view line =
        std::string_view(normalised)
            .substr(start, end == std::string::npos ? std::string::npos : end - start);
    const bool tag = tagName(line).has_value();
    // For example, tags, blank, moves, blank, tags: the first line of the second tag block meets
    // afterOtherLine set and closes the first game, while tag lines separated only by blank lines
    // stay in one piece.
    if (tag && afterOtherLine) {
      pieces.push_back(std::move(current));
      current.clear();
    }
    // This puts back the LF removed by the split; a piece started after a boundary begins with a
    // stray LF, which the trim below removes.
    if (!current.empty() || start > 0) current += '\n';
    current += line;
    if (tag)
      afterOtherLine = false;
    else if (!trim(line).empty())
      afterOtherLine = true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  pieces.push_back(std::move(current));
  std::vector<std::string> games;
  for (const std::string& piece : pieces) {
    const std::string_view trimmed = trim(piece);
    // Pieces with neither a tag line nor a digit directly followed by a dot are dropped, for
    // example stray prose before the first game.
    if (hasTagLine(trimmed) || hasMoveNumber(trimmed)) games.emplace_back(trimmed);
  }
  return games;
}

GameSummary summarizeGame(std::string pgn) {
  std::map<std::string, std::string, std::less<>> tags;
  std::size_t start = 0;
  while (start < pgn.size()) {
    const std::size_t end = pgn.find('\n', start);
    const std::string_view line =
        std::string_view(pgn).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const auto name = tagName(line)) {
      // tagName guarantees at least one quote; with only one, open equals close and the tag is
      // skipped. Otherwise the value runs from the first quote to the last, so [Event "A "B""]
      // gives A "B".
      const std::size_t open = line.find('"');
      const std::size_t close = line.rfind('"');
      // The first occurrence of a tag wins; later duplicates are ignored.
      if (close > open && !tags.contains(*name))
        tags.emplace(std::string(*name), std::string(line.substr(open + 1, close - open - 1)));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto tag = [&](std::string_view name) -> std::optional<std::string> {
    auto found = tags.find(name);
    if (found == tags.end()) return std::nullopt;
    return found->second;
  };
  GameSummary summary;
  summary.white = tag("White").value_or("?");
  summary.black = tag("Black").value_or("?");
  summary.result = tag("Result").value_or("*");
  summary.date = tag("Date").value_or(tag("UTCDate").value_or(""));
  summary.event = tag("Event").value_or("");
  summary.pgn = std::move(pgn);
  return summary;
}

}  // namespace quorvel::io
