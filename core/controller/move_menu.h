#pragma once
// The move context menu of the move list: which items a pressed move offers and which of them may be
// used now. The page draws the items in this order and calls each item's operation with the node.

#include <string>
#include <string_view>
#include <vector>

#include "game/game_node.h"

namespace quorvel::core {

inline constexpr std::string_view kDeleteVariationQuestion = "Eliminare questa variante?";
inline constexpr std::string_view kDeleteFromQuestion =
    "Eliminare questa mossa e tutte quelle che la seguono?";

// Walking from the node towards the root, the first node that is not the first child of its parent;
// null on the main line.
const game::GameNode* variationRoot(const game::GameNode& node);

// The page calls `op` with the node `node` (which for the variation items is the variation root, not the
// pressed move); the core asks before deleting.
struct MoveMenuItem {
  // Empty for a separator.
  std::string id;
  std::string label;
  std::string op;
  int node = 0;
  bool danger = false;
  bool enabled = true;
  // For items that copy what their operation answers: the toasts after copying.
  std::string copied;
  std::string copyFailed;
};

struct MoveMenu {
  // The menu's accessible name: "Mossa 12. Nf3" or "Mossa 12... Nf6".
  std::string label;
  std::vector<MoveMenuItem> items;
};

// "12." for White, "12..." for Black, then a blank and the SAN.
std::string moveCaption(const game::GameNode& node);

// `mayEditTree`: whether the tree may be edited now (not during a full review or training).
MoveMenu moveMenuFor(const game::GameNode& node, bool mayEditTree);

}  // namespace quorvel::core
