#pragma once
// What the board, the status bar, the navigation bar and the game-over card draw: the position at the
// current node, who may move what, the last move, check, the status line and the end of the game.

#include "core/controller/app_controller.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson positionPart(const AppController& controller, const Settings& settings);

// "Tocca al Bianco" / "Tocca al Nero", with " — scacco!" when that side is in check; the status message
// once the game is over.
std::string statusText(const game::GameStatus& status, char turn);

}  // namespace quorvel::core
