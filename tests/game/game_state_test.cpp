/*
 * Tests GameState, which holds a tree of moves, a current node, headers and a manual result, and
 * which reports its status. Each fixture test pairs a game built on fixedContext with a ChangeLog
 * that records every change event. `log.take()` returns the kinds recorded since the last take and
 * clears them. The version rises when the tree, the result or a classification changes. Navigation
 * and header edits raise events but leave the version as it is, and evaluations do neither.
 */
#include "game/game_state.h"

#include <gtest/gtest.h>

#include "chess/outcome.h"
#include "game/game_end.h"
#include "game_test_support.h"
#include "support/tree_moves.h"

namespace quorvel::game {
namespace {

using testing::ChangeLog;
using testing::fixedContext;
using Kinds = std::vector<ChangeKind>;

// Builds a game from a non-standard start position. Each call gets a fresh fixedContext, so ids
// start again at "g-1".
GameState gameFrom(std::string_view fen) {
  auto game = GameState::create(fixedContext(), fen);
  EXPECT_TRUE(game.has_value()) << fen;
  return std::move(*game);
}

// `log` is declared after `game`, so it is built after it and subscribes to the game that already
// exists.
struct GameStateTest : ::testing::Test {
  GameState game{fixedContext()};
  ChangeLog log{game};

  const GameNode& play(std::string_view uci) {
    const GameNode* node = game.moveUci(uci);
    EXPECT_NE(node, nullptr) << uci;
    return *node;
  }
};

// The Date and the "g-1" id come from fixedContext. The 10 destinations are one entry per piece
// that can move from the start: eight pawns and two knights.
TEST_F(GameStateTest, StartsOnTheStandardPositionWithDefaultHeaders) {
  const Headers expected{
      {"Event", "Partita casuale"}, {"Site", "Quorvel GUI"}, {"Date", "2024.03.05"}, {"Round", "-"},
      {"White", "Bianco"},          {"Black", "Nero"},       {"Result", "*"}};
  EXPECT_EQ(game.headers(), expected);
  EXPECT_EQ(game.fen(), chess::kStartFen);
  EXPECT_EQ(&game.current(), &game.tree().root());
  EXPECT_EQ(game.gameId(), "g-1");
  EXPECT_EQ(game.version(), 0);
  EXPECT_EQ(game.turn(), 'w');
  EXPECT_EQ(game.dests().size(), 10u);
  EXPECT_FALSE(GameState::create(fixedContext(), "not a fen").has_value());
}

// Replaying a move that already exists returns the existing node and leaves the version at 1, but
// it still raises a Move event.
TEST_F(GameStateTest, MoveAddsANodeAndReplayingItOnlyNavigates) {
  const GameNode& e4 = play("e2e4");
  EXPECT_EQ(e4.san, "e4");
  EXPECT_EQ(&game.current(), &e4);
  EXPECT_EQ(game.version(), 1);
  EXPECT_EQ(game.turn(), 'b');
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Move}));

  game.back();
  EXPECT_EQ(game.move("e2", "e4"), &e4);
  EXPECT_EQ(game.version(), 1);
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Nav, ChangeKind::Move}));
}

// The cases are an illegal move, a move by the side not to move, a truncated string, an empty
// string, unknown squares and a null move. `allNodes` leaves out the root, so it is empty here.
TEST_F(GameStateTest, IllegalOrMalformedMovesChangeNothing) {
  for (std::string_view uci : {"e2e5", "e7e5", "e2", "", "zz99", "e1e1"}) {
    EXPECT_EQ(game.moveUci(uci), nullptr) << uci;
  }
  EXPECT_EQ(game.version(), 0);
  EXPECT_TRUE(log.take().empty());
  EXPECT_TRUE(game.tree().allNodes().empty());
}

// An empty line returns null. In the second line, e1e3 is illegal, so the moves before it stay
// played and g1f3 is never tried. A full success returns the last node.
TEST_F(GameStateTest, MoveUciLineStopsAtTheFirstFailure) {
  EXPECT_EQ(game.moveUciLine({}), nullptr);
  EXPECT_EQ(game.moveUciLine({"e2e4", "e7e5", "e1e3", "g1f3"}), nullptr);
  EXPECT_EQ(game.current().uci(), "e7e5");
  EXPECT_EQ(game.moveUciLine({"g1f3", "b8c6"})->san, "Nc6");
}

