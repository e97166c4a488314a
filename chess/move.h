#pragma once
// Moves as the rules position hands them out, and the coordinate record callers may play.

#include <optional>
#include <string>

namespace quorvel::chess {

// Flag bits of a move; towards callers each set bit becomes its letter, in this bit order.
enum MoveFlag : unsigned {
  kNormal = 1,            // n
  kCapture = 2,           // c
  kBigPawn = 4,           // b
  kEpCapture = 8,         // e
  kPromotion = 16,        // p
  kKingsideCastle = 32,   // k
  kQueensideCastle = 64,  // q
};

// A legal move described for callers. For a Chess960 castling, `to` is the castling rook's square.
struct Move {
  char color = 'w';  // 'w' or 'b'
  std::string from, to;
  char piece = 'p';               // p n b r q k
  std::optional<char> captured;   // 'p' for en passant
  std::optional<char> promotion;  // n b r q
  std::string flags;              // flag letters in bit order
  std::string san;
  std::string lan;            // from + to (+ promotion letter)
  std::string before, after;  // FEN before and after the move

  bool isCapture() const { return has('c'); }  // false for en passant
  bool isPromotion() const { return has('p'); }
  bool isEnPassant() const { return has('e'); }
  bool isKingsideCastle() const { return has('k'); }
  bool isQueensideCastle() const { return has('q'); }
  bool isBigPawn() const { return has('b'); }

 private:
  bool has(char letter) const { return flags.find(letter) != std::string::npos; }
};

// A move given by its squares (UCI style). `promotion` is a lower-case piece letter.
struct CoordinateMove {
  std::string from, to;
  std::optional<char> promotion;
};

// The record as JSON ({"from":"e7","to":"e8","promotion":"q"}), as the invalid-move error names it.
std::string coordinateMoveJson(const CoordinateMove& record);

}  // namespace quorvel::chess
