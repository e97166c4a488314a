/*
 * Cleans the comment text a user types for a node and sets its move-quality glyph among the node's
 * NAGs.
 */
#include "game/annotations.h"

#include "game/pgn_comment.h"

namespace quorvel::game {

std::string cleanComment(std::string_view text) {
  std::string withoutBraces;
  withoutBraces.reserve(text.size());
  for (char c : text) {
    if (c != '{' && c != '}') withoutBraces += c;
  }
  return collapseWhiteSpace(withoutBraces);
}

std::vector<int> withMoveGlyph(const std::vector<int>& nags, std::optional<int> glyph) {
  std::vector<int> result;
  if (glyph) result.push_back(*glyph);
  for (int nag : nags) {
    // Glyphs 1 to 6 are dropped, so NAGs {2, 14} with glyph 1 give {1, 14}.
    if (nag < 1 || nag > 6) result.push_back(nag);
  }
  return result;
}

}  // namespace quorvel::game
