/*
 * Splits a PGN file into games over one fixed buffer. fill shifts the unread bytes to the front
 * and reads more behind them; nextLine cuts one line at a time and records its file offset; next
 * groups the lines into tags and movetext. A tag line met after movetext belongs to the next game,
 * so it is kept with its offset in pendingTagLine_ and opens the next call.
 */
#include "explorer/pgn_game_stream.h"

#include <cstring>

#include "game/pgn_comment.h"
#include "game/pgn_tag_pair.h"

namespace quorvel::explorer {

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

}  // namespace

std::string_view PgnGameText::tag(std::string_view name) const {
  for (const auto& [key, value] : tags) {
    if (key == name) return value;
  }
  return {};
}

PgnGameStream::PgnGameStream(std::FILE* file) : file_(file), buffer_(kBlockBytes) {}

bool PgnGameStream::fill() {
  if (eof_) return false;
  // Unread bytes go to the front first so the read can use the whole tail; begin_ is 0 afterwards.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A buffer full of unread bytes with no line feed cannot grow; false makes nextLine hand it out
  // as one line.
  if (end_ == buffer_.size()) return false;
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  // A read of zero bytes ends the stream, and ferror tells a failure apart from a plain end of
  // file.
  if (got == 0) {
    eof_ = true;
    if (std::ferror(file_)) failed_ = true;
    return false;
  }
  return true;
}

std::optional<std::string_view> PgnGameStream::nextLine() {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* lineFeed = std::memchr(start, '\n', end_ - begin_);
    std::size_t lineLength = 0;
    std::size_t step = 0;
    if (lineFeed) {
      lineLength = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
      step = lineLength + 1;
    } else if (!fill()) {
      // The end of the file, or a line longer than the block: give what there is as one line.
      if (begin_ == end_) return std::nullopt;
      lineLength = end_ - begin_;
      step = lineLength;
    } else {
      continue;
    }
    start = buffer_.data() + begin_;
    // lineStart_ keeps the offset of the line being returned, which next uses for a game's offset
    // and for where the next game starts.
    lineStart_ = consumed_;
    begin_ += step;
    consumed_ += step;
    // A "\r\n" ending is trimmed after step is counted, so offsets still include the '\r'.
    if (lineLength > 0 && start[lineLength - 1] == '\r') --lineLength;
    return std::string_view(start, lineLength);
  }
}

std::optional<PgnGameText> PgnGameStream::next() {
  PgnGameText game;
  bool started = false;
  bool haveMovetext = false;
  auto addTag = [&](std::string_view line) {
    if (auto pair = game::parseTagPairLine(line)) {
      game.tags.emplace_back(std::string(pair->tag), std::move(pair->value));
      return true;
    }
    return false;
  };
  if (pendingTagLine_) {
    started = true;
    game.offset = pendingOffset_;
    addTag(*pendingTagLine_);
    pendingTagLine_.reset();
  }
  std::optional<std::uint64_t> nextStart;
  while (const std::optional<std::string_view> line = nextLine()) {
    std::size_t first = 0;
    while (first < line->size() && game::isPgnWhiteSpace((*line)[first])) ++first;
    if (first == line->size()) continue;
    // Tested at the first column, not after leading blanks: only a '%' there escapes a line.
    if ((*line)[0] == '%') continue;  // an escaped line
    if ((*line)[first] == '[' && game::parseTagPairLine(*line)) {
      if (haveMovetext) {
        pendingTagLine_ = std::string(*line);
        pendingOffset_ = lineStart_;
        nextStart = lineStart_;
        break;
      }
      if (!started) game.offset = lineStart_;
      started = true;
      addTag(*line);
      continue;
    }
    if (!started) game.offset = lineStart_;
    started = true;
    haveMovetext = true;
    // Past the limit, further lines are dropped but still consumed, so the game's length still
    // covers all of its text.
    if (game.movetext.size() + line->size() + 1 > kMaxMovetextBytes) {
      game.tooLong = true;
      continue;
    }
    game.movetext.append(*line);
    game.movetext.push_back('\n');
  }
  if (!started) return std::nullopt;
  // The length runs to the start of the pending tag line, or at the end of the file to every byte
  // consumed; blank lines between games count toward the earlier game.
  game.length = nextStart.value_or(consumed_) - game.offset;
  game.number = ++games_;
  return game;
}

}  // namespace quorvel::explorer
