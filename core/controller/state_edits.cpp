/*
 * Implements the two edits that need more than forwarding.
 */
#include "core/controller/state_edits.h"

#include <utility>

namespace quorvel::core {

void StateEdits::loseOnTime(char side) {
  // Follows first children from the root to the main line's last move and goes there before
  // recording the timeout. The loss is then recorded at the end of the game, not at a browsed
  // position.
  const game::GameNode* end = &state_.tree().root();
  while (!end->children().empty()) end = end->children().front();
  if (end != &state_.current()) state_.goTo(*end);
  state_.timeout(side);
}

void StateEdits::setTimeControl(std::optional<std::string> text) {
  // The headers are copied, changed and then replaced as a whole.
  game::Headers headers = state_.headers();
  if (text) {
    headers.set("TimeControl", *text);
  } else {
    headers.erase("TimeControl");
  }
  state_.replaceHeaders(std::move(headers));
}

}  // namespace quorvel::core
