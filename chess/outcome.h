#pragma once
// How the rules end a game at a position reached by its moves: the one decision every part of the
// program asks, so that the board, the review, the engine's score and the written result agree.

#include <optional>
#include <string_view>

#include "chess/position.h"
#include "chess/types.h"

namespace quorvel::chess {

enum class EndReason : std::uint8_t {
  Checkmate,
  Stalemate,
  InsufficientMaterial,
  ThreefoldRepetition,
  FiftyMoves
};

struct Outcome {
  EndReason reason;
  std::optional<Color> winner;  // only after checkmate
  bool operator==(const Outcome&) const = default;
};

// The ending the rules see, tested in this order: checkmate, stalemate, insufficient material, threefold
// repetition (over the moves the position holds; one read from a FEN has none) and the fifty-move rule.
std::optional<Outcome> outcome(const Position& position);

// "1-0", "0-1" or "1/2-1/2".
std::string_view resultText(const Outcome& outcome);

// Whether `side` could still mate with the pieces it has: a pawn, rook or queen; else two or more
// knights and bishops, unless there is no knight and all its bishops stand on one square colour.
bool hasMatingMaterial(const Position& position, Color side);

}  // namespace quorvel::chess
