// The look of the board derived from the settings: square colours and piece images.

#include <gtest/gtest.h>

#include "core/settings/appearance.h"
#include "core/settings/piece_sets.h"
#include "core/settings/settings.h"

namespace quorvel::core {
namespace {

// The green theme gives its own pair of colours. An unknown name is still reported in
// `boardTheme`, but its colours fall back to the classic pair.
TEST(SettingsAppearance, SquareColoursFollowTheBoardThemeWithClassicAsFallback) {
  Settings settings;
  settings.theme = Theme::Light;
  settings.pieceSet = "merida";
  settings.boardTheme = "green";
  EXPECT_EQ(appearanceOf(settings), (Appearance{"light", "merida", "green", "#eeeed2", "#769656"}));

  settings.boardTheme = "no-such-theme";
  const Appearance fallback = appearanceOf(settings);
  EXPECT_EQ(fallback.boardTheme, "no-such-theme");
  EXPECT_EQ(fallback.light, "#f0d9b5");
  EXPECT_EQ(fallback.dark, "#b58863");
}

TEST(SettingsAppearance, OnlySetsWithImageFilesHavePiecePaths) {
  // The path is "./pieces/<set>/<colour><piece>.svg" with the piece letter upper-cased, so 'p'
  // becomes "P". Sets without image files, unknown sets, and unexpected colour or piece letters
  // give nullopt.
  EXPECT_EQ(pieceImagePath("merida", 'w', 'N'), "./pieces/merida/wN.svg");
  EXPECT_EQ(pieceImagePath("celtic", 'b', 'p'), "./pieces/celtic/bP.svg");
  EXPECT_EQ(pieceImagePath("varnet", 'w', 'K'), std::nullopt);
  EXPECT_EQ(pieceImagePath("glyph", 'w', 'K'), std::nullopt);
  EXPECT_EQ(pieceImagePath("unknown", 'w', 'K'), std::nullopt);
  EXPECT_EQ(pieceImagePath("merida", 'x', 'K'), std::nullopt);
  EXPECT_EQ(pieceImagePath("merida", 'w', 'X'), std::nullopt);
}

}  // namespace
}  // namespace quorvel::core
