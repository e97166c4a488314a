/*
 * Builds the board's look from the settings. The square colours come from the named board theme,
 * or from the first theme when the key matches none.
 */
#include "core/settings/appearance.h"

#include "core/settings/board_themes.h"
#include "core/settings/settings.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {

Appearance appearanceOf(const Settings& settings) {
  const BoardTheme& board = boardThemeOrFallback(settings.boardTheme);
  return Appearance{std::string(settingText(settings.theme)), settings.pieceSet, settings.boardTheme,
                    std::string(board.light), std::string(board.dark)};
}

}  // namespace quorvel::core
