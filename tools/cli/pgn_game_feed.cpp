#include "tools/cli/pgn_game_feed.h"

#include <cstring>
#include <utility>

#include "game/pgn_comment.h"
#include "game/pgn_tag_pair.h"
#include "game/pgn_utf8.h"

namespace quorvel::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// As the PGN reader reads movetext.
bool endsToken(char c) {
  return game::isPgnWhiteSpace(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == ';';
}

bool isResultMarker(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

bool isBlank(std::string_view text) {
  for (char c : text) {
    if (!game::isPgnWhiteSpace(c)) return false;
  }
  return true;
}

// As the splitter tells header lines, which reads a repaired text.
bool isHeaderLine(std::string_view line) {
  if (game::isValidUtf8(line)) return game::parseTagPairLine(line).has_value();
  return game::parseTagPairLine(game::repairUtf8(line)).has_value();
}

// The length of the line end just before `at` (a line feed, a carriage return, or both).
std::size_t lineEndBefore(const std::string& text, std::size_t at) {
  return at >= 2 && text[at - 1] == '\n' && text[at - 2] == '\r' ? 2 : 1;
}

}  // namespace

std::vector<game::RawGame> PgnGameFeed::feed(std::string_view bytes) {
  pending_.append(bytes);
  scan(false);
  return std::exchange(games_, {});
}

std::vector<game::RawGame> PgnGameFeed::takeFinished() {
  scan(false);
  const bool restBlank = isBlank(std::string_view(pending_).substr(scanned_));
  if (haveMovetext_ && restBlank && endsWithResult_ && !inComment_ && variationDepth_ == 0) {
    cut(scanned_ - lineEndBefore(pending_, scanned_), scanned_);
  }
  return std::exchange(games_, {});
}

std::vector<game::RawGame> PgnGameFeed::finish() {
  scan(true);
  cut(pending_.size(), pending_.size());
  pending_.clear();
  scanned_ = 0;
  return std::exchange(games_, {});
}

void PgnGameFeed::scan(bool atEnd) {
  if (atStart_) {
    // Only once the mark could be told from the start of a text.
    if (pending_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(pending_) && !atEnd) return;
    if (pending_.starts_with(kByteOrderMark)) pending_.erase(0, kByteOrderMark.size());
    atStart_ = false;
  }
  std::size_t start = scanned_;
  while (start < pending_.size()) {
    const char* begin = pending_.data() + start;
    const std::size_t rest = pending_.size() - start;
    const void* lineFeed = std::memchr(begin, '\n', rest);
    const std::size_t searched = lineFeed ? static_cast<const char*>(lineFeed) - begin : rest;
    const void* carriageReturn = std::memchr(begin, '\r', searched);
    std::size_t end = carriageReturn ? static_cast<const char*>(carriageReturn) - begin : searched;
    std::size_t next = 0;
    if (end == rest) {
      if (!atEnd) break;  // the line goes on in bytes still to come
      next = pending_.size();
    } else if (begin[end] == '\r') {
      // A line feed that comes after this carriage return only makes a blank line more here; the cut
      // before a header line counts both as one line end.
      next = start + end + (end + 1 < rest && begin[end + 1] == '\n' ? 2 : 1);
    } else {
      next = start + end + 1;
    }
    const std::string_view line(begin, end);
    if (isHeaderLine(line)) {
      if (haveMovetext_) {
        cut(start - lineEndBefore(pending_, start), start);
        // `cut` dropped the text before the header line, which now opens the pending text.
        next -= start;
        start = 0;
      }
    } else {
      movetextLine(line);
    }
    start = next;
    scanned_ = next;
  }
}

void PgnGameFeed::movetextLine(std::string_view line) {
  if (!haveMovetext_ && !isBlank(line)) haveMovetext_ = true;
  // An escaped line is passed over, as the reader does.
  if (!inComment_ && line.starts_with('%')) return;
  std::size_t at = 0;
  while (at < line.size()) {
    if (inComment_) {
      const std::size_t close = line.find('}', at);
      if (close == std::string_view::npos) return;
      inComment_ = false;
      at = close + 1;
      continue;
    }
    const char c = line[at];
    if (game::isPgnWhiteSpace(c)) {
      ++at;
    } else if (c == '{') {
      inComment_ = true;
      ++at;
    } else if (c == ';') {
      return;
    } else if (c == '(') {
      ++variationDepth_;
      endsWithResult_ = false;
      ++at;
    } else if (c == ')') {
      if (variationDepth_ > 0) --variationDepth_;
      ++at;
    } else {
      std::size_t end = at + 1;
      while (end < line.size() && !endsToken(line[end])) ++end;
      if (variationDepth_ == 0) endsWithResult_ = isResultMarker(line.substr(at, end - at));
      at = end;
    }
  }
}

void PgnGameFeed::cut(std::size_t end, std::size_t from) {
  for (game::RawGame& game : game::splitGames(std::string_view(pending_).substr(0, end))) {
    games_.push_back(std::move(game));
  }
  pending_.erase(0, from);
  scanned_ = scanned_ >= from ? scanned_ - from : 0;
  haveMovetext_ = false;
  inComment_ = false;
  variationDepth_ = 0;
  endsWithResult_ = false;
}

}  // namespace quorvel::cli
