#pragma once
// The name under which the game's PGN is saved: White-Black-Date.pgn, every run of characters other
// than ASCII letters, digits and underscore replaced by one underscore, the date without its full stops
// (and cleaned the same way, so that no date can put a folder into the name).

#include <string>

#include "game/headers.h"

namespace quorvel::core {

std::string pgnFileName(const game::Headers& headers);

}  // namespace quorvel::core
