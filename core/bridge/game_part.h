#pragma once
// The game as the page's move list, record panel and evaluation chart need it: identity, headers,
// results and every node of the tree with its move record and annotations. Nodes are listed flat, the
// root first and then depth-first in child order, each naming its parent and children by id. The node
// shown is not part of it (navigation does not make a new version): the position part names it.

#include "core/storage/stored_value.h"
#include "game/game_state.h"

namespace quorvel::core {

StoredJson gamePart(const game::GameState& state);

}  // namespace quorvel::core
