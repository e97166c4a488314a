/*
 * Tests how GameState stores itself as JSON. toJSON writes version 2 records whose nodes form a
 * flat list with parent indices, and fromJSON reads such records back or refuses them. read parses
 * text and restores it with the fixed test context. annotatedGame builds one game with a
 * variation, each kind of annotation and a resignation, so that every stored field appears. Other
 * tests cover the older nested version 1 layout, records that must be refused, bad fields that are
 * dropped, and very deep trees read on a small stack, which show that neither reading nor writing
 * recurses per ply.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "game_test_support.h"
#include "small_stack.h"

namespace quorvel::game {
namespace {

using testing::fixedContext;

std::optional<GameState> read(const std::string& text) {
  return GameState::fromJSON(StoredJson::parse(text, nullptr, false), fixedContext());
}

// 1. e4 (1. d4 d5) e5 2. Nf3, annotated, current node on d5, resigned by White.
GameState annotatedGame() {
  GameState game(fixedContext());
  const GameNode& e4 = *game.moveUci("e2e4");
  game.moveUciLine({"e7e5", "g1f3"});
  game.toStart();
  // The d4 line is played from the start after the main line, so it becomes the root's second
  // child and leaves the current node on d5.
  const GameNode& d5 = *game.moveUciLine({"d2d4", "d7d5"});
  game.setComment(e4, "King's pawn");
  game.setAnnotation(e4, 1);
  game.setAnnotation(d5, 2);
  game.setEval(e4, Evaluation{chess::Score::centipawns(35), 18, "e7e5", chess::Score::centipawns(20)});
  game.setEval(d5, Evaluation{chess::Score::mateIn(0, 'w'), 1, std::nullopt, std::nullopt});
  // The accuracy 99.96 is stored rounded, as "a":100.
  game.setClassification(e4, "best", 0, 99.96);
  game.setClock(e4, 299500);
  game.setHeader("White", "Anna");
  // White resigning is stored as the manual result 0-1 with reason 'resign'.
  game.resign('w');
  return game;
}

TEST(StoredGame, WritesShortKeysAndOmitsWhatIsMissing) {
  GameState game = annotatedGame();
  const StoredJson record = game.toJSON();
  // Each node's "p" is the index of its parent in this list, -1 for a child of the root, and a
  // parent comes before its children. Empty fields are left out, so e5 and Nf3 carry only "p" and
  // "u".
  const StoredJson expectedNodes = StoredJson::parse(R"([
    {"p":-1,"u":"e2e4","e":{"s":{"kind":"cp","cp":35},"d":18,"b":"e7e5","s2":{"kind":"cp","cp":20}},
     "c":"best","l":0,"a":100,"m":"King's pawn","n":[1],"k":299500},
    {"p":0,"u":"e7e5"},
    {"p":1,"u":"g1f3"},
    {"p":-1,"u":"d2d4"},
    {"p":3,"u":"d7d5","e":{"s":{"kind":"mate","mate":0,"winner":"w"},"d":1},"n":[2]}])");
  EXPECT_EQ(record["v"], 2);
  EXPECT_EQ(record["id"], "g-1");
  EXPECT_EQ(record["rootFen"], chess::kStartFen);
  EXPECT_EQ(record["nodes"], expectedNodes);
  // The path [1,0] picks the root's second child, then that node's first: d4, then d5, the current
  // node.
  EXPECT_EQ(record["path"], StoredJson::parse("[1,0]"));
  EXPECT_EQ(record["manual"], StoredJson::parse(R"({"result":"0-1","reason":"resign"})"));
  EXPECT_EQ(record["headers"].begin().key(), "Event");
  EXPECT_EQ(record["headers"]["White"], "Anna");

  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  // The keys come out in this fixed order, and "manual" appears only once a result is set by hand,
  // as the fresh game shows.
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "id", "rootFen", "headers", "nodes", "path", "manual"}));
  GameState fresh(fixedContext());
  EXPECT_FALSE(fresh.toJSON().contains("manual"));
}

TEST(StoredGame, ReadingGivesBackTheSameGame) {
  GameState game = annotatedGame();
  const std::string text = game.toJSON().dump();
  auto restored = read(text);
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->toJSON().dump(), text);
  EXPECT_EQ(restored->gameId(), game.gameId());
  // The restored game's version counter starts again at 0.
  EXPECT_EQ(restored->version(), 0);
  EXPECT_EQ(restored->current().san, "d5");
  // The board replays the stored path, so it holds two moves of history, d4 and d5.
  EXPECT_EQ(restored->chess().historySize(), 2u);
  EXPECT_EQ(restored->manualResult(), game.manualResult());
  // SAN, check flags and move numbers are not stored; they are worked out from the UCI moves on
  // reading.
  EXPECT_EQ(restored->tree().allNodes()[0]->check(), false);
  EXPECT_EQ(restored->tree().allNodes()[2]->san, "Nf3");
  EXPECT_EQ(restored->tree().allNodes()[2]->moveNumber, 2);
}

TEST(StoredGame, ReadsTheNestedFirstVersion) {
  // Version 1 nests each node's children under "ch" inside a "root" array; reading converts it,
  // and writing gives the flat version 2 list.
  const std::string version1 = R"({"v":1,"id":"old","rootFen":")" + std::string(chess::kStartFen) + R"(",
    "root":[{"u":"e2e4","m":"first","ch":[{"u":"e7e5","ch":[{"u":"g1f3"}]}]},
            {"u":"d2d4","ch":[{"u":"d7d5","n":[2]}]}],
    "path":[1,0]})";
  auto game = read(version1);
  ASSERT_TRUE(game.has_value());
  const StoredJson nodes = game->toJSON()["nodes"];
  EXPECT_EQ(nodes,
            StoredJson::parse(R"([{"p":-1,"u":"e2e4","m":"first"},{"p":0,"u":"e7e5"},{"p":1,"u":"g1f3"},
                                        {"p":-1,"u":"d2d4"},{"p":3,"u":"d7d5","n":[2]}])"));
  EXPECT_EQ(game->current().san, "d5");
  EXPECT_EQ(game->gameId(), "old");
}

TEST(StoredGame, RefusesUnusableRecords) {
  const std::string start(chess::kStartFen);
  // Each record breaks one rule: not an object, no root FEN, version 3, nodes not an array,
  // version 1 without "root", a bad or non-string FEN, or a move illegal after its parent. Others
  // have a parent index pointing forward, below -1 or not a number, a missing, non-string or short
  // move, a node that is not an object, an illegal nested move, or text that is not JSON.
  const std::string cases[] = {
      "[]",
      "null",
      R"({"v":2,"nodes":[]})",
      R"({"v":3,"rootFen":")" + start + R"(","nodes":[]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":{}})",
      R"({"v":1,"rootFen":")" + start + R"(","nodes":[]})",
      R"({"v":2,"rootFen":"8/8/8 w - - 0 1","nodes":[]})",
      R"({"v":2,"rootFen":42,"nodes":[]})",
      R"({"v":2,"rootFen":")" + start +
          R"(","nodes":[{"p":-1,"u":"e2e4"},{"p":0,"u":"e7e6"},{"p":0,"u":"e2e4"}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[{"p":1,"u":"e2e4"},{"p":0,"u":"e7e5"}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[{"p":-2,"u":"e2e4"}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[{"p":"x","u":"e2e4"}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[{"p":-1,"u":7}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[{"p":-1}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[{"p":-1,"u":"e2"}]})",
      R"({"v":2,"rootFen":")" + start + R"(","nodes":[17]})",
      R"({"v":1,"rootFen":")" + start + R"(","root":[{"u":"e2e4","ch":[{"u":"e2e4"}]}]})",
      "not json at all",
  };
  for (const std::string& text : cases) EXPECT_FALSE(read(text).has_value()) << text;
}

TEST(StoredGame, LenientWhereTheFormatAllowsIt) {
  // Bad values are dropped field by field instead of failing the record: of the NAGs only 7
  // survives, and a non-string header and the result '2-0' are ignored. The float parent index 0.0
  // is still accepted.
  const std::string text = R"({"v":2,"rootFen":")" + std::string(chess::kStartFen) + R"(",
    "headers":{"White":"Anna","Custom":"x","Bad":3,"Date":"2001.01.01"},
    "nodes":[{"p":-1,"u":"e2e4","c":"","m":"","n":[0,-3,"x",7,1.5],"k":-5,"l":"big","a":null,
              "e":{"s":{"kind":"pawns"},"d":3}},
             {"p":0.0,"u":"e7e5","n":[],"k":1e300,"e":{"s":{"kind":"cp","cp":1e30},"d":3}}],
    "path":[0,0,0,9],"manual":{"result":"2-0","reason":"resign"}})";
  auto game = read(text);
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->current().san, "e5");  // the path stops at the deepest node that exists
  EXPECT_FALSE(game->manualResult().has_value());
  EXPECT_EQ(game->headers().get("White"), "Anna");
  EXPECT_EQ(game->headers().get("Date"), "2001.01.01");
  // Roster headers missing from the record are filled with defaults, and an unknown header is
  // kept, ordered last.
  EXPECT_EQ(game->headers().get("Event"), "Partita casuale");
  EXPECT_FALSE(game->headers().contains("Bad"));
  EXPECT_EQ(std::prev(game->headers().end())->first, "Custom");
  // A record without "id" gets the id the context generates.
  EXPECT_EQ(game->gameId(), "g-1");

  const GameNode& e4 = *game->tree().allNodes()[0];
  EXPECT_EQ(e4.nags, (std::vector<int>{7}));
  // Empty strings for category and comment, a negative clock, a non-number "l", a null "a" and an
  // unknown score kind all leave their fields absent.
  EXPECT_FALSE(e4.category || e4.comment || e4.clk || e4.cpLoss || e4.eval);
  const GameNode& e5 = *game->tree().allNodes()[1];
  // An empty NAG list, a clock of 1e300 and a score with 1e30 centipawns are likewise dropped.
  EXPECT_FALSE(e5.nags || e5.clk || e5.eval);

  auto noPath =
      read(R"({"v":2,"rootFen":")" + std::string(chess::kStartFen) + R"(","nodes":[{"p":-1,"u":"e2e4"}]})");
  ASSERT_TRUE(noPath.has_value());
  // With no path in the record, the current node is the root.
  EXPECT_TRUE(noPath->current().isRoot());
}

TEST(StoredGame, DeepGamesRoundTripWithoutRecursion) {
  // These depths are meant to overflow the small stack if reading or writing recursed once per
  // ply.
  constexpr int kPlies = 20000;
  constexpr int kNested = 10000;
  // A knight shuffle keeps every move legal however long the line.
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string longLine = R"({"v":2,"rootFen":")" + std::string(chess::kStartFen) + R"(","nodes":[)";
  for (int i = 0; i < kPlies; ++i) {
    // Each node's parent is the one just before it, -1 for the first, which gives one main line of
    // kPlies moves.
    longLine += (i ? "," : "") + std::string(R"({"p":)") + std::to_string(i - 1) + R"(,"u":")" +
                shuffle[i % 4] + "\"}";
  }
  longLine += "]}";
  // Version 1 with each variation nested inside the previous one: every element holds a one-move
  // main continuation and, as its second child, the next element.
  std::string nested = R"({"v":1,"rootFen":")" + std::string(chess::kStartFen) + R"(","root":[)";
  for (int i = 0; i < kNested; ++i) {
    const char* reply = i % 2 == 0 ? "a7a6" : "a2a3";
    // Each element holds a knight move and, as its first child, a pawn reply by the other side.
    // The next element is appended as that element's second child, so each variation starts inside
    // the previous one.
    nested += std::string(R"({"u":")") + shuffle[i % 4] + R"(","ch":[{"u":")" + reply + R"("},)";
  }
  // The comma after the last element's reply is replaced by a space so the JSON stays valid before
  // the closing brackets.
  nested.back() = ' ';
  for (int i = 0; i < kNested; ++i) nested += "]}";
  nested += "]}";

  testing::runWithSmallStack([&] {
    auto line = read(longLine);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->plies(), kPlies);
    EXPECT_EQ(line->toJSON()["nodes"].size(), static_cast<std::size_t>(kPlies));

    auto deep = read(nested);
    ASSERT_TRUE(deep.has_value());
    // Each nested element gives two nodes, its move and its reply, and the innermost reply lies
    // kNested+1 plies deep.
    EXPECT_EQ(deep->tree().allNodes().size(), 2u * kNested);
    EXPECT_EQ(deep->toJSON()["nodes"].size(), 2u * kNested);
    EXPECT_EQ(deep->tree().allNodes().back()->ply(), kNested + 1);
  });
}

}  // namespace
}  // namespace quorvel::game
