// Starting the controller: a new game prepared from the settings, a stored game restored, and stored
// values of every bad kind repaired or ignored.

#include <string>
#include <vector>

#include "controller_fixture.h"

namespace quorvel::core {
namespace {

using StartupTest = ControllerTest;

// Playing black against the engine turns the board toward Black and names the engine as White with
// its level. With the clock off, the game has no TimeControl tag.
TEST_F(StartupTest, NewGameAsBlackInPlayModeFacesTheUserAndNamesBothPlayers) {
  putSettings({{"mode", "play"}, {"playerColor", "black"}});
  AppController& app = start();
  EXPECT_EQ(app.orientation(), Orientation::Black);
  EXPECT_EQ(app.humanColor(), 'b');
  EXPECT_EQ(header("Event"), "Partita contro Quorvel");
  EXPECT_EQ(header("White"), "Quorvel (livello 10)");
  EXPECT_EQ(header("Black"), "Giocatore");
  EXPECT_EQ(header("Date"), "2024.03.05");
  EXPECT_FALSE(app.game().headers().contains("TimeControl"));
  EXPECT_FALSE(app.canUserMove()) << "White, the engine, moves first";
  EXPECT_TRUE(sounds.played().empty());
  // The engine has not replied within this test, so the user cannot move yet.
  EXPECT_FALSE(app.saveDue()) << "nothing changed yet";
}

TEST_F(StartupTest, HeadersFollowTheModeStrengthVariantAndClock) {
  struct Case {
    StoredJson settings;
    bool chess960;
    std::vector<std::pair<std::string, std::string>> expected;  // empty value: the tag is absent
  };
  // Worked values: preset 3+2 gives 180+2, that is 3 minutes as seconds plus a 2-second increment.
  // A custom base of 2 with increment 1 gives 120+1. limitStrength names the engine by ELO instead
  // of level. Analysis leaves out TimeControl even with the clock on.
  const std::vector<Case> cases{
      {{{"mode", "play"}, {"limitStrength", true}, {"elo", 2000}, {"clockOn", true}, {"clockPreset", "3+2"}},
       false,
       {{"White", "Giocatore"}, {"Black", "Quorvel (ELO 2000)"}, {"TimeControl", "180+2"}, {"Variant", ""}}},
      {{{"mode", "two"}, {"clockOn", true}, {"clockPreset", "custom"}, {"clockBase", 2}, {"clockInc", 1}},
       true,
       {{"Event", "Partita a due giocatori"},
        {"White", "Bianco"},
        {"Black", "Nero"},
        {"TimeControl", "120+1"},
        {"Variant", "Chess960"}}},
      {{{"mode", "analysis"}, {"clockOn", true}}, false, {{"Event", "Analisi"}, {"TimeControl", ""}}},
  };
  for (const Case& c : cases) {
    putSettings(c.settings);
    // Each case starts a fresh controller with its settings and asks for the headers, with or
    // without Chess960.
    const game::Headers headers = start().headersForMode(c.chess960);
    for (const auto& [tag, value] : c.expected) {
      EXPECT_EQ(headers.get(tag).value_or(""), value) << c.settings.dump() << " " << tag;
    }
  }
}

TEST_F(StartupTest, RestoresTheStoredGameWithItsSideOrientationAndCurrentNode) {
  putSettings({{"mode", "play"}, {"playerColor", "white"}});
  AppController& first = start();
  userMoves({"e2e4"});
  // The engine's reply is played straight through edits. Stepping back leaves the current node on
  // e2e4 while both plies remain, and the flip makes the orientation differ from the side.
  first.edits().playEngineMove("e7e5");
  first.back();
  first.flip();
  first.saveNow();

  AppController& again = start();
  EXPECT_EQ(again.game().current().uci(), "e2e4");
  EXPECT_EQ(again.game().plies(), 2);
  EXPECT_EQ(again.orientation(), Orientation::Black);
  EXPECT_EQ(again.humanColor(), 'w');
  EXPECT_EQ(header("White"), "Giocatore") << "a restored game keeps its own headers";
}

TEST_F(StartupTest, BadStoredValuesAreIgnoredAndTheControllerStartsWithANewGame) {
  const std::string validGame =
      R"({"v":2,"rootFen":"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",)"
      R"("headers":{},"nodes":[{"p":-1,"u":"e2e4"}],"path":[0]})";
  // Each game record is bad in a different way, including nesting 100000 levels deep and a
  // 4,000,000-character string.
  const std::vector<std::pair<std::string, std::string>> records{
      {"not JSON", "{\"game\": "},
      {"an array", "[1,2,3]"},
      {"no game", R"({"orientation":"black"})"},
      {"game of the wrong shape", R"({"game":{"v":2,"rootFen":7,"nodes":"e4"}})"},
      {"newer format", R"({"game":{"v":3,"rootFen":"x","moves":["e2e4"]}})"},
      {"illegal move",
       R"({"game":{"v":2,"rootFen":"8/8/8/8/8/8/8/8 w - - 0 1","nodes":[{"p":-1,"u":"e2e4"}]}})"},
      {"deeply nested", "{\"game\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
      {"huge text", R"({"game":{"v":2,"rootFen":")" + std::string(4'000'000, 'x') + R"(","nodes":[]}})"},
  };
  for (const auto& [what, text] : records) {
    putStored(kCurrentGameKey, text);
    // The settings text lacks its closing brace, so it cannot be parsed and the defaults apply.
    // The archive alongside is not an array.
    putStored(kSettingsKey, "{\"mode\": \"play\", \"skill\": 25.4, \"volume\": \"loud\"");
    putStored(kArchiveKey, R"({"not":"an array"})");
    putStored(kPuzzleResultsKey, "[]");
    AppController& app = start();
    // Whatever the record, the controller starts with default settings, an empty archive and a
    // fresh game from the start position.
    EXPECT_EQ(app.game().plies(), 0) << what;
    EXPECT_EQ(app.game().rootFen(), chess::kStartFen) << what;
    EXPECT_EQ(app.settings().get(), Settings{}) << what;
    EXPECT_TRUE(app.archive().list().empty()) << what;
    EXPECT_EQ(header("White"), "Giocatore") << what << ": the new game is prepared for the mode";
  }

  // A valid game with an unknown orientation and side keeps its move, and both values fall back to
  // white.
  putStored(kCurrentGameKey, R"({"game":)" + validGame + R"(,"orientation":"sideways","humanColor":"x"})");
  AppController& app = start();
  EXPECT_EQ(app.game().plies(), 1) << "odd orientation and side do not spoil a good game";
  EXPECT_EQ(app.orientation(), Orientation::White);
  EXPECT_EQ(app.humanColor(), 'w');
}

// The merida set gives 12 images, one per colour and piece, with paths under the set's folder. The
// board theme picks the light and dark square colours.
TEST_F(StartupTest, AppearanceIsGivenAsDataForThePage) {
  putSettings({{"theme", "light"}, {"pieceSet", "merida"}, {"boardTheme", "green"}});
  AppController& app = start();
  const PageAppearance& look = app.appearance();
  EXPECT_EQ(look.appearance.theme, "light");
  EXPECT_EQ(look.appearance.light, "#eeeed2");
  EXPECT_EQ(look.appearance.dark, "#769656");
  ASSERT_EQ(look.pieceImages.size(), 12u);
  EXPECT_EQ(look.pieceImages.front(), (PieceImage{'w', 'K', "./pieces/merida/wK.svg"}));

  // The glyph set needs no images, so the list empties, and the blue theme replaces the square
  // colours.
  app.settings().set({{"pieceSet", "glyph"}, {"boardTheme", "blue"}});
  EXPECT_TRUE(app.appearance().pieceImages.empty());
  EXPECT_EQ(app.appearance().appearance.light, "#dee3e6");
}

}  // namespace
}  // namespace quorvel::core
