/*
 * Turns the settings into the page's look. It adds one piece image for each of the twelve
 * colour-and-letter pairs for which the chosen set has a path, skipping pairs without one.
 */
#include "core/controller/page_appearance.h"

#include "core/settings/piece_sets.h"

namespace quorvel::core {

PageAppearance pageAppearanceOf(const Settings& settings) {
  PageAppearance page{appearanceOf(settings), {}};
  for (const char colour : {'w', 'b'}) {
    for (const char letter : {'K', 'Q', 'R', 'B', 'N', 'P'}) {
      if (auto path = pieceImagePath(page.appearance.pieceSet, colour, letter)) {
        page.pieceImages.push_back(PieceImage{colour, letter, std::move(*path)});
      }
    }
  }
  return page;
}

}  // namespace quorvel::core
