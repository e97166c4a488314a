/*
 * Holds the fixed list of board themes, each with a key, a display name and its light and dark
 * square colours as hex strings.
 */
#include "core/settings/board_themes.h"

#include <algorithm>
#include <array>

namespace quorvel::core {
namespace {

constexpr std::array kBoardThemes{
    BoardTheme{"classic", "Classico", "#f0d9b5", "#b58863"},
    BoardTheme{"wood", "Legno", "#e3c493", "#8d5b34"},
    BoardTheme{"marble", "Marmo", "#e9e8e4", "#9a9fa6"},
    BoardTheme{"dark", "Scuro", "#6f7686", "#3a4050"},
    BoardTheme{"green", "Verde", "#eeeed2", "#769656"},
    BoardTheme{"blue", "Blu", "#dee3e6", "#8ca2ad"},
};

}  // namespace

std::span<const BoardTheme> boardThemes() {
  return kBoardThemes;
}

const BoardTheme& boardThemeOrFallback(std::string_view key) {
  const auto found = std::find_if(kBoardThemes.begin(), kBoardThemes.end(),
                                  [&](const BoardTheme& t) { return t.key == key; });
  // A key that matches no theme, an empty one included, falls back to the first entry, classic, so
  // every caller gets a theme.
  return found != kBoardThemes.end() ? *found : kBoardThemes.front();
}

}  // namespace quorvel::core