// Promotion takes the piece letter as a third argument and appends it to the UCI text.
TEST(GameStatePromotion, PromotesAndAnswersIsPromotion) {
  GameState game = gameFrom("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  EXPECT_TRUE(game.isPromotion("e7", "e8"));
  EXPECT_FALSE(game.isPromotion("e1", "e2"));
  const GameNode* node = game.move("e7", "e8", 'n');
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->uci(), "e7e8n");
  EXPECT_EQ(node->promotion(), 'n');
}

// Five Nav events are counted. Going forward with no child, going back at the root and goTo on the
// current node raise none. The kept chess position holds only the two plies from the root to d5.
TEST_F(GameStateTest, NavigationMovesOnlyTheCurrentNode) {
  play("e2e4");
  const GameNode& e5 = play("e7e5");
  play("g1f3");
  game.toStart();
  const GameNode& d4 = play("d2d4");
  const GameNode& d5 = play("d7d5");
  log.take();
  const auto version = game.version();

  game.goTo(e5);
  EXPECT_EQ(game.fen(), positionAt(game.tree(), e5, false)->fen());
  game.forward();
  EXPECT_EQ(game.current().san, "Nf3");
  game.forward();  // no child: nothing
  game.goTo(game.current());
  game.toStart();
  game.back();  // at the root: nothing
  game.goTo(d4);
  game.toEnd();  // the end of the variation, not of the main line
  EXPECT_EQ(&game.current(), &d5);
  EXPECT_EQ(log.take(), (Kinds(5, ChangeKind::Nav)));
  EXPECT_EQ(game.version(), version);
  EXPECT_EQ(game.chess().fen(), positionAt(game.tree(), d5, false)->fen());
  EXPECT_EQ(game.chess().historySize(), 2u);
}

// The knights return home twice, so the start position occurs after 0, 4 and 8 plies, which is
// threefold. Stepping back removes the third occurrence, and jumping to the end rebuilds it from
// the root.
TEST_F(GameStateTest, KeptPositionSeesRepetitionsAlongThePath) {
  game.moveUciLine({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(game.status().reason, "threefold");
  game.back();
  EXPECT_FALSE(game.status().over);
  game.toStart();
  game.goTo(MoveTree::lineEnd(game.tree().root()));  // a jump rebuilds the history from the root
  EXPECT_EQ(game.status().reason, "threefold");
  EXPECT_EQ(game.status().message, "Patta per triplice ripetizione.");
}

// Deleting a node away from the current one leaves the current node in place. Deleting the current
// node moves to its parent and drops the resignation. Deleting the root is ignored without a
// version change.
TEST_F(GameStateTest, DeleteNodeKeepsOrMovesTheCurrentNode) {
  const GameNode& e4 = play("e2e4");
  const GameNode& e5 = play("e7e5");
  game.back();
  const GameNode& c5 = play("c7c5");
  const int c5Id = c5.id();
  game.goTo(e5);
  log.take();

  game.deleteNode(c5);  // a variation away from the current node
  EXPECT_EQ(&game.current(), &e5);
  EXPECT_EQ(game.tree().get(c5Id), nullptr);
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Tree}));

  game.resign('b');
  game.deleteNode(e5);  // the current node: its parent takes over
  EXPECT_EQ(&game.current(), &e4);
  EXPECT_FALSE(game.manualResult().has_value());
  EXPECT_EQ(game.chess().fen(), positionAt(game.tree(), e4, false)->fen());

  const auto version = game.version();
  game.deleteNode(game.tree().root());
  EXPECT_EQ(game.version(), version);
}

// Promotion makes d4 the root's first child, so d4 is now the end of a one-ply main line.
TEST_F(GameStateTest, PromoteVariationReordersWithoutMovingCurrent) {
  play("e2e4");
  game.back();
  const GameNode& d4 = play("d2d4");
  log.take();
  game.promoteVariation(d4);
  EXPECT_EQ(game.tree().root().children().front(), &d4);
  EXPECT_EQ(&game.current(), &d4);
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Tree}));
  EXPECT_TRUE(game.atMainlineEnd());
  EXPECT_EQ(game.plies(), 1);
}

