#pragma once
#include <optional>

namespace quorvel::chess {

// An evaluation from White's point of view: centipawns, or mate in n (+ White mates, - Black mates).
// Mate 0 means the position is checkmate; `winner` then names the side that won.
struct Score {
  enum class Kind { Cp, Mate };
  Kind kind = Kind::Cp;
  int cp = 0;
  int mate = 0;
  std::optional<char> winner;
  bool operator==(const Score&) const = default;

  static Score centipawns(int value) { return Score{Kind::Cp, value, 0, std::nullopt}; }
  static Score mateIn(int moves, std::optional<char> winner = std::nullopt) {
    return Score{Kind::Mate, 0, moves, winner};
  }
};

}  // namespace quorvel::chess
