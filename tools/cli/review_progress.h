#pragma once
// The progress line of `quorvel review` on standard error, when that is a terminal: games done of those
// read so far, the positions searched per second and, once the input has ended and the work is known,
// the time left; redrawn in place at most ten times a second. Messages printed meanwhile go above it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace quorvel::cli {

class ReviewProgress {
 public:
  using Clock = std::function<std::int64_t()>;  // monotonic milliseconds

  // Draws nothing unless `terminal`; messages are printed either way.
  ReviewProgress(std::ostream& err, bool terminal, Clock clock);

  // One more game to review, with its positions.
  void gameRead(std::size_t positions);
  // No more games will be read.
  void inputEnded();
  void positionDone();
  void gameDone();
  // One line of its own (no line end needed), above the progress line.
  void message(const std::string& line);
  // Clears the progress line for good.
  void finish();

 private:
  void draw(bool force);
  void clear();
  std::string text(std::int64_t now) const;

  std::ostream& err_;
  bool terminal_;
  std::size_t games_ = 0, positions_ = 0;
  bool inputEnded_ = false;
  std::size_t gamesDone_ = 0, positionsDone_ = 0;
  Clock clock_;
  std::optional<std::int64_t> firstMs_;  // when the first position was done
  std::int64_t drawnMs_ = -1;
  bool shown_ = false;
  bool finished_ = false;
};

// "0:42", "12:05", "1:02:03".
std::string durationText(std::int64_t seconds);

}  // namespace quorvel::cli