// Braces are removed and runs of whitespace collapse to single spaces. Setting the same text
// raises no event. Text that cleans to nothing removes the comment. The root takes no comment and
// raises no event.
TEST_F(GameStateTest, SetCommentCleansTheTextAndReportsOnlyChanges) {
  const GameNode& e4 = play("e2e4");
  log.take();
  game.setComment(e4, "  {a}  good\n\tmove }  ");
  EXPECT_EQ(e4.comment, "a good move");
  game.setComment(e4, "a good move");
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Tree}));
  game.setComment(e4, " { } ");
  EXPECT_FALSE(e4.comment.has_value());
  game.setComment(game.tree().root(), "root");
  EXPECT_FALSE(game.tree().root().comment.has_value());
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Tree}));
}

// A new value is placed before 14. Setting the same value again leaves the version alone. 2 takes
// the place of 1 while 14 stays. nullopt removes that value, and when no value is left `nags`
// becomes empty rather than holding an empty vector.
TEST_F(GameStateTest, SetAnnotationReplacesTheMoveGlyph) {
  const GameNode& e4 = play("e2e4");
  game.setAnnotation(e4, 14);
  game.setAnnotation(e4, 1);
  EXPECT_EQ(e4.nags, (std::vector<int>{1, 14}));
  const auto version = game.version();
  game.setAnnotation(e4, 1);
  EXPECT_EQ(game.version(), version);

  game.setAnnotation(e4, 2);
  EXPECT_EQ(e4.nags, (std::vector<int>{2, 14}));
  game.setAnnotation(e4, std::nullopt);
  EXPECT_EQ(e4.nags, (std::vector<int>{14}));

  const GameNode& e5 = play("e7e5");
  game.setAnnotation(e5, 3);
  game.setAnnotation(e5, std::nullopt);
  EXPECT_FALSE(e5.nags.has_value());
}

// A shallower evaluation (depth 8 against 20) is refused. One of equal depth replaces the old one.
// Classifications raise the version by one per call but send no change event.
TEST_F(GameStateTest, EvaluationsAndClassificationsRaiseNoEvent) {
  const GameNode& e4 = play("e2e4");
  log.take();
  const auto version = game.version();
  const Evaluation deep{chess::Score::centipawns(30), 20, "e7e5", chess::Score::centipawns(10)};
  const Evaluation shallow{chess::Score::centipawns(90), 8, std::nullopt, std::nullopt};
  EXPECT_TRUE(game.setEval(e4, deep));
  EXPECT_FALSE(game.setEval(e4, shallow));
  EXPECT_EQ(e4.eval, deep);
  EXPECT_TRUE(game.setEval(e4, Evaluation{chess::Score::mateIn(3), 20, std::nullopt, std::nullopt}));
  EXPECT_EQ(game.version(), version);

  game.setClassification(e4, "best", 0, 100);
  EXPECT_EQ(e4.category, "best");
  EXPECT_EQ(game.version(), version + 1);
  game.clearClassifications();
  EXPECT_FALSE(e4.category || e4.cpLoss || e4.accuracy);
  EXPECT_EQ(game.version(), version + 2);
  EXPECT_TRUE(log.take().empty());
}

// `resign('w')` gives 0-1 with Black as the winner. The status is over only on the node at the end
// of the main line.
TEST_F(GameStateTest, ResignationHoldsOnlyAtTheEndOfTheMainLine) {
  play("e2e4");
  play("e7e5");
  log.take();
  game.resign('w');
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Result}));
  GameStatus status = game.status();
  EXPECT_TRUE(status.over);
  EXPECT_EQ(status.result, "0-1");
  EXPECT_EQ(status.winner, 'b');
  EXPECT_EQ(status.message, "Il Bianco ha abbandonato. Vince il Nero.");
  EXPECT_EQ(game.mainlineResult(), "0-1");

  game.back();
  EXPECT_FALSE(game.status().over);
  game.forward();
  EXPECT_EQ(game.status().reason, "resign");

  // Adding c7c5, even as a side variation, clears the resignation, so e5 is no longer over.
  game.back();
  play("c7c5");
  game.goTo(*game.tree().root().children().front()->children().front());
  EXPECT_FALSE(game.status().over);
  EXPECT_FALSE(game.manualResult().has_value());
}

