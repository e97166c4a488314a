#pragma once
// Small text helpers for FEN-like inputs: splitting at runs of white space and reading leading
// integers without overflow.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::chess::text {

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Fields separated by runs of white space; leading and trailing white space is ignored.
inline std::vector<std::string_view> splitFields(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isSpace(s[i])) ++i;
    if (i > start) fields.push_back(s.substr(start, i - start));
  }
  return fields;
}

inline std::string joinFields(const std::vector<std::string_view>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ' ';
    out += fields[i];
  }
  return out;
}

// An optional sign then decimal digits at the start of `s` (anything after is ignored); none when
// there are no digits. Values beyond +/- 2^53 saturate.
inline std::optional<std::int64_t> leadingInteger(std::string_view s) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 53;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t digitsStart = i;
  std::int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (value < kLimit) value = value * 10 + (s[i] - '0');
  }
  if (i == digitsStart) return std::nullopt;
  if (value > kLimit) value = kLimit;
  return negative ? -value : value;
}

}  // namespace quorvel::chess::text
