#pragma once
// Where a search starts: the position the game was set up from and the moves played since, as the
// engine is told it, so that it sees repetitions and the fifty-move count. It becomes text only in the
// UCI "position" line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "chess/setup.h"

namespace quorvel::engine {

struct SearchPosition {
  chess::Setup start;
  std::vector<chess::Move> moves;
  // Castling moves are written king onto rook (Chess960 castling).
  bool castlesOntoRook = false;

  // 'w' or 'b'.
  char sideToMove() const;
  bool operator==(const SearchPosition&) const = default;
};

// A position known only by its FEN, with no moves before it; none when the text cannot be read as one.
std::optional<SearchPosition> searchPositionAt(std::string_view fen);

// "position fen <start> moves <moves…>" (without "moves" when there are none).
std::string positionLine(const SearchPosition& position);

}  // namespace quorvel::engine