// The flagged side loses only when the opponent can mate. In the first case White has only king
// and knight, so it is a draw. The side to move does not matter.
TEST(GameStateTimeout, JudgesTheOpponentsMatingMaterial) {
  struct Case {
    const char* fen;
    char flagged;
    const char* result;
    const char* message;
  };
  const Case cases[] = {
      {"4k3/p7/8/8/8/8/8/4KN2 w - - 0 1", 'b', "1/2-1/2",
       "Tempo scaduto, ma il Bianco non ha materiale per dare matto: patta."},
      {"4k3/8/8/8/8/8/8/3NKN2 b - - 0 1", 'b', "1-0", "Tempo scaduto per il Nero. Vince il Bianco."},
      {"4kb2/8/8/8/8/8/7p/4K3 w - - 0 1", 'w', "0-1", "Tempo scaduto per il Bianco. Vince il Nero."},
  };
  for (const Case& c : cases) {
    GameState game = gameFrom(c.fen);
    game.timeout(c.flagged);
    EXPECT_EQ(game.status().result, c.result) << c.fen;
    EXPECT_EQ(game.status().message, c.message) << c.fen;
  }
}

// Two bishops count only on opposite colours: c1 with f1 can mate, c1 with g1 cannot. The rook
// belongs to White, so Black, asked about, has only a bare king.
TEST(GameEnd, MatingMaterialOfOneSide) {
  struct Case {
    const char* fen;
    char side;
    bool canMate;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 'w', false},     {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", 'w', false},
      {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", 'w', true},    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 'w', true},
      {"4k3/8/8/8/8/8/8/2B1K1B1 w - - 0 1", 'w', false}, {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", 'w', true},
      {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", 'b', false},    {"4k3/p7/8/8/8/8/8/4K3 b - - 0 1", 'b', true},
      {"2b1kb2/8/8/8/8/8/8/4K3 b - - 0 1", 'b', true},   {"1b2kb2/8/8/8/8/8/8/4K3 b - - 0 1", 'b', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chess::hasMatingMaterial(std::get<chess::Position>(chess::Position::fromFen(c.fen)),
                                       c.side == 'w' ? chess::Color::White : chess::Color::Black),
              c.canMate)
        << c.fen << " " << c.side;
}

// The fifty-move case starts with a half-move clock of 99, and the quiet rook move takes it to
// 100. The insufficient-material case ends without any move being played.
TEST(GameStateStatus, ReportsTheRulesEndingsInOrder) {
  struct Case {
    const char* fen;
    const char* uci;  // played first when not empty
    const char* result;
    const char* reason;
    const char* message;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "0-1", "checkmate",
       "Scacco matto! Vince il Nero."},
      {"7k/4Q3/6K1/8/8/8/8/8 w - - 0 1", "e7f7", "1/2-1/2", "stalemate", "Stallo: la partita è patta."},
      {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "", "1/2-1/2", "insufficient", "Patta per materiale insufficiente."},
      {"4k3/8/8/8/8/8/4R3/4K3 w - - 99 80", "e2d2", "1/2-1/2", "fifty",
       "Patta per la regola delle 50 mosse."},
  };
  for (const Case& c : cases) {
    GameState game = gameFrom(c.fen);
    if (*c.uci) ASSERT_NE(game.moveUci(c.uci), nullptr) << c.uci;
    const GameStatus status = game.status();
    EXPECT_TRUE(status.over) << c.fen;
    EXPECT_EQ(status.result, c.result) << c.fen;
    EXPECT_EQ(status.reason, c.reason) << c.fen;
    EXPECT_EQ(status.message, c.message) << c.fen;
  }
  // After Re8+, the check is reported while the game goes on with result "*".
  GameState game = gameFrom("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
  game.moveUci("e8d8");
  game.moveUci("e2e8");
  EXPECT_TRUE(game.status().check);
  EXPECT_FALSE(game.status().over);
  EXPECT_EQ(game.status().result, "*");
}

// The header result counts when neither the board nor a manual result decides. An unrecognized
// header value reads as "*". At the root the status is "*", but the main-line result stays 0-1.
TEST_F(GameStateTest, MainlineResultPrefersTheBoardThenManualThenHeader) {
  game.setHeader("Result", "1/2-1/2");
  EXPECT_EQ(game.mainlineResult(), "1/2-1/2");
  game.setHeader("Result", "?");
  EXPECT_EQ(game.mainlineResult(), "*");
  game.moveUciLine({"f2f3", "e7e5", "g2g4"});
  game.timeout('w');
  EXPECT_EQ(game.mainlineResult(), "0-1");
  game.setHeader("Result", "*");
  game.moveUci("d8h4");
  game.toStart();  // judged on the main line, wherever the current node is
  EXPECT_EQ(game.mainlineResult(), "0-1");
  EXPECT_EQ(game.status().result, "*");
}

// An existing key keeps its position (White stays fifth), and a new key is appended at the end.
TEST_F(GameStateTest, SetHeaderKeepsPlacesAndRaisesNoVersion) {
  game.setHeader("White", "Anna");
  game.setHeader("Annotator", "me");
  EXPECT_EQ(game.headers().get("White"), "Anna");
  EXPECT_EQ(std::prev(game.headers().end())->first, "Annotator");
  EXPECT_EQ(std::next(game.headers().begin(), 4)->first, "White");
  EXPECT_EQ(game.version(), 0);
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Headers, ChangeKind::Headers}));
}

// A reset with a bad FEN fails and leaves the e4 node in place. A good reset draws the next id
// "g-2", clears the result and raises the version by one.
TEST_F(GameStateTest, ResetAndLoadReplaceTheGame) {
  play("e2e4");
  game.resign('b');
  log.take();
  const auto version = game.version();

  EXPECT_FALSE(game.reset("bad fen"));
  EXPECT_EQ(game.tree().allNodes().size(), 1u);
  ASSERT_TRUE(game.reset("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
  EXPECT_EQ(game.gameId(), "g-2");
  EXPECT_TRUE(game.tree().allNodes().empty());
  EXPECT_FALSE(game.manualResult().has_value());
  EXPECT_EQ(game.version(), version + 1);

  MoveTree tree(chess::kStartFen);
  auto record = [&](GameNode& parent, std::string uci) {
    return std::ref(quorvel::testing::playUciAt(tree, parent, uci));
  };
  // The tree has d4 d5 as its main line and c4 as a variation. After `load`, the current node is
  // d5 at the same address, so the nodes were moved with the tree. The reset and the load each
  // raise one Reset.
  GameNode& d4 = record(tree.root(), "d2d4");
  GameNode& d5 = record(d4, "d7d5");
  record(tree.root(), "c2c4");
  const GameNode* d5Address = &d5;
  ASSERT_TRUE(game.load(
      std::move(tree), defaultHeaders("2020.01.01"),
      GameLoadOptions{"kept", ManualResult{"1-0", "resign", std::nullopt}, std::vector<int>{0, 0, 7}}));
  EXPECT_EQ(&game.current(), d5Address);
  EXPECT_EQ(game.gameId(), "kept");
  EXPECT_EQ(game.chess().historySize(), 2u);
  EXPECT_EQ(game.status().message, "Il Nero ha abbandonato. Vince il Bianco.");
  EXPECT_EQ(log.take(), (Kinds{ChangeKind::Reset, ChangeKind::Reset}));
}

// In Chess960 castling is entered as the king moving onto its own rook's square. The "G" castling
// field names that rook. Afterwards the rook stands on f1 and the king on g1.
TEST(GameStateChess960, PlaysCastlingAsKingOntoRook) {
  const Headers headers{{"Variant", "Chess960"}};
  auto game = GameState::create(fixedContext(), "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", headers);
  ASSERT_TRUE(game.has_value());
  EXPECT_TRUE(game->chess960());
  const GameNode* castle = game->move("f1", "g1");
  ASSERT_NE(castle, nullptr);
  EXPECT_TRUE(castle->castle());
  EXPECT_EQ(castle->uci(), "f1g1");
  EXPECT_EQ(game->fen().substr(0, 20), "4k3/8/8/8/8/8/8/5RK1");
}

}  // namespace
}  // namespace quorvel::game
