// The moves tab through the bridge: the move menu's rules, annotations, header fields, and the archive's
// removal and export.

#include <gtest/gtest.h>

#include <string>

#include "bridge_test_fixture.h"
#include "core/controller/move_menu.h"
#include "core/controller/pgn_file_name.h"

namespace quorvel::core {
namespace {

// The helpers read the controller's game tree directly and send operations through the bridge as
// JSON.
class MovesTabTest : public BridgeTest {
 protected:
  // 1. e4 e5 2. Nf3 (2. Nc3 Nc6 (2... Nf6)) with the current node at the end of the main line.
  void playWithVariations() {
    userMoves({"e2e4", "e7e5", "g1f3"});
    // Stepping back to e5 makes the next move a side line beside Nf3. The back() below does the
    // same for Nf6, which becomes a side line beside Nc6.
    controller->back();
    userMoves({"b1c3", "b8c6"});
    controller->back();
    userMoves({"g8f6"});
    // toEnd follows only the main line, so the current node ends on Nf3.
    controller->toStart();
    controller->toEnd();
  }
  // This is a linear search that returns the first node with a matching SAN, so the SANs in a test
  // must be unique. A name that is not found throws and fails the test.
  const game::GameNode& nodeBySan(std::string_view san) const {
    for (const game::GameNode* node : controller->game().tree().allNodes()) {
      if (node->san == san) return *node;
    }
    throw std::runtime_error("no move " + std::string(san));
  }
  // Returns the reply's "value" field, or null JSON when the reply has none, for example an error.
  StoredJson value(std::string_view op, const StoredJson& args = StoredJson::object()) {
    return reply(call(op, args)).value("value", StoredJson());
  }
  AppController& startTwoPlayers() {
    // Two-player mode is stored before the bridge starts, so the bridge starts in that mode.
    putSettings({{"mode", "two"}});
    return startBridge();
  }
  StoredJson onNode(std::string_view san) const {
    return StoredJson{{"gameId", controller->game().gameId()}, {"node", nodeBySan(san).id()}};
  }
};

TEST_F(MovesTabTest, MoveMenuOffersVariationActionsOnlyInVariationsAndNothingThatEditsDuringAReview) {
  startTwoPlayers();
  playWithVariations();
  struct Case {
    const char* san;
    bool review;
    const char* label;
    bool promote;
    bool deleteFrom;
    const char* root;  // the variation root the variation items act on
  };
  // Main-line moves cannot be promoted. Nc6 continues the Nc3 side line, so its variation items
  // act on Nc3. Nf6 begins its own side line. During a review, promotion and deletion are both
  // disabled.
  const Case cases[] = {
      {"e4", false, "Mossa 1. e4", false, true, "e4"},
      {"Nf3", false, "Mossa 2. Nf3", false, true, "Nf3"},
      {"Nc3", false, "Mossa 2. Nc3", true, true, "Nc3"},
      {"Nc6", false, "Mossa 2... Nc6", true, true, "Nc3"},
      {"Nf6", false, "Mossa 2... Nf6", true, true, "Nf6"},
      {"Nc6", true, "Mossa 2... Nc6", false, false, "Nc3"},
  };
  for (const Case& c : cases) {
    // The second argument is true outside a review.
    MoveMenu menu = moveMenuFor(nodeBySan(c.san), !c.review);
    EXPECT_EQ(menu.label, c.label);
    // Items 0 and 1 act on the variation root, item 2 deletes from the node itself, item 3 is a
    // separator with no id, and items 4 and 5 stay enabled in every row.
    ASSERT_EQ(menu.items.size(), 6u);
    EXPECT_EQ(menu.items[0].enabled, c.promote) << c.san;
    EXPECT_EQ(menu.items[1].enabled, c.promote) << c.san;
    EXPECT_EQ(menu.items[2].enabled, c.deleteFrom) << c.san;
    EXPECT_TRUE(menu.items[3].id.empty());
    EXPECT_TRUE(menu.items[4].enabled && menu.items[5].enabled);
    EXPECT_EQ(menu.items[0].node, nodeBySan(c.root).id()) << c.san;
    EXPECT_EQ(menu.items[2].node, nodeBySan(c.san).id());
  }
  // The root has no menu.
  StoredJson rootArgs{{"gameId", controller->game().gameId()},
                      {"node", controller->game().tree().root().id()}};
  // The root stands for no move, so asking for its menu returns an error.
  EXPECT_TRUE(reply(call("moveMenu", rootArgs)).contains("error"));
  StoredJson menu = value("moveMenu", onNode("Nc6"));
  EXPECT_EQ(menu["items"][4]["op"], "nodeFen");
  EXPECT_EQ(menu["items"][4]["copied"], "FEN copiato negli appunti.");
  // The expected FEN has black to move after e4 with all castling rights intact.
  EXPECT_EQ(value("nodeFen", onNode("e4")), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

TEST_F(MovesTabTest, AnnotationsReplaceTheQualityGlyphAndNullRemovesIt) {
  startTwoPlayers();
  userMoves({"e2e4"});
  StoredJson args = onNode("e4");
  args["nag"] = 3;
  value("setAnnotation", args);
  args["nag"] = 2;
  // A second glyph replaces the first rather than adding to it, leaving only 2.
  value("setAnnotation", args);
  EXPECT_EQ(nodeBySan("e4").nags, std::vector<int>{2});
  args["nag"] = nullptr;
  value("setAnnotation", args);
  // A cleared annotation may be either absent or an empty list, and both are accepted here.
  EXPECT_FALSE(nodeBySan("e4").nags.has_value() && !nodeBySan("e4").nags->empty());
  // The values 0 and 7, and a number sent as a string, are all refused.
  for (StoredJson bad : {StoredJson(0), StoredJson(7), StoredJson("1")}) {
    args["nag"] = bad;
    EXPECT_TRUE(reply(call("setAnnotation", args)).contains("error")) << bad.dump();
  }
}

TEST_F(MovesTabTest, HeaderValuesLoseLineBreaksAndExcessAndOnlyTheFieldsShownAreEditable) {
  startTwoPlayers();
  struct Case {
    std::string given;
    std::string stored;
  };
  // Line breaks, tabs and control bytes become spaces, and the ends are trimmed. So "\r\n" turns
  // into two inner spaces, and the trailing \x7f disappears. The split literal stops \x01 from
  // swallowing the b. Clipping never cuts a UTF-8 character in half: 254 bytes plus the 2-byte è
  // would make 256, so the whole è is dropped.
  const Case cases[] = {
      {"  Torneo\r\ndi Natale\t ", "Torneo  di Natale"},
      {"\n\n", ""},
      {"a\x01"
       "b\x7f",
       "a b"},
      {std::string(1 << 20, 'x'), std::string(AppController::kMaxHeaderValueBytes, 'x')},
      {std::string(254, 'x') + "\xc3\xa8", std::string(254, 'x')},
  };
  for (const Case& c : cases) {
    value("setHeader", StoredJson{{"tag", "Event"}, {"value", c.given}});
    EXPECT_EQ(header("Event"), c.stored);
  }
  // The edit reaches the page although the game's version stays.
  const std::optional<StoredJson> edited =
      event(call("setHeader", StoredJson{{"tag", "White"}, {"value", "Anna"}}), "position");
  ASSERT_TRUE(edited && edited->contains("game"));
  EXPECT_EQ((*edited)["game"]["headers"]["White"], "Anna");
  EXPECT_TRUE((*edited)["record"]["downloadName"].get<std::string>().starts_with("Anna-"));
  // Result and FEN are outside the editable fields, so setting them is an error.
  EXPECT_TRUE(reply(call("setHeader", StoredJson{{"tag", "Result"}, {"value", "1-0"}})).contains("error"));
  EXPECT_TRUE(reply(call("setHeader", StoredJson{{"tag", "FEN"}, {"value", "8/8"}})).contains("error"));
  value("setHeader", StoredJson{{"tag", "Event"}, {"value", std::string(1 << 20, 'y')}});
  // The exported tag carries the clipped 255-byte value.
  EXPECT_NE(controller->exportPgnText().find("[Event \"" + std::string(255, 'y') + "\"]"), std::string::npos);
}

TEST_F(MovesTabTest, DownloadNamesKeepOnlyPlainCharacters) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string name;
  };
  // Spaces and punctuation become underscores, and a run of them, or a multi-byte letter,
  // collapses into one. Dots in the date are dropped. Missing player names fall back to the words
  // bianco and nero.
  const Case cases[] = {
      {{{"White", "Giocatore"}, {"Black", "Quorvel (livello 10)"}, {"Date", "2026.12.13"}},
       "Giocatore-Quorvel_livello_10_-20261213.pgn"},
      {{{"Date", "2026.01.02"}}, "bianco-nero-20260102.pgn"},
      {{{"White", "Niccolò"}, {"Black", "../../etc"}, {"Date", "20/01"}}, "Niccol_-_etc-20_01.pgn"},
  };
  for (const Case& c : cases) {
    game::Headers headers;
    for (const auto& [tag, text] : c.headers) headers.set(tag, text);
    EXPECT_EQ(pgnFileName(headers), c.name);
  }
}

TEST_F(MovesTabTest, ArchiveRemovesOneOrAllAndExportsEveryReadableGameAsOnePgn) {
  startTwoPlayers();
  userMoves({"e2e4"});
  controller->saveToArchive();
  value("startNewGame");
  userMoves({"d2d4"});
  controller->saveToArchive();
  ASSERT_EQ(controller->archive().list().size(), 2u);
  std::string pgn = value("exportArchivePgn").get<std::string>();
  // The game saved later is exported first. Games are separated by a blank line before the next
  // header.
  EXPECT_LT(pgn.find("1. d4"), pgn.find("1. e4"));
  EXPECT_NE(pgn.find("\n\n[Event"), std::string::npos);

  // Each removal asks first; a declined question removes nothing.
  auto askAndAnswer = [this](std::string_view op, const StoredJson& args, bool agree) {
    const std::vector<StoredJson> asked = ofKind(call(op, args), "confirm");
    EXPECT_EQ(asked.size(), 1u);
    if (asked.empty()) return std::string();
    answer(asked.front()["id"].get<std::int64_t>(), agree);
    scheduler.runReady();
    return asked.front()["text"].get<std::string>();
  };
  const StoredJson first{{"id", controller->archive().list().front().id}};
  // Comparing rfind(..., 0) with 0 checks that the text starts with the prefix.
  EXPECT_EQ(askAndAnswer("removeArchived", first, false).rfind("Eliminare \"", 0), 0u);
  EXPECT_EQ(controller->archive().list().size(), 2u);
  askAndAnswer("removeArchived", first, true);
  EXPECT_EQ(controller->archive().list().size(), 1u);
  // The message counts the games still in the archive, here one.
  EXPECT_EQ(
      askAndAnswer("clearArchive", StoredJson::object(), true),
      "Svuotare l'archivio? Verranno eliminate 1 partite salvate (la partita in corso non viene toccata).");
  EXPECT_TRUE(controller->archive().list().empty());
  // An empty archive exports an empty string.
  EXPECT_EQ(value("exportArchivePgn"), "");
}

}  // namespace
}  // namespace quorvel::core
