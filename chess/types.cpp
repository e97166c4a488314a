/*
 * Converts between 0x88 square indices and names such as "e4".
 */
#include "chess/types.h"

namespace quorvel::chess {

std::string squareName(int sq) {
  return std::string{static_cast<char>('a' + fileOf(sq)), static_cast<char>('8' - rankIndexOf(sq))};
}

std::optional<int> parseSquare(std::string_view name) {
  if (name.size() != 2) return std::nullopt;
  const char file = name[0];
  const char rank = name[1];
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return std::nullopt;
  // squareAt takes rank 1..8: "e4" gives 16 * 4 + 4 = 68.
  return squareAt(file - 'a', rank - '0');
}

}  // namespace quorvel::chess
