/*
 * Maps each change kind to the lowercase name listeners of the game state's `change` event
 * receive.
 */
#include "game/game_status.h"

namespace quorvel::game {

std::string_view changeKindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Move:
      return "move";
    case ChangeKind::Nav:
      return "nav";
    case ChangeKind::Tree:
      return "tree";
    case ChangeKind::Reset:
      return "reset";
    case ChangeKind::Result:
      return "result";
    case ChangeKind::Headers:
      return "headers";
  }
  // Only a value outside the six enumerators reaches here.
  return "";
}

}  // namespace quorvel::game
