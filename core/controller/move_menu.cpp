/*
 * Builds the move list's context menu for one node. The variation items target the root of the
 * side line that contains the node, while the delete-from and copy items target the node itself.
 * Whether the variation items are enabled depends both on the node lying off the main line and on
 * whether the tree may be edited now.
 */
#include "core/controller/move_menu.h"

namespace quorvel::core {

const game::GameNode* variationRoot(const game::GameNode& node) {
  // Walks upward until it meets a node that is not its parent's first child; that node is where
  // the side line branched off. On the main line every ancestor is a first child, so the loop
  // reaches the root and yields null.
  for (const game::GameNode* at = &node; at->parent() != nullptr; at = at->parent()) {
    if (at->parent()->children().front() != at) return at;
  }
  return nullptr;
}

std::string moveCaption(const game::GameNode& node) {
  // A node with move number 12, colour 'b' and SAN "Nf6" gives "12... Nf6". Any colour other than
  // 'w' gets the three dots.
  return std::to_string(node.moveNumber) + (node.color == 'w' ? "." : "...") + " " + node.san;
}

MoveMenu moveMenuFor(const game::GameNode& node, bool mayEditTree) {
  const game::GameNode* root = variationRoot(node);
  // On the main line there is no variation root, so the pressed node's id fills the field. The
  // variation items are disabled in that case anyway.
  const int rootId = root != nullptr ? root->id() : node.id();
  const bool mayEditVariation = root != nullptr && mayEditTree;
  const std::string copyFailed = "Copia non riuscita.";
  MoveMenu menu{"Mossa " + moveCaption(node), {}};
  menu.items.push_back({.id = "promote",
                        .label = "Promuovi a linea principale",
                        .op = "promoteVariation",
                        .node = rootId,
                        .enabled = mayEditVariation});
  menu.items.push_back({.id = "deleteVariation",
                        .label = "Elimina variante",
                        .op = "deleteNode",
                        .node = rootId,
                        .danger = true,
                        .enabled = mayEditVariation});
  // Deleting from here needs only permission to edit, so it works on the main line too.
  menu.items.push_back({.id = "deleteFrom",
                        .label = "Elimina da qui",
                        .op = "deleteNode",
                        .node = node.id(),
                        .danger = true,
                        .enabled = mayEditTree});
  // A default item has an empty id, which marks a separator.
  menu.items.push_back({});
  // The copy items keep the default enabled flag, since they do not change the tree.
  menu.items.push_back({.id = "copyFen",
                        .label = "Copia FEN",
                        .op = "nodeFen",
                        .node = node.id(),
                        .copied = "FEN copiato negli appunti.",
                        .copyFailed = copyFailed});
  menu.items.push_back({.id = "copyPgn",
                        .label = "Copia PGN fino a qui",
                        .op = "exportPgnUpTo",
                        .node = node.id(),
                        .copied = "PGN copiato negli appunti.",
                        .copyFailed = copyFailed});
  return menu;
}

}  // namespace quorvel::core
