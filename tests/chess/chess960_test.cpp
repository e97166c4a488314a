// Chess960: start positions by number, X-FEN castling rights, and castling in the Chess960 position.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess_test_util.h"

namespace quorvel::chess::test_util {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Kings on e1 and e8 with rooks in all four corners and full rights, the classical castling setup.
constexpr const char* kCastlingBoth = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// Options that ask for Chess960 castling.
const Chess960Options kFischer{.chess960 = true};

// Returns the first eight FEN characters, which are Black's back rank. value() throws if the
// number is refused.
std::string backRank(long long id) {
  return chess960StartFen(id).value().substr(0, 8);
}

TEST(Chess960StartTest, KnownNumbers) {
  // Number 518 gives the standard start; numbers 0, 1 and 959 pin the numbering at both ends.
  EXPECT_EQ(chess960StartFen(518), kStartFen);
  EXPECT_EQ(chess960StartFen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
  EXPECT_EQ(backRank(1), "bqnbnrkr");
  EXPECT_EQ(backRank(959), "rkrnnqbb");
}

TEST(Chess960StartTest, NumbersOutsideTheRangeAreRefused) {
  // A negative number, one past the end and a far-off number all give no FEN and a refusal that
  // names the number.
  for (long long id : {-1LL, 960LL, 100000LL}) {
    EXPECT_EQ(chess960StartFen(id), std::nullopt) << id << " accepted";
    EXPECT_EQ(chess960NumberRefusal(id), "SP-ID fuori range: " + std::to_string(id));
  }
}

TEST(Chess960StartTest, EveryNumberGivesADistinctLegalArrangement) {
  std::set<std::string> seen;
  for (int id = 0; id < 960; ++id) {
    SCOPED_TRACE(id);
    const std::string fen = chess960StartFen(id).value();
    const std::string rank = fen.substr(0, 8);
    // The rest of the FEN is fixed: pawns, an empty middle, White's rank as Black's in capitals,
    // White to move, full rights, and counters 0 and 1.
    ASSERT_EQ(fen, rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + test_util::upper(rank) + " w KQkq - 0 1");
    EXPECT_TRUE(seen.insert(rank).second);
    std::string sorted = rank;
    std::sort(sorted.begin(), sorted.end());
    // Sorting the rank must leave exactly two bishops, a king, two knights, a queen and two rooks.
    EXPECT_EQ(sorted, "bbknnqrr");
    const auto b1 = rank.find('b'), b2 = rank.rfind('b');
    // File indices of different parity put the bishops on squares of opposite colour.
    EXPECT_NE(b1 % 2, b2 % 2) << "bishops on one colour";
    const auto k = rank.find('k');
    // The first rook lies left of the king and the last rook right of it.
    EXPECT_LT(rank.find('r'), k);
    EXPECT_GT(rank.rfind('r'), k);

    // Only a rank with rooks on a and h and the king on e counts as classical. For such ranks,
    // looksLikeChess960 is false and the check reports no Chess960.
    const bool classical = rank[0] == 'r' && rank[4] == 'k' && rank[7] == 'r';
    EXPECT_EQ(looksLikeChess960(fen), !classical);
    const FenCheckResult check = checkFen(fen);
    EXPECT_TRUE(check.ok) << check.error;
    // checkFen leaves each start FEN unchanged.
    EXPECT_EQ(check.fen, fen);
    EXPECT_EQ(check.chess960, !classical);
  }
  // 960 distinct ranks from 960 numbers means no two numbers share an arrangement.
  EXPECT_EQ(seen.size(), 960u);
}

TEST(Chess960StartTest, RandomNumbersStayInRange) {
  // Seed 7 makes the 3000 draws the same on every run.
  std::mt19937 generator(7);
  std::set<int> seen;
  for (int i = 0; i < 3000; ++i) {
    const int id = randomChess960Id(generator);
    ASSERT_GE(id, 0);
    ASSERT_LE(id, 959);
    seen.insert(id);
  }
  // With 3000 uniform draws from 960 values, about 960 × (1 − e^−3.125) ≈ 918 distinct values are
  // expected. The test therefore fails only if far more numbers than that are never drawn.
  EXPECT_GT(seen.size(), 900u);
}

TEST(Chess960VariantTest, VariantHeaderNamesChess960) {
  // Upper and lower case, a space, and the Fischer spellings are all accepted. An empty text and
  // other variant names are not.
  const std::pair<const char*, bool> cases[] = {
      {"Chess960", true},
      {"chess 960", true},
      {"Fischerandom", true},
      {"FISCHER RANDOM", true},
      {"960", true},
      {"Standard", false},
      {"", false},
      {"From Position", false},
      {"Fischer", true},
      {"Crazyhouse", false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(isChess960Variant(value), expected) << value;
}

// White: rooks a1, b1, h1, king c1. Black: rooks a8, g8, h8, king e8.
constexpr const char* kPlacement = "r3k1rr/8/8/8/8/8/8/RRK4R";

// The first index is the side (0 White, 1 Black) and the second the wing (0 king side, 1 queen
// side). Each value is the rook's file index, from 0 for a to 7 for h, or empty for no right.
CastlingRights rightsOf(std::optional<int> wk, std::optional<int> wq, std::optional<int> bk,
                        std::optional<int> bq) {
  CastlingRights r;
  r.file[0][0] = wk;
  r.file[0][1] = wq;
  r.file[1][0] = bk;
  r.file[1][1] = bq;
  return r;
}

TEST(CastlingRightsTest, ReadingXFenLetters) {
  struct Case {
    const char* field;
    CastlingRights expected;
  };
  // Against kPlacement, K and Q pick the outermost rook on each wing: h1 (7) and a1 (0) for White,
  // h8 (7) and a8 (0) for Black. A file letter names its rook directly, so B is the b1 rook (1)
  // and g is the g8 rook (6).
  const Case cases[] = {
      {"KQkq", rightsOf(7, 0, 7, 0)},
      {"-", rightsOf({}, {}, {}, {})},
      {"B", rightsOf({}, 1, {}, {})},
      {"Bg", rightsOf({}, 1, 6, {})},
      {"HAha", rightsOf(7, 0, 7, 0)},
      {"QB", rightsOf({}, 1, {}, {})},  // a later letter for the same side replaces an earlier one
      {"BQ", rightsOf({}, 0, {}, {})},
      {"C", rightsOf({}, {}, {}, {})},    // the king's own file
      {"G", rightsOf({}, {}, {}, {})},    // no white rook on g1
      {"Kx9-q", rightsOf(7, {}, {}, 0)},  // other characters are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(parseCastlingRights(kPlacement, c.field), c.expected) << c.field;

  // A side whose king is not on its back rank has no rights.
  EXPECT_EQ(parseCastlingRights("r3k1rr/8/8/8/8/8/2K5/RR5R", "KQkq"), rightsOf({}, {}, 7, 0));
  EXPECT_TRUE(parseCastlingRights("r3k1rr/8/8/8/8/8/2K5/RR5R", "KQ").empty());
}

TEST(CastlingRightsTest, WritingUsesFileLettersOnlyWhenKOrQWouldBeAmbiguous) {
  struct Case {
    CastlingRights rights;
    const char* expected;
  };
  // Worked case (7, 1, 6, 0). h1 is White's outermost king-side rook, so K. b1 lies inside a1, so
  // B. g8 lies inside h8, so g. a8 is outermost, so q.
  const Case cases[] = {
      {rightsOf(7, 0, 7, 0), "KQkq"}, {rightsOf(7, 1, 6, 0), "KBgq"},  {rightsOf({}, 1, {}, {}), "B"},
      {rightsOf({}, {}, 6, {}), "g"}, {rightsOf({}, {}, {}, {}), "-"},
  };
  for (const Case& c : cases) {
    const std::string field = formatCastlingRights(kPlacement, c.rights);
    EXPECT_EQ(field, c.expected);
    // Every written field must read back to the same rights.
    EXPECT_EQ(parseCastlingRights(kPlacement, field), c.rights) << field;
  }
}

TEST(CastlingRightsTest, ClassicalRightsAndChess960Detection) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  // On the start placement, KQkq and a subset of it count as classical. No rights count as
  // classical on any placement.
  EXPECT_TRUE(isClassicalCastling(start, parseCastlingRights(start, "KQkq")));
  EXPECT_TRUE(isClassicalCastling(start, parseCastlingRights(start, "Kq")));
  EXPECT_TRUE(isClassicalCastling(kPlacement, CastlingRights{}));
  // K on kPlacement points at h1 while the king stands on c1, and K with the rook on g1 points at
  // g1, so neither is classical.
  EXPECT_FALSE(isClassicalCastling(kPlacement, parseCastlingRights(kPlacement, "K")));
  const std::string rookOnG = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBR1";
  EXPECT_FALSE(isClassicalCastling(rookOnG, parseCastlingRights(rookOnG, "K")));

  // Only the castling field and its rooks decide. File letters, or a K right backed by a g1 rook,
  // mark Chess960; no rights, or a truncated FEN, do not.
  const std::pair<const char*, bool> fens[] = {
      {kStartFen.data(), false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBR1 w Kkq - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false},
  };
  for (const auto& [fen, expected] : fens) EXPECT_EQ(looksLikeChess960(fen), expected) << fen;
}

TEST(Chess960PositionTest, ClassicalRightsUseStandardCastlingUnlessAsked) {
  Chess960Position classical(kCastlingBoth);
  // Without the option and with classical rights, castling stays standard: the king's list holds
  // the two-square steps e1g1 and e1c1, and castles() is empty.
  EXPECT_FALSE(classical.castling960());
  EXPECT_EQ(classical.rights960(), std::nullopt);
  EXPECT_THAT(lansOf(classical.moves({.square = "e1"})),
              ElementsAre("e1d2", "e1e2", "e1f2", "e1f1", "e1d1", "e1g1", "e1c1"));
  EXPECT_THAT(classical.castles(), IsEmpty());

  Chess960Position fischer(kCastlingBoth, kFischer);
  EXPECT_TRUE(fischer.chess960());
  // The option alone switches to Chess960 castling, even with classical rights.
  EXPECT_TRUE(fischer.castling960());
  ASSERT_TRUE(fischer.rights960().has_value());
  EXPECT_EQ(*fischer.rights960(), rightsOf(7, 0, 7, 0));
  EXPECT_EQ(fischer.fen(), kCastlingBoth);
  auto castles = fischer.castles();
  ASSERT_EQ(castles.size(), 2u);
  EXPECT_EQ(castles[0].from, "e1");
  // In Chess960 form a castling is written as the king's move onto its own rook. The after FEN
  // shows the king on g1 and the rook on f1, with the half-move counter at 1.
  EXPECT_EQ(castles[0].to, "h1");
  EXPECT_EQ(castles[0].lan, "e1h1");
  EXPECT_EQ(castles[0].san, "O-O");
  EXPECT_EQ(castles[0].flags, "k");
  EXPECT_EQ(castles[0].piece, 'k');
  EXPECT_EQ(castles[0].before, kCastlingBoth);
  EXPECT_EQ(castles[0].after, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
  // The queen-side castling lands the king on c1 and the rook on d1.
  EXPECT_EQ(castles[1].lan, "e1a1");
  EXPECT_EQ(castles[1].san, "O-O-O");
  EXPECT_EQ(castles[1].flags, "q");
  EXPECT_EQ(castles[1].after, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1");
  // The listed moves include the castlings, once each, in their Chess960 form.
  const auto lans = lansOf(fischer.moves({.square = "e1"}));
  EXPECT_EQ(std::count(lans.begin(), lans.end(), "e1h1"), 1);
  EXPECT_EQ(std::count(lans.begin(), lans.end(), "e1g1"), 0);

  // Rights that are not classical switch to Chess960 castling even without the option.
  Chess960Position rookOnG("4k3/8/8/8/8/8/8/5KR1 w K - 0 1");
  EXPECT_TRUE(rookOnG.castling960());
}

TEST(Chess960PositionTest, StandardStartPlayedAsChess960CastlesKingOntoRook) {
  Chess960Position p(chess960StartFen(518).value(), kFischer);
  // After Nf3, Nf6, g3, g6, Bg2, Bg7 the half-move counter is 2, because the pawn moves reset it,
  // and f1 and g1 are empty.
  for (const char* san : {"Nf3", "Nf6", "g3", "g6", "Bg2", "Bg7"}) p.move(san);
  Move castle = p.move(CoordinateMove{"e1", "h1", std::nullopt});
  EXPECT_EQ(castle.san, "O-O");
  EXPECT_EQ(uciOf(castle), "e1h1");
  // Castling raises the half-move counter to 3 at move 4.
  EXPECT_EQ(p.fen(), "rnbqk2r/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 b kq - 3 4");
  // Black answers by SAN, with zeros.
  EXPECT_EQ(p.move("0-0").san, "O-O");
  // Both Black rights are gone, the half-move counter is 4, and move 5 begins.
  EXPECT_EQ(p.fen(), "rnbq1rk1/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 w - - 4 5");
}

TEST(Chess960PositionTest, ClassicalModeAcceptsTheKingOntoItsRook) {
  Chess960Position p(kCastlingBoth);
  // Without the option, the king moving onto its rook is still read as castling, but the move is
  // reported in standard form as e1g1.
  Move m = p.move(CoordinateMove{"e1", "h1", std::nullopt});
  EXPECT_EQ(m.san, "O-O");
  EXPECT_EQ(uciOf(m), "e1g1");
  EXPECT_EQ(p.fen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
  EXPECT_EQ(p.move(CoordinateMove{"e8", "a8", std::nullopt}).san, "O-O-O");

  // Not when castling is illegal: the f1 square is attacked.
  Chess960Position attacked("r3k2r/8/b7/8/8/8/8/R3K2R w KQkq - 0 1");
  // The black bishop on a6 attacks f1 along the diagonal, so this castling is refused.
  EXPECT_THROW(attacked.move(CoordinateMove{"e1", "h1", std::nullopt}), ChessError);
}

// Number 959 (rkrnnqbb) with the c1 rook and the d1 knight gone: king b1 castles with the a1 rook.
TEST(Chess960PositionTest, QueenSideCastlingFromB1) {
  // In the full start position pieces stand between king and rooks, so no castling is listed.
  EXPECT_THAT(Chess960Position(chess960StartFen(959).value(), kFischer).castles(), IsEmpty());

  // White keeps only the a1 rook's right, and c1 and d1 are empty.
  const char* fen = "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RK2NQBB w Qkq - 0 1";
  Chess960Position p(fen, kFischer);
  EXPECT_THAT(sansOf(p.castles()), ElementsAre("O-O-O"));
  Move m = p.move(CoordinateMove{"b1", "a1", std::nullopt});
  EXPECT_EQ(m.san, "O-O-O");
  EXPECT_EQ(m.to, "a1");
  // The king lands on c1 and the rook on d1, the usual queen-side squares.
  EXPECT_EQ(p.fen(), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/2KRNQBB b kq - 1 1");
  p.undo();
  EXPECT_EQ(p.fen(), fen);

  // b1 → c1 is an ordinary king move here, so it is not read as castling.
  Move step = p.move(CoordinateMove{"b1", "c1", std::nullopt});
  EXPECT_EQ(step.san, "Kc1");
  // A king move also removes White's remaining right, leaving kq.
  EXPECT_EQ(p.fen(), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/R1K1NQBB b kq - 1 1");

  // With c1 attacked down the open c-file there is no castling.
  Chess960Position attacked("rkrnnqbb/pp1ppppp/8/8/8/8/PP1PPPPP/RK2NQBB w Qkq - 0 1", kFischer);
  // Both c-pawns are gone, so the c8 rook sees c1, the king's target square.
  EXPECT_THAT(attacked.castles(), IsEmpty());
  EXPECT_THROW(attacked.move(CoordinateMove{"b1", "a1", std::nullopt}), ChessError);
}

TEST(Chess960PositionTest, KingOnF1WithRookOnG1) {
  struct Case {
    const char* fen;
    bool available;
  };
  // The king goes to g1 and the rook to f1, so only f1 and g1 must be unattacked, and the king
  // must not start in check.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/5KR1 w K - 0 1", true},
      {"4k2r/8/8/8/8/8/8/5KR1 w K - 0 1", true},    // h1 attacked: not on the king's path
      {"4k1r1/8/8/8/8/8/8/5KR1 w K - 0 1", false},  // g1 attacked
      {"4kr2/8/8/8/8/8/8/5KR1 w K - 0 1", false},   // in check
      {"4k3/8/8/8/8/8/8/5KR1 w - - 0 1", false},    // no right
  };
  for (const Case& c : cases) {
    Chess960Position p(c.fen, kFischer);
    EXPECT_EQ(p.castles().size(), c.available ? 1u : 0u) << c.fen;
  }
  Chess960Position p(cases[0].fen, kFischer);
  // f1 to g1 is the king onto its own rook here, so it castles: the rook ends on f1 and the king
  // on g1.
  EXPECT_EQ(p.move(CoordinateMove{"f1", "g1", std::nullopt}).san, "O-O");
  EXPECT_EQ(p.fen(), "4k3/8/8/8/8/8/8/5RK1 b - - 1 1");
}

TEST(Chess960PositionTest, KingTargetSquareMeansCastlingOnlyWithoutAnOrdinaryMoveThere) {
  // King f1, rook h1: f1 → g1 is an ordinary king step; f1 → h1 is the castling.
  const char* fen = "4k3/8/8/8/8/8/8/5K1R w K - 0 1";
  Chess960Position p(fen, kFischer);
  // With g1 free, the ordinary step takes precedence, and the king ends beside its rook without
  // castling.
  EXPECT_EQ(p.move(CoordinateMove{"f1", "g1", std::nullopt}).san, "Kg1");
  EXPECT_EQ(p.fen(), "4k3/8/8/8/8/8/8/6KR b - - 1 1");
  // load resets p to the same FEN for the second try.
  p.load(fen);
  EXPECT_EQ(p.move(CoordinateMove{"f1", "h1", std::nullopt}).san, "O-O");
  EXPECT_EQ(p.fen(), "4k3/8/8/8/8/8/8/5RK1 b - - 1 1");

  // King e1: g1 cannot be reached by an ordinary move, so e1 → g1 castles.
  Chess960Position q(kCastlingBoth, kFischer);
  // g1 is two squares from e1, out of reach of an ordinary king move.
  EXPECT_EQ(q.move(CoordinateMove{"e1", "g1", std::nullopt}).san, "O-O");
  EXPECT_EQ(q.fen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
}

TEST(Chess960PositionTest, CastlingWithCheckHasTheSuffix) {
  // After castling, the rook on f1 checks the king on f8 down the empty f-file, so the SAN carries
  // +.
  Chess960Position p("5k2/8/8/8/8/8/8/4K2R w K - 0 1", kFischer);
  EXPECT_THAT(sansOf(p.castles()), ElementsAre("O-O+"));
  EXPECT_EQ(p.move("O-O").san, "O-O+");
  EXPECT_TRUE(p.inCheck());
}

TEST(Chess960PositionTest, OnlyCastlingLeftIsNotStalemate) {
  // f1, f2 and g2 are attacked, and the rook and both pawns are blocked. Only the castling g1h1 is
  // legal: the king stays on g1 and the rook moves to f1.
  Chess960Position p("k4r2/8/8/8/8/7p/7P/6KR w K - 0 1", kFischer);
  EXPECT_FALSE(p.inCheck());
  EXPECT_THAT(lansOf(p.moves()), ElementsAre("g1h1"));
  EXPECT_FALSE(p.isStalemate());
  EXPECT_FALSE(p.isCheckmate());
  p.move("O-O");
  EXPECT_EQ(p.fen(), "k4r2/8/8/8/8/7p/7P/5RK1 b - - 1 1");
}

TEST(Chess960PositionTest, RightsFollowRookAndKingMovesAndCaptures) {
  const char* fen = "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1";
  struct Case {
    CoordinateMove move;
    const char* expectedRights;
  };
  // a1a2 loses Q. h1xh8 loses White's K and Black's k. A king move loses both White rights. a1xa8
  // loses Q and q.
  const Case cases[] = {
      {{"a1", "a2", std::nullopt}, "Kkq"},
      {{"h1", "h8", std::nullopt}, "Qq"},
      {{"b1", "c1", std::nullopt}, "kq"},
      {{"a1", "a8", std::nullopt}, "Kk"},
  };
  for (const Case& c : cases) {
    Chess960Position p(fen, kFischer);
    Move m = p.move(c.move);
    EXPECT_EQ(fenField(p.fen(), 2), c.expectedRights) << c.move.from << c.move.to;
    // The move's after FEN matches the position's, and undo restores both the FEN and the stored
    // Chess960 rights.
    EXPECT_EQ(m.after, p.fen());
    p.undo();
    EXPECT_EQ(p.fen(), fen);
    EXPECT_EQ(*p.rights960(), parseCastlingRights("rk5r/8/8/8/8/8/8/RK5R", "KQkq"));
  }
}

TEST(Chess960PositionTest, RightsAreRewrittenWhenTheOuterRookLeaves) {
  // The queen-side right is on the b1 rook; once the a1 rook leaves the rank, it is written Q.
  Chess960Position p("1r1k4/8/8/8/8/8/8/RRK5 w B - 0 1", kFischer);
  EXPECT_EQ(fenField(p.fen(), 2), "B");
  p.move("Ra2");
  // The half-move counter is 1 and Black is to move.
  EXPECT_EQ(p.fen(), "1r1k4/8/8/8/8/8/R7/1RK5 b Q - 1 1");
}

TEST(Chess960PositionTest, UndoWalksBackThroughCastlingsAndRightChanges) {
  Chess960Position p("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1", kFischer);
  std::vector<std::string> fens{p.fen()};
  // Rook moves off the h-file and two queen-side castlings from the b-file kings leave no rights.
  for (const char* san : {"Rg1", "Rg8", "O-O-O", "a6", "h4", "O-O-O", "Kb1", "Rgh8"}) {
    p.move(san);
    fens.push_back(p.fen());
  }
  EXPECT_EQ(fenField(fens.back(), 2), "-");
  for (size_t i = fens.size() - 1; i > 0; --i) {
    ASSERT_EQ(p.fen(), fens[i]);
    // Each undo returns a value until the start is reached; one more undo returns none.
    ASSERT_TRUE(p.undo().has_value());
  }
  EXPECT_EQ(p.fen(), fens[0]);
  EXPECT_FALSE(p.undo().has_value());
}

TEST(Chess960PositionTest, InvalidFenThrows) {
  // An empty board is refused, except when validation is skipped.
  EXPECT_THROW(Chess960Position("8/8/8/8/8/8/8/8 w - - 0 1", kFischer), ChessError);
  EXPECT_NO_THROW(Chess960Position("8/8/8/8/8/8/8/8 w - - 0 1", {.chess960 = true, .skipValidation = true}));
}

}  // namespace
}  // namespace quorvel::chess::test_util
