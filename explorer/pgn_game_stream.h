#pragma once
// Reads a PGN file of any size one game at a time, in fixed-size blocks, so that memory stays bounded
// whatever the file's size. A game is its header lines and the movetext lines after them; the next
// header line after movetext starts the next game. Each game keeps its place in the file (byte offset
// and length), so it can be read again later without the index holding its text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::explorer {

struct PgnGameText {
  std::size_t number = 0;    // 1 for the first game of the file
  std::uint64_t offset = 0;  // of its first line
  std::uint64_t length = 0;  // up to the start of the next game (or the end of the file)
  std::vector<std::pair<std::string, std::string>> tags;
  std::string movetext;
  // Set when the game's text went beyond the limit; its movetext is then cut short.
  bool tooLong = false;

  std::string_view tag(std::string_view name) const;
};

// A game's movetext longer than this is not read (it is skipped as damaged); real games stay far below.
inline constexpr std::size_t kMaxMovetextBytes = 1 << 20;

class PgnGameStream {
 public:
  // Reads from `file` (not owned) from its current position, which counts as offset 0.
  explicit PgnGameStream(std::FILE* file);

  // The next game, or none at the end of the file. A read error ends the stream; `failed` tells.
  std::optional<PgnGameText> next();
  bool failed() const { return failed_; }
  std::uint64_t bytesRead() const { return consumed_; }

 private:
  // The next line without its line end; none at the end of the file.
  std::optional<std::string_view> nextLine();
  bool fill();

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread part of the buffer
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;  // file offset of buffer_[begin_]
  std::uint64_t lineStart_ = 0;
  std::string longLine_;  // a line that did not fit in one buffer
  std::optional<std::string> pendingTagLine_;
  std::uint64_t pendingOffset_ = 0;
  std::size_t games_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

}  // namespace quorvel::explorer
