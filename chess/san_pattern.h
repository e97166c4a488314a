#pragma once
// Patterns of the tolerant move reading: long algebraic and over- or under-disambiguated forms.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::chess::san_pattern {

struct LongForm {
  std::string piece;      // one piece letter of either case, or empty
  std::string from;       // full square, one file or rank character, or empty
  std::string to;         // target square
  std::string promotion;  // q r b n in either case, or empty
};

// A file letter and a digit, later another file letter and a digit (anywhere in the text).
bool holdsTwoSquares(std::string_view text);

// First looks for piece? square x? -? square promotion?, then for the same with the origin reduced
// to an optional file and an optional rank; leftmost match, optional parts taken greedily.
std::optional<LongForm> matchLongForm(std::string_view text);

}  // namespace quorvel::chess::san_pattern
