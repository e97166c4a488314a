/*
 * Reads loosely written move text by matching it against fixed token sequences. Each token accepts
 * one character class, may be optional, and marks what it consumed in a capture group. matchFrom
 * walks the tokens with backtracking, and search tries each start position from the left, turning
 * the first match's groups into a LongForm. matchLongForm tries the full-origin pattern before the
 * partial one, while holdsTwoSquares is a plain scan without backtracking.
 */
#include "chess/san_pattern.h"

#include <array>

namespace quorvel::chess::san_pattern {

namespace {

enum class CharClass { Piece, File, Rank, Capture, Dash, Promotion };
enum Group { kPiece, kFrom, kTo, kPromotion, kNone };

struct Token {
  CharClass accepts;
  bool optional;
  Group group;
};

// Piece and Promotion compare the letter with bit 0x20 set, so 'N' and 'n' both pass; Promotion
// leaves out p and k.
bool accepts(CharClass cls, char c) {
  switch (cls) {
    case CharClass::Piece: {
      const char l = static_cast<char>(c | 0x20);
      return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) &&
             (l == 'p' || l == 'n' || l == 'b' || l == 'r' || l == 'q' || l == 'k');
    }
    case CharClass::File:
      return c >= 'a' && c <= 'h';
    case CharClass::Rank:
      return c >= '1' && c <= '8';
    case CharClass::Capture:
      return c == 'x';
    case CharClass::Dash:
      return c == '-';
    case CharClass::Promotion: {
      const char l = static_cast<char>(c | 0x20);
      return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) &&
             (l == 'q' || l == 'r' || l == 'b' || l == 'n');
    }
  }
  // Reached only for a value outside the enum.
  return false;
}

// A begin of npos marks a group that captured nothing; end is one past its last captured
// character.
struct Span {
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
};
using Captures = std::array<Span, 4>;

// When the current character is accepted it is consumed and the rest is tried first; only if that
// fails is an optional token skipped. Text after the last token is ignored. Example on the partial
// pattern, "Nf3": N is the piece, then f and 3 as origin leave no target and fail, so the origin
// is skipped and f3 becomes the target, giving piece "N", from "", to "f3".
template <std::size_t N>
bool matchFrom(std::string_view text, std::size_t pos, const std::array<Token, N>& tokens, std::size_t index,
               Captures& captures) {
  if (index == N) return true;
  const Token& token = tokens[index];
  if (pos < text.size() && accepts(token.accepts, text[pos])) {
    // The copy lets a failed branch undo its group marks before the skip is tried.
    Captures saved = captures;
    if (token.group != kNone) {
      Span& span = captures[token.group];
      // A square's file and rank share one group, so the first token sets begin and each one moves
      // end; "e2" spans both characters.
      if (span.begin == std::string_view::npos) span.begin = pos;
      span.end = pos + 1;
    }
    if (matchFrom(text, pos + 1, tokens, index + 1, captures)) return true;
    captures = saved;
  }
  // A required token that did not match ends this path.
  return token.optional && matchFrom(text, pos, tokens, index + 1, captures);
}

// The leftmost start wins, and at that start the first success of the backtracking, not the
// longest match, is taken.
template <std::size_t N>
std::optional<LongForm> search(std::string_view text, const std::array<Token, N>& tokens) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    Captures captures{};
    if (!matchFrom(text, start, tokens, 0, captures)) continue;
    auto part = [&](Group g) {
      const Span& span = captures[g];
      return span.begin == std::string_view::npos
                 ? std::string()
                 : std::string(text.substr(span.begin, span.end - span.begin));
    };
    return LongForm{part(kPiece), part(kFrom), part(kTo), part(kPromotion)};
  }
  return std::nullopt;
}

// The origin is a required square, as in "e2e4", "Nb1-c3" or "e7xd8Q".
constexpr std::array<Token, 8> kFullOrigin{{{CharClass::Piece, true, kPiece},
                                            {CharClass::File, false, kFrom},
                                            {CharClass::Rank, false, kFrom},
                                            {CharClass::Capture, true, kNone},
                                            {CharClass::Dash, true, kNone},
                                            {CharClass::File, false, kTo},
                                            {CharClass::Rank, false, kTo},
                                            {CharClass::Promotion, true, kPromotion}}};
// The origin's file and rank are each optional, so "Nbd7" gives from "b" and "e4" gives from "".
constexpr std::array<Token, 8> kPartialOrigin{{{CharClass::Piece, true, kPiece},
                                               {CharClass::File, true, kFrom},
                                               {CharClass::Rank, true, kFrom},
                                               {CharClass::Capture, true, kNone},
                                               {CharClass::Dash, true, kNone},
                                               {CharClass::File, false, kTo},
                                               {CharClass::Rank, false, kTo},
                                               {CharClass::Promotion, true, kPromotion}}};

}  // namespace

// A square here is a file letter followed by any digit 0-9; the second search starts after the
// first pair, so "e24" holds only one.
bool holdsTwoSquares(std::string_view text) {
  std::size_t first = std::string_view::npos;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'h' && text[i + 1] >= '0' && text[i + 1] <= '9') {
      first = i;
      break;
    }
  }
  if (first == std::string_view::npos) return false;
  for (std::size_t i = first + 2; i + 1 < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'h' && text[i + 1] >= '0' && text[i + 1] <= '9') return true;
  }
  return false;
}

// A complete origin square found anywhere in the text is preferred over a partial one.
std::optional<LongForm> matchLongForm(std::string_view text) {
  if (auto full = search(text, kFullOrigin)) return full;
  return search(text, kPartialOrigin);
}

}  // namespace quorvel::chess::san_pattern
