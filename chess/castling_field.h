#pragma once
// Castling rights by rook file and the one writer of the FEN castling field, classical or X-FEN.

#include <array>
#include <optional>

namespace quorvel::chess {

// Castling rights by rook file (0 = a ... 7 = h), per colour (0 white, 1 black) and side
// (0 king side = the rook on the king's right, 1 queen side).
struct CastlingRights {
  std::array<std::array<std::optional<int>, 2>, 2> file;
  bool operator==(const CastlingRights&) const = default;
  bool empty() const { return !file[0][0] && !file[0][1] && !file[1][0] && !file[1][1]; }
};

// Writes the castling field into `out` (room for 4) and returns its length: K Q k q, or "-" when there
// are no rights. With `xfen`, a right whose rook has another rook of its colour further out on the same
// side is named by the rook's file letter instead. `rookAt(color, file)` tells whether a rook of that
// colour stands on that file of its own back rank.
template <class RookAt>
int writeCastlingField(char* out, const CastlingRights& rights, bool xfen, RookAt rookAt) {
  int n = 0;
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      const std::optional<int> file = rights.file[color][side];
      if (!file) continue;
      char letter = side == 0 ? 'K' : 'Q';
      if (xfen) {
        bool outerRook = false;
        for (int f = side == 0 ? *file + 1 : 0; f < (side == 0 ? 8 : *file); ++f) {
          if (rookAt(color, f)) outerRook = true;
        }
        if (outerRook) letter = static_cast<char>('A' + *file);
      }
      out[n++] = color == 0 ? letter : static_cast<char>(letter + 32);
    }
  }
  if (n == 0) out[n++] = '-';
  return n;
}

}  // namespace quorvel::chess
