#pragma once
// How a game ends: the rules' own endings of a position, results the position cannot show
// (resignation, loss on time) and the Italian texts that announce them.

#include <optional>
#include <string>
#include <string_view>

#include "chess/position.h"
#include "chess/score.h"
#include "game/game_status.h"

namespace quorvel::game {

class GameNode;
class GameState;

// "Bianco" or "Nero".
std::string_view sideName(char side);
constexpr char otherSide(char side) {
  return side == 'w' ? 'b' : 'w';
}

// The ending the rules see in the position (checkmate, stalemate, insufficient material, threefold
// repetition over its history, fifty-move rule), or none.
std::optional<GameStatus> rulesEnding(const chess::Position& position);

// The rules' score of a node's position as the game's moves reach it (a threefold repetition shows only
// over them): mate 0 with its winner, 0.00 for a draw; none while the game goes on there.
std::optional<chess::Score> rulesScore(const GameState& state, const GameNode& node);

// The status a recorded resignation or loss on time gives.
GameStatus manualEnding(const ManualResult& manual);

// Whether `side` could still mate with the pieces it has in the FEN's placement: a pawn, rook or queen;
// else two or more knights and bishops, unless there is no knight and all bishops share a square colour.
bool hasMatingMaterial(std::string_view fen, char side);

// The result of a loss on time by `flagged` in the position of `fen`.
ManualResult timeoutResult(std::string_view fen, char flagged);

}  // namespace quorvel::game
