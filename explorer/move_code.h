#pragma once
// A move stored in the index as one small integer: origin and target square (a1 = 0 … h8 = 63) and the
// promotion piece type, enough to find the move again in its position.

#include <cstdint>
#include <string>

#include "chess/move.h"
#include "chess/types.h"

namespace quorvel::explorer {

using MoveCode = std::uint16_t;

constexpr int squareIndex(int sq0x88) {
  return (7 - chess::rankIndexOf(sq0x88)) * 8 + chess::fileOf(sq0x88);
}

constexpr MoveCode encodeMove(const chess::Move& move) {
  return static_cast<MoveCode>(squareIndex(move.from) | (squareIndex(move.to) << 6) | (move.promotion << 12));
}

// The coordinate form, "e2e4" or "e7e8q"; for castling the king's squares ("e1g1").
std::string moveCodeUci(MoveCode code);

}  // namespace quorvel::explorer
