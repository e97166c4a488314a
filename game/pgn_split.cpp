#include <cstring>
#include <optional>
#include <utility>

#include "game/pgn_comment.h"
#include "game/pgn_reader.h"
#include "game/pgn_tag_pair.h"
#include "game/pgn_utf8.h"

namespace quorvel::game {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Real games carry a few dozen tags. Past this many, further new tags are dropped: the header record
// looks tags up one by one, so an unbounded number would make splitting quadratic in the text size.
constexpr std::size_t kMaxTagsPerGame = 256;

bool isBlankText(std::string_view text) {
  for (char c : text) {
    if (!isPgnWhiteSpace(c)) return false;
  }
  return true;
}

class GameCollector {
 public:
  void headerLine(TagPair pair) {
    if (hasMovetext_) close();
    if (current_.headers.size() >= kMaxTagsPerGame && !current_.headers.contains(pair.tag)) return;
    current_.headers.set(pair.tag, pair.value);
  }

  // `line` is a view into the text being split.
  void otherLine(std::string_view line) {
    const char* spanEnd = span_.data() + span_.size();
    if (!firstLine_ && line.data() == spanEnd + 1 && *spanEnd == '\n') {
      span_ =
          std::string_view(span_.data(), static_cast<std::size_t>(line.data() + line.size() - span_.data()));
    } else {
      current_.movetext += span_;
      if (!firstLine_) current_.movetext += '\n';
      span_ = line;
    }
    firstLine_ = false;
    if (!hasMovetext_ && !isBlankText(line)) hasMovetext_ = true;
  }

  std::vector<RawGame> finish() {
    close();
    return std::move(games_);
  }

 private:
  void close() {
    current_.movetext += span_;
    if (hasMovetext_ || !current_.headers.empty()) games_.push_back(std::move(current_));
    current_ = RawGame{};
    span_ = {};
    hasMovetext_ = false;
    firstLine_ = true;
  }

  std::vector<RawGame> games_;
  RawGame current_;
  // The movetext's last lines, not yet copied: lines that follow each other in the text after a
  // single line feed are copied in one go.
  std::string_view span_;
  bool hasMovetext_ = false;
  bool firstLine_ = true;
};

// Where the line starting at `pos` ends: at the next CR or LF, or at the end of the text.
std::size_t lineEnd(std::string_view text, std::size_t pos) {
  const char* begin = text.data() + pos;
  const std::size_t rest = text.size() - pos;
  const void* lineFeed = std::memchr(begin, '\n', rest);
  const std::size_t searched = lineFeed ? static_cast<const char*>(lineFeed) - begin : rest;
  const void* carriageReturn = std::memchr(begin, '\r', searched);
  if (carriageReturn) return pos + (static_cast<const char*>(carriageReturn) - begin);
  return pos + searched;
}

}  // namespace

std::vector<RawGame> splitGames(std::string_view input) {
  std::optional<std::string> repaired;
  if (!isValidUtf8(input)) {
    repaired = repairUtf8(input);
    input = *repaired;
  }
  if (input.starts_with(kByteOrderMark)) input.remove_prefix(kByteOrderMark.size());

  GameCollector collector;
  std::size_t pos = 0;
  while (pos <= input.size()) {
    const std::size_t end = lineEnd(input, pos);
    const std::string_view line = input.substr(pos, end - pos);
    if (auto pair = parseTagPairLine(line)) {
      collector.headerLine(std::move(*pair));
    } else {
      collector.otherLine(line);
    }
    if (end == input.size()) break;
    pos = end + (input[end] == '\r' && end + 1 < input.size() && input[end + 1] == '\n' ? 2 : 1);
  }
  return collector.finish();
}

}  // namespace quorvel::game
