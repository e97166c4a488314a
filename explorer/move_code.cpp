/*
 * Turns a move code back into coordinate text: bits 0–5 hold the origin, 6–11 the target, and
 * 12–14 the promotion type, printed as a letter only when it is 1 to 6.
 */
#include "explorer/move_code.h"

namespace quorvel::explorer {

std::string moveCodeUci(MoveCode code) {
  auto square = [](int index) {
    return std::string{static_cast<char>('a' + index % 8), static_cast<char>('1' + index / 8)};
  };
  std::string text = square(code & 63) + square((code >> 6) & 63);
  constexpr char kLetters[] = " pnbrqk";
  const int promotion = (code >> 12) & 7;
  if (promotion > 0 && promotion < 7) text.push_back(kLetters[promotion]);
  return text;
}

}  // namespace quorvel::explorer
