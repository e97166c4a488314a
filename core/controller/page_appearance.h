#pragma once
// The look of the page as data: theme, piece set and board colours, and for a piece set with image files
// the image of each piece, from which the page installs its style rules.

#include <string>
#include <vector>

#include "core/settings/appearance.h"
#include "core/settings/settings.h"

namespace quorvel::core {

struct PieceImage {
  char colour = 'w';  // 'w' or 'b'
  char letter = 'K';  // K Q R B N P
  std::string path;
  bool operator==(const PieceImage&) const = default;
};

struct PageAppearance {
  Appearance appearance;
  // Empty for the sets the page draws itself or takes from the board's style sheet.
  std::vector<PieceImage> pieceImages;
  bool operator==(const PageAppearance&) const = default;
};

PageAppearance pageAppearanceOf(const Settings& settings);

}  // namespace quorvel::core
