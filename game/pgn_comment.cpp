#include "game/pgn_comment.h"

#include <cmath>

namespace quorvel::game {

namespace {

constexpr std::string_view kClockCommand = "[%clk";
// Beyond this a clock time is not a time but noise (and would not fit the arithmetic).
constexpr double kMaxClockMs = 9007199254740992.0;  // 2^53

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skipWhiteSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isPgnWhiteSpace(text[pos])) ++pos;
  return pos;
}

std::size_t skipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos;
}

// The value of digits with an optional decimal fraction ("12", "03.25"); very long runs of digits
// give infinity, which the caller refuses.
double numberOf(std::string_view text) {
  double value = 0;
  double scale = 1;
  bool fraction = false;
  for (char c : text) {
    if (c == '.') {
      fraction = true;
      continue;
    }
    if (fraction) {
      scale /= 10;
      value += (c - '0') * scale;
    } else {
      value = value * 10 + (c - '0');
    }
  }
  return value;
}

// The time of a clock command whose "[%clk" starts at `start`, when the rest has the expected form.
std::optional<double> clockAt(std::string_view text, std::size_t start) {
  std::size_t pos = skipWhiteSpace(text, start + kClockCommand.size());
  const std::size_t hoursEnd = skipDigits(text, pos);
  if (hoursEnd == pos || hoursEnd >= text.size() || text[hoursEnd] != ':') return std::nullopt;
  const double hours = numberOf(text.substr(pos, hoursEnd - pos));

  pos = hoursEnd + 1;
  const std::size_t minutesEnd = skipDigits(text, pos);
  if (minutesEnd == pos || minutesEnd - pos > 2 || minutesEnd >= text.size() || text[minutesEnd] != ':') {
    return std::nullopt;
  }
  const double minutes = numberOf(text.substr(pos, minutesEnd - pos));

  pos = minutesEnd + 1;
  std::size_t secondsEnd = skipDigits(text, pos);
  if (secondsEnd == pos || secondsEnd - pos > 2) return std::nullopt;
  if (secondsEnd + 1 < text.size() && text[secondsEnd] == '.' && isDigit(text[secondsEnd + 1])) {
    secondsEnd = skipDigits(text, secondsEnd + 1);
  }
  const double seconds = numberOf(text.substr(pos, secondsEnd - pos));

  const std::size_t close = skipWhiteSpace(text, secondsEnd);
  if (close >= text.size() || text[close] != ']') return std::nullopt;
  return (hours * 3600 + minutes * 60 + seconds) * 1000;
}

}  // namespace

std::string formatClock(long long milliseconds) {
  const long long tenths = milliseconds > 0 ? milliseconds / 100 : 0;
  const long long totalSeconds = tenths / 10;
  const long long hours = totalSeconds / 3600;
  const int minutes = static_cast<int>(totalSeconds / 60 % 60);
  const int seconds = static_cast<int>(totalSeconds % 60);
  const int tenthDigit = static_cast<int>(tenths % 10);

  std::string text = std::to_string(hours) + ':';
  text += static_cast<char>('0' + minutes / 10);
  text += static_cast<char>('0' + minutes % 10);
  text += ':';
  text += static_cast<char>('0' + seconds / 10);
  text += static_cast<char>('0' + seconds % 10);
  if (tenthDigit != 0) {
    text += '.';
    text += static_cast<char>('0' + tenthDigit);
  }
  return text;
}

std::optional<long long> findClock(std::string_view comment) {
  for (std::size_t start = comment.find(kClockCommand); start != std::string_view::npos;
       start = comment.find(kClockCommand, start + 1)) {
    if (const auto ms = clockAt(comment, start)) {
      if (!std::isfinite(*ms) || *ms > kMaxClockMs) return std::nullopt;
      return std::llround(*ms);
    }
  }
  return std::nullopt;
}

std::string collapseWhiteSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (char c : text) {
    if (isPgnWhiteSpace(c)) {
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return out;
}

std::string commentText(std::string_view comment) {
  // Read in one pass over the text kept so far, so that a "[%" which only meets once a command between
  // its two characters is removed ("[[%a]%b]") is a command too: the text left never holds one, and
  // reading a written comment again gives the same text.
  std::string withoutCommands;
  // Where the "[%" without its "]" yet starts; npos when none is open.
  std::size_t openCommand = std::string::npos;
  for (char c : comment) {
    if (c == ']' && openCommand != std::string::npos) {
      withoutCommands.resize(openCommand);
      openCommand = std::string::npos;
      continue;
    }
    withoutCommands += c;
    if (c == '%' && openCommand == std::string::npos && withoutCommands.size() >= 2 &&
        withoutCommands[withoutCommands.size() - 2] == '[') {
      openCommand = withoutCommands.size() - 2;
    }
  }
  return collapseWhiteSpace(withoutCommands);
}

}  // namespace quorvel::game
