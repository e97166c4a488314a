#pragma once
// Where `quorvel review` puts its result, game by game in the order of the file whatever order the games
// finish in: standard output as it comes, or a file that appears only once complete.

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/replaced_file.h"
#include "tools/cli/reviewed_game.h"

namespace quorvel::cli {

class ReviewOutput {
 public:
  // Without a file, standard output (`out`).
  ReviewOutput(std::ostream& out, std::optional<ReplacedFile> file) : out_(out), file_(std::move(file)) {}
  void write(std::string_view text);
  // Puts the file in place when `keep`, else drops it; false when the text could not be written.
  bool close(bool keep);
  // The file's name; empty for standard output.
  std::string target() const { return file_ ? file_->target() : std::string(); }

 private:
  std::ostream& out_;
  std::optional<ReplacedFile> file_;
};

class OrderedWriter {
 public:
  // PGN leaves out the games that were not reviewed; JSON has an entry with the reason for each, and
  // `jsonOpening` goes before the first.
  OrderedWriter(ReviewOutput& output, bool json, std::string jsonOpening = {})
      : output_(output), json_(json), opening_(std::move(jsonOpening)) {}
  // Writes the game when every game before it has been written, and then those after it that wait.
  // Every number from 1 up comes once.
  void add(ReviewedGame reviewed);
  // Games written so far.
  std::size_t written() const { return next_; }

 private:
  void write(ReviewedGame& reviewed);

  ReviewOutput& output_;
  bool json_;
  std::string opening_;
  // The games from number `next_ + 1` on that came before their turn.
  std::deque<std::optional<ReviewedGame>> waiting_;
  std::size_t next_ = 0;
};

}  // namespace quorvel::cli
