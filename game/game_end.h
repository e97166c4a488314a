#pragma once
// How a game ends: the rules' own endings of a position, results the position cannot show
// (resignation, loss on time) and the Italian texts that announce them.

#include <optional>
#include <string>
#include <string_view>

#include "chess/outcome.h"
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

// The status announcing an ending the rules decided (chess::outcome); `check` tells whether the side to move is in check.
GameStatus endingStatus(const chess::Outcome& ending, bool check);

// The rules' score of a node's position as the game's moves reach it (a threefold repetition shows only
// over them): mate 0 with its winner, 0.00 for a draw; none while the game goes on there.
std::optional<chess::Score> rulesScore(const GameState& state, const GameNode& node);

// The status a recorded resignation or loss on time gives.
GameStatus manualEnding(const ManualResult& manual);

// The result of a loss on time by `flagged` in `position`: a draw when the opponent cannot mate.
ManualResult timeoutResult(const chess::Position& position, char flagged);

}  // namespace quorvel::game
