#pragma once
// Writes one game as PGN export text: headers (Seven Tag Roster first), movetext with every variation,
// comment, NAG and clock time, and the result; lines of at most 80 characters.

#include <optional>
#include <string>
#include <string_view>

#include "game/headers.h"
#include "game/move_tree.h"

namespace quorvel::game {

class GameState;

// Lines end with a line feed, the last one included. Without a result the `Result` header is kept
// (or `*` when there is none).
std::string writePgn(const MoveTree& tree, const Headers& headers,
                     std::optional<std::string_view> result = std::nullopt);

// The whole game in progress, with the result of its main line.
std::string exportPgnText(const GameState& game);
// The moves from the root to `node` only, as the main line, with the result `*`.
std::string exportPgnUpTo(const GameState& game, const GameNode& node);

}  // namespace quorvel::game
