#include "tools/cli/review_progress.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace quorvel::cli {
namespace {

constexpr std::int64_t kRedrawMs = 100;
// Before this much work the speed says little about the time left.
constexpr std::int64_t kEstimateAfterMs = 1000;

}  // namespace

std::string durationText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

ReviewProgress::ReviewProgress(std::ostream& err, bool terminal, Clock clock)
    : err_(err), terminal_(terminal), clock_(std::move(clock)) {
  draw(true);
}

void ReviewProgress::gameRead(std::size_t positions) {
  ++games_;
  positions_ += positions;
  draw(false);
}

void ReviewProgress::inputEnded() {
  inputEnded_ = true;
  draw(true);
}

void ReviewProgress::positionDone() {
  if (!firstMs_) firstMs_ = clock_();
  ++positionsDone_;
  draw(false);
}

void ReviewProgress::gameDone() {
  ++gamesDone_;
  draw(true);
}

void ReviewProgress::message(const std::string& line) {
  clear();
  err_ << line << "\n";
  err_.flush();
  draw(true);
}

void ReviewProgress::finish() {
  clear();
  finished_ = true;
}

std::string ReviewProgress::text(std::int64_t now) const {
  // Short enough for an 80-column terminal, where a wrapped line could not be redrawn in place. While
  // games may still come, their count so far is followed by a plus.
  std::string line = "Partite " + std::to_string(gamesDone_) + "/" + std::to_string(games_);
  if (!inputEnded_) line += "+";
  // The speed is measured from the first position on, so that the engines' start does not count.
  if (!firstMs_ || positionsDone_ < 2 || now - *firstMs_ < kEstimateAfterMs) return line;
  const double perSecond =
      static_cast<double>(positionsDone_ - 1) * 1000.0 / static_cast<double>(now - *firstMs_);
  char speed[32];
  std::snprintf(speed, sizeof speed, "%.1f", perSecond);
  line += " · " + std::string(speed) + " posizioni/s";
  if (!inputEnded_) return line;
  const std::size_t left = positions_ > positionsDone_ ? positions_ - positionsDone_ : 0;
  return line + " · circa " +
         durationText(static_cast<std::int64_t>(std::ceil(static_cast<double>(left) / perSecond))) +
         " rimanenti";
}

void ReviewProgress::draw(bool force) {
  if (!terminal_ || finished_) return;
  const std::int64_t now = clock_();
  if (!force && drawnMs_ >= 0 && now - drawnMs_ < kRedrawMs) return;
  drawnMs_ = now;
  // Carriage return and "erase to the end of the line": the line is redrawn in place.
  err_ << "\r\x1b[K" << text(now);
  err_.flush();
  shown_ = true;
}

void ReviewProgress::clear() {
  if (!shown_) return;
  err_ << "\r\x1b[K";
  err_.flush();
  shown_ = false;
}

}  // namespace quorvel::cli
