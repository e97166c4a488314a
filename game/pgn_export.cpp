/*
 * Writes a game as PGN text: the whole tree with its mainline result, or only the path to one
 * node, marked "*".
 */
#include "game/game_state.h"
#include "game/pgn_writer.h"

namespace quorvel::game {

std::string exportPgnText(const GameState& game) {
  return writePgn(game.tree(), game.headers(), game.mainlineResult());
}

std::string exportPgnUpTo(const GameState& game, const GameNode& node) {
  return writePgn(game.tree().truncatedTo(node), game.headers(), "*");
}

}  // namespace quorvel::game
