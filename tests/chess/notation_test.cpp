// Notation helpers: coordinate form, move records, SAN lines, legal targets, terminal scores.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chess/chess960.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess_test_util.h"

namespace quorvel::chess::test_util {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Tests the notation helpers against real positions: coordinate text in and out, move records,
// numbered SAN lines replayed from a FEN, maps of legal targets, and end-of-game scores. Each test
// builds its own Position or Chess960Position from a FEN, so no state passes between tests.
// makeMoveRecord plays the move on the position it is given, so the calls within one test depend
// on their order. kCastlingBoth, with full rights for both sides, lets the same king move be
// compared under classical and Chess960 rules.
constexpr const char* kCastlingBoth = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// Every move of the b7 pawn promotes, so each move from b7 carries a promotion letter and
// dereferencing it is sound; uciOf writes that letter after the two squares.
TEST(UciTest, OfAndParse) {
  Position p("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(uciOf(test_util::findMove(p, "e1", "e2")), "e1e2");
  for (const Move& m : p.moves({.square = "b7"})) {
    EXPECT_EQ(uciOf(m), m.from + m.to + *m.promotion);
  }

  const struct {
    const char* text;
    const char* from;
    const char* to;
    std::optional<char> promotion;
  } cases[] = {
      {"e2e4", "e2", "e4", std::nullopt},
      {"e7e8q", "e7", "e8", 'q'},
      {"e1h1", "e1", "h1", std::nullopt},
      {"b2a1nq", "b2", "a1", 'n'},
  };
  // The last case shows that only the first letter after the squares is kept: "b2a1nq" gives
  // promotion 'n'.
  for (const auto& c : cases) {
    CoordinateMove m = parseUci(c.text);
    EXPECT_EQ(m.from, c.from);
    EXPECT_EQ(m.to, c.to);
    EXPECT_EQ(m.promotion, c.promotion) << c.text;
  }
}

TEST(MoveRecordTest, FieldsAndMoveNumbers) {
  Position p;
  // fen is the position after the move, while color and moveNumber come from the side and counter
  // before it.
  MoveRecord r = makeMoveRecord(p, CoordinateMove{"e2", "e4", std::nullopt}).value();
  EXPECT_EQ(r.san, "e4");
  EXPECT_EQ(r.uci, "e2e4");
  EXPECT_EQ(r.fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(r.from, "e2");
  EXPECT_EQ(r.to, "e4");
  EXPECT_EQ(r.promotion, std::nullopt);
  EXPECT_EQ(r.color, 'w');
  EXPECT_EQ(r.moveNumber, 1);
  EXPECT_FALSE(r.capture);
  EXPECT_FALSE(r.check);
  EXPECT_FALSE(r.checkmate);
  EXPECT_FALSE(r.castle);
  EXPECT_EQ(p.fen(), r.fen);  // the position is left after the move

  // After 1.e4, black's e5 is still move 1; the FEN counter goes up only after black moves, so
  // white's Nf3 is move 2.
  r = makeMoveRecord(p, std::string("e5")).value();
  EXPECT_EQ(r.color, 'b');
  EXPECT_EQ(r.moveNumber, 1);
  EXPECT_EQ(r.uci, "e7e5");
  r = makeMoveRecord(p, std::string("Nf3")).value();
  EXPECT_EQ(r.color, 'w');
  EXPECT_EQ(r.moveNumber, 2);
}

TEST(MoveRecordTest, CaptureCheckMateCastleAndPromotionFlags) {
  Position ep("rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
  MoveRecord r = makeMoveRecord(ep, std::string("exd6")).value();
  EXPECT_TRUE(r.capture);  // en passant counts as a capture here
  EXPECT_EQ(r.moveNumber, 3);

  Position mate("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2");
  r = makeMoveRecord(mate, std::string("Qh4")).value();
  EXPECT_EQ(r.san, "Qh4#");
  EXPECT_TRUE(r.check);
  EXPECT_TRUE(r.checkmate);
  EXPECT_FALSE(r.capture);
  EXPECT_EQ(r.color, 'b');

  Position promo("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  r = makeMoveRecord(promo, CoordinateMove{"b7", "a8", 'q'}).value();
  EXPECT_EQ(r.san, "bxa8=Q+");
  EXPECT_EQ(r.uci, "b7a8q");
  EXPECT_EQ(r.promotion, 'q');
  EXPECT_TRUE(r.capture);
  EXPECT_TRUE(r.check);
  EXPECT_FALSE(r.checkmate);

  // Under classical rules, O-O-O is recorded as the king's step from e1 to c1.
  Position classical(kCastlingBoth);
  r = makeMoveRecord(classical, std::string("O-O-O")).value();
  EXPECT_TRUE(r.castle);
  EXPECT_EQ(r.uci, "e1c1");
  EXPECT_EQ(r.to, "c1");
  EXPECT_FALSE(r.capture);

  Chess960Position fischer(kCastlingBoth, {.chess960 = true});
  // In Chess960 the king-onto-rook form e1h1 keeps h1 as its target, yet the resulting FEN shows
  // the king on g1, the rook on f1 and the half-move clock at 1.
  r = makeMoveRecord(fischer, CoordinateMove{"e1", "h1", std::nullopt}).value();
  EXPECT_TRUE(r.castle);
  EXPECT_EQ(r.san, "O-O");
  EXPECT_EQ(r.uci, "e1h1");
  EXPECT_EQ(r.from, "e1");
  EXPECT_EQ(r.to, "h1");
  EXPECT_EQ(r.fen, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
}

TEST(MoveRecordTest, IllegalMoveIsNoneAndStrictRefusesLongForm) {
  Position p;
  EXPECT_FALSE(makeMoveRecord(p, CoordinateMove{"e2", "e5", std::nullopt}).has_value());
  // A third argument of true refuses the long form Ng1f3. The refused calls leave p untouched, as
  // the start-FEN check shows, and the call without the flag then accepts the move and writes the
  // short SAN.
  EXPECT_FALSE(makeMoveRecord(p, std::string("Ng1f3"), true).has_value());
  EXPECT_EQ(p.fen(), kStartFen);
  EXPECT_EQ(makeMoveRecord(p, std::string("Ng1f3"))->san, "Nf3");
}

std::vector<std::string> labelsOf(const std::vector<SanLineEntry>& line) {
  std::vector<std::string> out;
  for (const SanLineEntry& e : line) out.push_back(e.numberLabel);
  return out;
}

// Overloads the header's sansOf for SanLineEntry; the argument type picks the version.
std::vector<std::string> sansOf(const std::vector<SanLineEntry>& line) {
  std::vector<std::string> out;
  for (const SanLineEntry& e : line) out.push_back(e.san);
  return out;
}

TEST(SanLineTest, NumbersAndSan) {
  const char* blackAt12 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12";
  auto line = sanLine(blackAt12, {"e7e5", "g1f3"});
  ASSERT_EQ(line.size(), 2u);
  EXPECT_THAT(sansOf(line), ElementsAre("e5", "Nf3"));
  // A line that starts with black to move opens with "12...". White's move then starts a full move
  // labelled "13.", and a black reply inside a full move gets an empty label.
  EXPECT_THAT(labelsOf(line), ElementsAre("12...", "13."));
  EXPECT_EQ(line[0].uci, "e7e5");
  EXPECT_EQ(line[0].fen, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 13");
  EXPECT_EQ(line[1].fen, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 13");

  line = sanLine(std::string(kStartFen), {"e2e4", "e7e5", "g1f3", "b8c6"});
  EXPECT_THAT(sansOf(line), ElementsAre("e4", "e5", "Nf3", "Nc6"));
  EXPECT_THAT(labelsOf(line), ElementsAre("1.", "", "2.", ""));
}

TEST(SanLineTest, StopsAtIllegalMoveAndAtTheLimit) {
  const char* blackAt12 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12";
  // The third entry, e7e5, is illegal once that pawn has moved, so the line stops after two
  // entries rather than skipping it.
  EXPECT_EQ(sanLine(blackAt12, {"e7e5", "g1f3", "e7e5", "b8c6"}).size(), 2u);
  EXPECT_THAT(sanLine(blackAt12, {"zz"}), IsEmpty());
  EXPECT_THAT(sanLine(blackAt12, {}), IsEmpty());

  std::vector<std::string> shuffle;
  for (int i = 0; i < 5; ++i) shuffle.insert(shuffle.end(), {"g1f3", "g8f6", "f3g1", "f6g8"});
  // Twenty knight shuffles with no limit give 14 entries, so 14 is the default cap; a limit of 1
  // gives one entry, and 100 lets all 20 through.
  EXPECT_EQ(sanLine(std::string(kStartFen), shuffle).size(), 14u);
  EXPECT_EQ(sanLine(std::string(kStartFen), shuffle, 1).size(), 1u);
  EXPECT_EQ(sanLine(std::string(kStartFen), shuffle, 100).size(), 20u);

  EXPECT_THAT(sanLine("not a fen", {"e2e4"}), IsEmpty());
  EXPECT_THAT(sanLine("", {"e2e4"}), IsEmpty());
}

TEST(SanLineTest, KingOntoRookIsReadAsCastling) {
  // Moving the king onto its own rook on h1 or a8 is read as castling, and the uci text is kept as
  // it was passed.
  auto line = sanLine(kCastlingBoth, {"e1h1", "e8a8"});
  EXPECT_THAT(sansOf(line), ElementsAre("O-O", "O-O-O"));
  EXPECT_EQ(line[0].uci, "e1h1");  // as passed
  // The plain king target g1 is also read as castling.
  EXPECT_THAT(sansOf(sanLine(kCastlingBoth, {"e1g1"})), ElementsAre("O-O"));
  // A Chess960 position, recognised from its rights.
  EXPECT_THAT(sansOf(sanLine("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RK2NQBB w Qkq - 0 1", {"b1a1"})),
              ElementsAre("O-O-O"));
}

TEST(LegalDestsTest, StartPosition) {
  Position p;
  EXPECT_THAT(legalDests(p),
              ElementsAre(Pair("a2", ElementsAre("a3", "a4")), Pair("b2", ElementsAre("b3", "b4")),
                          Pair("c2", ElementsAre("c3", "c4")), Pair("d2", ElementsAre("d3", "d4")),
                          Pair("e2", ElementsAre("e3", "e4")), Pair("f2", ElementsAre("f3", "f4")),
                          Pair("g2", ElementsAre("g3", "g4")), Pair("h2", ElementsAre("h3", "h4")),
                          Pair("b1", ElementsAre("a3", "c3")), Pair("g1", ElementsAre("f3", "h3"))));
}

std::vector<std::string> destsFrom(const DestMap& dests, const std::string& origin) {
  for (const auto& [from, targets] : dests) {
    if (from == origin) return targets;
  }
  return {};
}

TEST(LegalDestsTest, CastlingAddsTheKingsFinalSquare) {
  Position classical(kCastlingBoth);
  // Classical castling adds only the king's final squares g1 and c1.
  EXPECT_THAT(destsFrom(legalDests(classical), "e1"),
              UnorderedElementsAre("d2", "e2", "f2", "f1", "d1", "g1", "c1"));

  Chess960Position fischer(kCastlingBoth, {.chess960 = true});
  // In Chess960 the rook squares h1 and a1 are king targets as well.
  EXPECT_THAT(destsFrom(legalDests(fischer), "e1"),
              UnorderedElementsAre("d2", "e2", "f2", "f1", "d1", "h1", "g1", "a1", "c1"));

  // King b1, rook a1: the rook square and c1, which is also an ordinary king step, once.
  Chess960Position b1("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RK2NQBB w Qkq - 0 1", {.chess960 = true});
  // c1 is both the castling target and an ordinary king step, and it is listed once.
  EXPECT_THAT(destsFrom(legalDests(b1), "b1"), UnorderedElementsAre("a1", "c1"));

  Position mated("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  // The side that is mated has no origins at all, so the map is empty.
  EXPECT_THAT(legalDests(mated), IsEmpty());
}

// Mate already on the board is mateIn(0) with the winning side. A clock of 100 half-moves scores a
// draw, while 99 gives no terminal score yet.
TEST(TerminalScoreTest, Table) {
  const std::pair<const char*, std::optional<Score>> cases[] = {
      {kStartFen.data(), std::nullopt},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", Score::centipawns(0)},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", Score::mateIn(0, 'b')},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", Score::mateIn(0, 'w')},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", Score::centipawns(0)},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", Score::centipawns(0)},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", std::nullopt},
      // Castling is the only move, so this is no stalemate.
      {"k4r2/8/8/8/8/7p/7P/6KR w K - 0 1", std::nullopt},
      {"not a fen", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [fen, expected] : cases) {
    // Score has no equality check here, so each of its fields is compared in turn.
    const std::optional<Score> actual = terminalScore(fen);
    ASSERT_EQ(actual.has_value(), expected.has_value()) << fen;
    if (expected) {
      EXPECT_EQ(actual->kind, expected->kind) << fen;
      EXPECT_EQ(actual->cp, expected->cp) << fen;
      EXPECT_EQ(actual->mate, expected->mate) << fen;
      EXPECT_EQ(actual->winner, expected->winner) << fen;
    }
  }
}

// Only a second field of exactly "b" means black; a missing field, "B" or "bb" all give 'w'.
TEST(SideToMoveTest, ReadsTheSecondField) {
  const std::pair<const char*, char> cases[] = {
      {kStartFen.data(), 'w'},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 'b'},
      {"x b", 'b'},
      {"x B", 'w'},
      {"x", 'w'},
      {"", 'w'},
      {"x bb", 'w'},
  };
  for (const auto& [fen, expected] : cases) EXPECT_EQ(sideToMove(fen), expected) << "'" << fen << "'";
}

}  // namespace
}  // namespace quorvel::chess::test_util
