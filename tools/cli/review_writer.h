#pragma once
// Where `quorvel review` puts its result, game by game in the order of the file whatever order the games
// finish in: standard output as it comes, or a file that appears only once complete.

#include <cstddef>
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
  // PGN leaves out the games that were not reviewed; JSON has an entry with the reason for each.
  OrderedWriter(ReviewOutput& output, bool json, std::size_t games)
      : output_(output), json_(json), slots_(games) {}
  // Writes the game when every game before it has been written, and then those after it that wait.
  void add(ReviewedGame reviewed);

 private:
  void write(ReviewedGame& reviewed);

  ReviewOutput& output_;
  bool json_;
  std::vector<std::optional<ReviewedGame>> slots_;
  std::size_t next_ = 0;
  bool firstWritten_ = true;
};

}  // namespace quorvel::cli
