#pragma once
// The board themes the user can choose: square colours per theme, in the order the settings panel lists
// them. The first theme is the fallback for a key no theme has.

#include <span>
#include <string_view>

namespace quorvel::core {

struct BoardTheme {
  std::string_view key;
  std::string_view label;
  std::string_view light;  // CSS colour of the light squares
  std::string_view dark;   // CSS colour of the dark squares
};

std::span<const BoardTheme> boardThemes();
// The theme with that key, or the first theme.
const BoardTheme& boardThemeOrFallback(std::string_view key);

}  // namespace quorvel::core
