#include "game/pgn_comment.h"

#include <array>
#include <cmath>

namespace quorvel::game {

namespace {

constexpr std::string_view kClockCommand = "[%clk";
constexpr std::string_view kEvalCommand = "[%eval";
// Beyond these an evaluation is noise: a thousand pawns, a mate in ten thousand moves, depth 999.
constexpr std::size_t kMaxPawnDigits = 4;
constexpr std::size_t kMaxMateDigits = 4;
constexpr std::size_t kMaxDepthDigits = 3;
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

int intOf(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The evaluation of an evaluation command whose "[%eval" starts at `start`, when the rest has the form.
std::optional<Evaluation> evaluationAt(std::string_view text, std::size_t start) {
  std::size_t pos = skipWhiteSpace(text, start + kEvalCommand.size());
  if (pos == start + kEvalCommand.size() || pos >= text.size()) return std::nullopt;
  const bool mate = text[pos] == '#';
  if (mate) ++pos;
  int sign = 1;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) sign = text[pos++] == '-' ? -1 : 1;
  const std::size_t wholeEnd = skipDigits(text, pos);
  const std::string_view whole = text.substr(pos, wholeEnd - pos);
  pos = wholeEnd;
  chess::Score score;
  if (mate) {
    if (whole.empty() || whole.size() > kMaxMateDigits || intOf(whole) == 0) return std::nullopt;
    score = chess::Score::mateIn(sign * intOf(whole));
  } else {
    std::string_view fraction;
    if (pos < text.size() && text[pos] == '.') {
      const std::size_t fractionEnd = skipDigits(text, pos + 1);
      fraction = text.substr(pos + 1, fractionEnd - pos - 1);
      pos = fractionEnd;
    }
    if ((whole.empty() && fraction.empty()) || whole.size() > kMaxPawnDigits) return std::nullopt;
    // Centipawns, the third decimal rounding the second.
    int centipawns = intOf(whole) * 100;
    for (std::size_t i = 0; i < 3 && i < fraction.size(); ++i) {
      const int digit = fraction[i] - '0';
      if (i == 0) centipawns += digit * 10;
      if (i == 1) centipawns += digit;
      if (i == 2 && digit >= 5) ++centipawns;
    }
    score = chess::Score::centipawns(sign * centipawns);
  }
  int depth = 0;
  if (pos < text.size() && text[pos] == ',') {
    const std::size_t depthEnd = skipDigits(text, pos + 1);
    if (depthEnd == pos + 1 || depthEnd - pos - 1 > kMaxDepthDigits) return std::nullopt;
    depth = intOf(text.substr(pos + 1, depthEnd - pos - 1));
    pos = depthEnd;
  }
  pos = skipWhiteSpace(text, pos);
  if (pos >= text.size() || text[pos] != ']') return std::nullopt;
  return Evaluation{score, depth};
}

}  // namespace

std::optional<std::string> formatEval(const chess::Score& score) {
  if (score.kind == chess::Score::Kind::Mate) {
    if (score.mate == 0) return std::nullopt;
    return "[%eval #" + std::to_string(score.mate) + "]";
  }
  const long long magnitude = score.cp < 0 ? -static_cast<long long>(score.cp) : score.cp;
  std::string text = score.cp < 0 ? "[%eval -" : "[%eval ";
  text += std::to_string(magnitude / 100) + '.';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text + ']';
}

std::optional<Evaluation> findEvaluation(std::string_view comment) {
  for (std::size_t start = comment.find(kEvalCommand); start != std::string_view::npos;
       start = comment.find(kEvalCommand, start + 1)) {
    if (auto evaluation = evaluationAt(comment, start)) return evaluation;
  }
  return std::nullopt;
}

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

namespace {

// Collapses `text` into `out` and returns the length written. `out` may be `text`'s own buffer,
// since what is written never overtakes what is read.
std::size_t collapseInto(std::string_view text, char* out) {
  std::size_t written = 0;
  bool pendingBlank = false;
  for (char c : text) {
    if (isPgnWhiteSpace(c)) {
      pendingBlank = written != 0;
      continue;
    }
    if (pendingBlank) out[written++] = ' ';
    pendingBlank = false;
    out[written++] = c;
  }
  return written;
}

// Copies the comment into `out` without its [%...] commands and returns the length written.
std::size_t removeCommands(std::string_view comment, char* out) {
  // Read in one pass over the text kept so far, so that a "[%" which only meets once a command between
  // its two characters is removed ("[[%a]%b]") is a command too: the text left never holds one, and
  // reading a written comment again gives the same text.
  std::size_t written = 0;
  // Where the "[%" without its "]" yet starts; npos when none is open.
  std::size_t openCommand = std::string::npos;
  for (char c : comment) {
    if (c == ']' && openCommand != std::string::npos) {
      written = openCommand;
      openCommand = std::string::npos;
      continue;
    }
    out[written++] = c;
    if (c == '%' && openCommand == std::string::npos && written >= 2 && out[written - 2] == '[') {
      openCommand = written - 2;
    }
  }
  return written;
}

// Comments up to this size are cleaned on the stack, so that one holding only a clock command costs
// no allocation.
constexpr std::size_t kStackComment = 256;

}  // namespace

std::string collapseWhiteSpace(std::string_view text) {
  std::string out(text.size(), '\0');
  out.resize(collapseInto(text, out.data()));
  return out;
}

std::string commentText(std::string_view comment) {
  // The usual comment of online games holds one command and nothing else: all of it goes, since no
  // character before its first "]" can close or open another command.
  std::string_view trimmed = comment;
  while (!trimmed.empty() && isPgnWhiteSpace(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && isPgnWhiteSpace(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed.starts_with("[%") && trimmed.find(']') == trimmed.size() - 1) return {};

  std::array<char, kStackComment> small;
  std::string large;
  char* buffer = small.data();
  if (comment.size() > small.size()) {
    large.resize(comment.size());
    buffer = large.data();
  }
  const std::size_t kept = removeCommands(comment, buffer);
  return std::string(buffer, collapseInto(std::string_view(buffer, kept), buffer));
}

}  // namespace quorvel::game
