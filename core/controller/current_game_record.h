#pragma once
// The game in progress as kept between runs: its stored form with the current node, the board
// orientation, the user's side and the live clock.

#include <optional>
#include <string_view>

#include "core/storage/stored_value.h"
#include "game/game_context.h"
#include "game/game_state.h"

namespace quorvel::core {

enum class Orientation { White, Black };

// "white" or "black".
std::string_view orientationName(Orientation orientation);

struct RestoredGame {
  game::GameState game;
  Orientation orientation = Orientation::White;
  char humanColor = 'w';
  std::optional<StoredJson> clock;  // as saved; whether it is usable is the clock's decision
};

// None when there is no record or its game cannot be rebuilt (not an object, a game of another shape or
// of a newer format, an illegal move). An orientation other than "black" reads as white, a side other
// than "b" as White.
std::optional<RestoredGame> restoreCurrentGame(const std::optional<StoredJson>& record,
                                               game::GameContext context);

StoredJson currentGameRecord(const game::GameState& game, Orientation orientation, char humanColor,
                             const std::optional<StoredJson>& clock);

}  // namespace quorvel::core
