#pragma once
// Basic chess vocabulary shared by the rules position and its callers: colours, piece types and
// squares on the 0x88 board (index = 16 * (8 - rank) + file, so a8 = 0 and h1 = 119).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::chess {

inline constexpr std::string_view kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

enum class Color : std::uint8_t { White = 0, Black = 1 };
enum PieceType : std::uint8_t { kNoPiece = 0, kPawn = 1, kKnight, kBishop, kRook, kQueen, kKing };

constexpr Color opposite(Color c) {
  return c == Color::White ? Color::Black : Color::White;
}
constexpr char colorChar(Color c) {
  return c == Color::White ? 'w' : 'b';
}
constexpr int colorIndex(Color c) {
  return static_cast<int>(c);
}

// Lower-case letter of a piece type (p n b r q k); '?' for none.
constexpr char pieceLetter(PieceType t) {
  return "?pnbrqk"[t];
}
// p n b r q k in either case; anything else gives kNoPiece.
constexpr PieceType pieceTypeFromLetter(char c) {
  switch (c | 0x20) {
    case 'p':
      return kPawn;
    case 'n':
      return kKnight;
    case 'b':
      return kBishop;
    case 'r':
      return kRook;
    case 'q':
      return kQueen;
    case 'k':
      return kKing;
    default:
      return kNoPiece;
  }
}

constexpr bool onBoard(int sq) {
  return (sq & 0x88) == 0;
}
constexpr int rankIndexOf(int sq) {
  return sq >> 4;
}  // 0 = rank 8 ... 7 = rank 1
constexpr int fileOf(int sq) {
  return sq & 15;
}  // 0 = a ... 7 = h
constexpr int squareAt(int file, int rank) {
  return 16 * (8 - rank) + file;
}  // rank 1..8

std::string squareName(int sq);
// "e4" → index; anything that is not exactly a file letter a-h and a rank digit 1-8 gives none.
std::optional<int> parseSquare(std::string_view name);

}  // namespace quorvel::chess
