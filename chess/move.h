#pragma once
// The one move type of the rules, and the coordinate record a caller may name a move with.

#include <cstdint>
#include <optional>
#include <string>

#include "chess/types.h"

namespace quorvel::chess {

// Flag bits of a move.
enum MoveFlag : std::uint8_t {
  kNormal = 1,
  kCapture = 2,  // not set for en passant
  kBigPawn = 4,
  kEpCapture = 8,
  kPromotion = 16,
  kKingsideCastle = 32,
  kQueensideCastle = 64,
};

// A move as the position generates and plays it: eight bytes, trivially constructible so that move
// lists on the stack cost nothing to create. `Move{}` is all zeros. Squares are 0x88 indexes.
struct Move {
  std::uint8_t from;
  std::uint8_t to;         // for castling: the king's target square
  std::uint8_t piece;      // PieceType
  std::uint8_t captured;   // PieceType or kNoPiece; kPawn for en passant
  std::uint8_t promotion;  // PieceType or kNoPiece
  std::uint8_t flags;      // MoveFlag bits
  std::uint8_t color;      // 0 white, 1 black
  std::uint8_t rookFrom;   // for castling: the rook's square

  constexpr bool is(MoveFlag flag) const { return (flags & flag) != 0; }
  constexpr bool isCastle() const { return (flags & (kKingsideCastle | kQueensideCastle)) != 0; }
  // A capture of any kind, en passant included.
  constexpr bool takes() const { return (flags & (kCapture | kEpCapture)) != 0; }
  Color side() const { return static_cast<Color>(color); }
  PieceType pieceType() const { return static_cast<PieceType>(piece); }
  PieceType promotionType() const { return static_cast<PieceType>(promotion); }
  bool operator==(const Move&) const = default;
};

// A move given by its squares (UCI style), as text arrives from outside. `promotion` is a lower-case
// piece letter.
struct CoordinateMove {
  std::string from, to;
  std::optional<char> promotion;
};

// The square a caller names as the move's target: the rook's square for a castling played the Chess960
// way (`castlesOntoRook`), else the target square.
std::string targetSquareName(const Move& m, bool castlesOntoRook);
// The coordinate (UCI) form: origin, target as above, and the promotion letter.
std::string uciText(const Move& m, bool castlesOntoRook);

// The record as JSON ({"from":"e7","to":"e8","promotion":"q"}), as the invalid-move error names it.
std::string coordinateMoveJson(const CoordinateMove& record);

}  // namespace quorvel::chess
