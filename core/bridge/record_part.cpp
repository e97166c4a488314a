/*
 * Builds the moves tab's extra view state: each entry of kHeaderFields as a tag and label pair,
 * the PGN download name from the game's headers, and the id of the current node's variation root.
 */
#include "core/bridge/record_part.h"

#include <string>

#include "core/controller/header_fields.h"
#include "core/controller/move_menu.h"
#include "core/controller/pgn_file_name.h"

namespace quorvel::core {

StoredJson recordPart(const AppController& controller) {
  StoredJson fields = StoredJson::array();
  for (const HeaderField& field : kHeaderFields) {
    fields.push_back(StoredJson{{"tag", std::string(field.tag)}, {"label", std::string(field.label)}});
  }
  // The root is withheld, so the page gets null, whenever the controller refuses EditTree, even
  // off the main line.
  const game::GameNode* root =
      controller.refusal(UserAction::EditTree) ? nullptr : variationRoot(controller.game().current());
  return StoredJson{{"headerFields", std::move(fields)},
                    {"downloadName", pgnFileName(controller.game().headers())},
                    {"variationRoot", root != nullptr ? StoredJson(root->id()) : StoredJson()}};
}

}  // namespace quorvel::core
