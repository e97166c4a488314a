// The position editor through the bridge: a FEN read into the editor's fields, the castling boxes the board
// allows, the refusals in the user's words, and the rules (classical or Chess960) of the game it starts.

#include <gtest/gtest.h>

#include <string>

#include "bridge_test_fixture.h"

namespace quorvel::core {
namespace {

class PositionEditorTest : public BridgeTest {
 protected:
  StoredJson value(std::string_view op, const StoredJson& args = StoredJson::object()) {
    return reply(call(op, args)).value("value", StoredJson());
  }
  // The editor's fields with the four castling boxes ("KQkq" order) ticked as `on` says.
  static StoredJson fields(std::string placement, std::string_view on, bool chess960 = false,
                           std::string side = "w", std::string enPassant = "-") {
    StoredJson castling = StoredJson::array();
    for (char right : std::string_view("KQkq")) {
      castling.push_back(StoredJson{{"on", on.find(right) != std::string_view::npos}, {"rook", nullptr}});
    }
    return StoredJson{{"placement", std::move(placement)},
                      {"side", std::move(side)},
                      {"castling", std::move(castling)},
                      {"enPassant", std::move(enPassant)},
                      {"chess960", chess960}};
  }
  // The boxes of an answer as "right:rook" for each allowed one, ticked ones in upper case.
  static std::string boxes(const StoredJson& position) {
    std::string out;
    for (const StoredJson& box : position["castling"]) {
      if (!box["allowed"].get<bool>()) continue;
      out += box["on"].get<bool>() ? "+" : "-";
      out += box["right"].get<std::string>() + box["rook"].get<std::string>() + " ";
    }
    return out;
  }
};

TEST_F(PositionEditorTest, ReadingAFenKeepsRightsWrittenWithRookFilesAndWritesThemBack) {
  startBridge();
  struct Case {
    const char* fen;
    bool chess960;
    const char* boxes;
    const char* written;
  };
  const Case cases[] = {
      // Shredder-FEN on the standard start: Chess960 position 518, written back with KQkq.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true, "+Kh +Qa +kh +qa ",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      // X-FEN naming the inner of two rooks on the queen side keeps that rook.
      {"1r2k2r/8/8/8/8/8/8/RR2K2R w KBkq - 0 1", true, "+Kh +Qb +kh +qb ",
       "1r2k2r/8/8/8/8/8/8/RR2K2R w KBkq - 0 1"},
      // Classical rights lose what the placement does not have (no h1 rook) and stay classical.
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", false, "+Qa +kh +qa ", "r3k2r/8/8/8/8/8/8/R3K3 w Qkq - 0 1"},
      // Four fields get their counters.
      {"4k3/8/8/8/8/8/8/4K3 b - -", false, "", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
  };
  for (const Case& c : cases) {
    const StoredJson read = value("editorRead", StoredJson{{"fen", c.fen}});
    ASSERT_TRUE(read.contains("position")) << c.fen << " " << read.dump();
    const StoredJson& position = read["position"];
    EXPECT_EQ(position["chess960"], c.chess960) << c.fen;
    EXPECT_EQ(boxes(position), c.boxes) << c.fen;
    const StoredJson checked = value("editorCheck", position);
    EXPECT_EQ(checked.value("fen", ""), c.written) << c.fen << " " << checked.dump();
    EXPECT_EQ(checked.value("chess960", !c.chess960), c.chess960) << c.fen;
  }
  EXPECT_EQ(value("editorRead", StoredJson{{"fen", "8/8/8 w - - 0 1"}})["error"],
            "FEN non valida: la disposizione dei pezzi non ha 8 traverse separate da '/'.");
}

TEST_F(PositionEditorTest, OnlyTheRightsTheBoardAllowsAreOfferedAndRefusalsAreItalian) {
  startBridge();
  struct Case {
    StoredJson fields;
    const char* boxes;    // allowed boxes after the check, as `boxes` writes them
    const char* outcome;  // the FEN, or the refusal
  };
  const Case cases[] = {
      // King on g1, rook on a1, every box ticked: a standard game without castling, never Chess960 unasked.
      {fields("4k3/8/8/8/8/8/8/R5K1", "KQkq"), "", "4k3/8/8/8/8/8/8/R5K1 w - - 0 1"},
      // The same board when the user chose Chess960: the a1 rook castles.
      {fields("4k3/8/8/8/8/8/8/R5K1", "KQkq", true), "+Qa ", "4k3/8/8/8/8/8/8/R5K1 w Q - 0 1"},
      // An allowed box left unticked stays off; one without its rook is taken away.
      {fields("r3k2r/8/8/8/8/8/8/R3K2R", "Kkq"), "+Kh -Qa +kh +qa ", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1"},
      {fields("r3k3/8/8/8/8/8/8/R3K3", "KQkq"), "+Qa +qa ", "r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1"},
      // An en-passant square is kept only where a pawn just passed it, and never refuses the position.
      {fields("4k3/8/8/3pP3/8/8/8/4K3", "", false, "w", "d6"), "", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
      {fields("4k3/8/8/3pP3/8/8/8/4K3", "", false, "b", "d6"), "", "4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1"},
      {fields("8/8/8/8/8/8/8/8", "KQkq"), "", "FEN non valida: manca il re bianco."},
      {fields("4k3/8/8/8/8/8/8/4K1K1", ""), "", "FEN non valida: c'è più di un re bianco."},
      {fields("4K3/8/8/8/8/8/8/8", ""), "", "FEN non valida: manca il re nero."},
      {fields("P3k3/8/8/8/8/8/8/4K3", ""), "",
       "FEN non valida: ci sono pedoni sulla prima o sull'ottava traversa."},
      {fields("4k3/8/8/8/8/8/8/4KQ2 w", ""), "", "FEN non valida: servono sei campi separati da spazi."},
      {fields("4k3/4Q3/8/8/8/8/8/4K3", "", false, "w"), "",
       "Posizione illegale: il re del lato che non muove è sotto scacco."},
  };
  for (const Case& c : cases) {
    const StoredJson answer = value("editorCheck", c.fields);
    ASSERT_TRUE(answer.contains("position")) << c.fields.dump() << " " << answer.dump();
    EXPECT_EQ(boxes(answer["position"]), c.boxes) << c.fields.dump();
    EXPECT_EQ(answer.contains("fen") ? answer["fen"] : answer["error"], c.outcome) << c.fields.dump();
  }
  // The page's castling boxes are four, in order, each saying whether it is on.
  StoredJson threeBoxes = fields("4k3/8/8/8/8/8/8/4K3", "");
  threeBoxes["castling"].erase(3);
  EXPECT_TRUE(reply(call("editorCheck", threeBoxes)).contains("error"));
}

TEST_F(PositionEditorTest, ANewGameKeepsTheRulesTheUserChoseAndARefusalChangesNothing) {
  putSettings({{"mode", "two"}});
  startBridge();
  EXPECT_EQ(value("startFromPosition", fields("8/8/8/8/8/8/8/8", "KQkq")),
            "FEN non valida: manca il re bianco.");
  EXPECT_EQ(controller->game().rootFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

  EXPECT_EQ(value("startFromPosition", fields("4k3/8/8/8/8/8/8/R5K1", "KQkq")), nullptr);
  EXPECT_EQ(controller->game().rootFen(), "4k3/8/8/8/8/8/8/R5K1 w - - 0 1");
  EXPECT_FALSE(controller->game().chess960());
  EXPECT_FALSE(controller->game().headers().get("Variant"));

  EXPECT_EQ(value("startFromPosition", fields("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq", true)),
            nullptr);
  EXPECT_TRUE(controller->game().chess960());
  // Opening the editor in this game reads its position with its rules.
  const StoredJson current = value("editorRead")["position"];
  EXPECT_EQ(current["chess960"], true);
  EXPECT_EQ(boxes(current), "+Kh +Qa +kh +qa ");
}

TEST_F(PositionEditorTest, TheCurrentGamesEnPassantSquareAndChess960StartsAreRead) {
  putSettings({{"mode", "two"}});
  startBridge();
  userMoves({"e2e4", "a7a6", "e4e5", "d7d5"});
  const StoredJson current = value("editorRead")["position"];
  EXPECT_EQ(current["side"], "w");
  EXPECT_EQ(current["enPassant"], "d6");
  EXPECT_EQ(value("editorCheck", current)["fen"],
            "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1");

  const StoredJson start = value("editorRead", StoredJson{{"chess960Id", 0}})["position"];
  EXPECT_EQ(start["placement"], "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR");
  EXPECT_EQ(start["chess960"], true);
  EXPECT_TRUE(reply(call("editorRead", StoredJson{{"chess960Id", 960}})).contains("error"));
}

}  // namespace
}  // namespace quorvel::core
