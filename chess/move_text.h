#pragma once
// Moves as text, over the rules position: the SAN of a move, the move a SAN text or a coordinate record
// names, and playing a recorded move by its text, the quick way to replay a recorded game.

#include <optional>
#include <string>
#include <string_view>

#include "chess/move.h"
#include "chess/position.h"

namespace quorvel::chess {

struct PlayedMove {
  Move move;
  std::string san;
};

// SAN of a legal move, with its check or mate sign; `legal` is the position's legal move list.
std::string sanOf(const Position& position, const Move& m, const MoveList& legal);
// Finds the legal move a text names: exact SAN, then (unless strict) long algebraic, sloppy and
// over-disambiguated forms, and 0-0 for O-O.
std::optional<Move> findMove(const Position& position, std::string_view text, const MoveList& legal,
                             bool strict);
// Finds the legal move of a coordinate record; putting the king on its own rook asks for castling.
std::optional<Move> findMove(const Position& position, const CoordinateMove& record, const MoveList& legal);
// Reads a move text or record as `findMove` does, plays it and returns it with its SAN; none (position
// unchanged) when no legal move matches. Only the moves the text can name are tried for legality.
std::optional<PlayedMove> playText(Position& position, std::string_view text, bool strict = false);
std::optional<PlayedMove> playCoordinate(Position& position, const CoordinateMove& record);

}  // namespace quorvel::chess
