// SAN: writing with disambiguation and check marks, and the tolerant reading of move texts.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chess/position.h"
#include "chess_test_util.h"

namespace quorvel::chess::test_util {
namespace {

// Both white knights (b1 and f3) reach d2 from different files and different ranks, so a file
// letter is enough to tell them apart. Only the f3 knight reaches e5, so that move takes no
// disambiguation.
constexpr const char* kTwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// The kings and rooks stand on their home squares and all four castling rights are set, so both of
// White's castlings are legal.
constexpr const char* kCastlingBoth = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// White's pawn on a7 has a8 empty ahead, so a8 can be reached by promoting to any of the four
// pieces.
constexpr const char* kPromotion = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
// The position after 1. e4 d5, where the e4 pawn can take on d5.
constexpr const char* kPawnTakes = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

// Writing is checked apart from reading: each case finds its move in the legal list by squares and
// promotion, then compares the SAN stored with it.
TEST(SanWritingTest, Table) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    // Lower-case, as compared with the listed move's promotion; empty for any move that is not a
    // promotion.
    std::optional<char> promotion;
    const char* san;
  };
  // In the three-queen position, a1 shares a file with a3 and a rank with c1, so it needs the full
  // square. c1 alone is on file c, giving Qcc3. a3 alone is on rank 3, giving Q3c3.
  const Case cases[] = {
      // Disambiguation by file, by rank, by full square.
      {kTwoKnights, "b1", "d2", {}, "Nbd2"},
      {kTwoKnights, "f3", "d2", {}, "Nfd2"},
      {kTwoKnights, "f3", "e5", {}, "Ne5"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", {}, "R1a3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5", "a3", {}, "R5a3"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1", "c3", {}, "Qa1c3"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "c1", "c3", {}, "Qcc3"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a3", "c3", {}, "Q3c3"},
      // A pinned knight does not count for disambiguation.
      {"4r1k1/8/8/8/8/8/4N3/1N2K3 w - - 0 1", "b1", "c3", {}, "Nc3"},
      {"6k1/8/8/8/8/8/4N3/1N2K3 w - - 0 1", "b1", "c3", {}, "Nbc3"},
      // Pawns: captures with the origin file, en passant, promotions.
      {kPawnTakes, "e4", "d5", {}, "exd5"},
      {"rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5", "d6", {}, "exd6"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", 'q', "b8=Q+"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "a8", 'q', "bxa8=Q+"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", 'n', "b8=N"},
      {"k7/2P5/1K6/8/8/8/8/8 w - - 0 1", "c7", "c8", 'q', "c8=Q#"},
      // Piece captures, castling, check and mate.
      {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", "g1", "f3", {}, "Nxf3"},
      {kCastlingBoth, "e1", "g1", {}, "O-O"},
      {kCastlingBoth, "e1", "c1", {}, "O-O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", {}, "O-O+"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", {}, "Ra8#"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8", "h4", {}, "Qh4#"},
  };
  // A fresh position per case, so the search only sees that FEN's legal moves.
  for (const Case& c : cases) {
    Position p(c.fen);
    bool found = false;
    for (const Move& m : p.moves()) {
      // Matching the promotion too keeps b8=Q, b8=N and the other promotions on the same squares
      // from each checking the same case.
      if (m.from == c.from && m.to == c.to && m.promotion == c.promotion) {
        EXPECT_EQ(m.san, c.san) << c.fen;
        found = true;
      }
    }
    // Without this, a case naming no legal move would check nothing and still pass.
    EXPECT_TRUE(found) << c.fen << " " << c.from << c.to;
  }
}

// For the refusal cases, lan is left null and is never read.
struct ReadCase {
  const char* fen;
  const char* text;
  const char* lan;  // the move it must name
};

// Each text is read with the default, tolerant options. Check and annotation signs, long forms, a
// missing x and zero castling must all resolve to the one listed move.
TEST(SanReadingTest, TolerantFormsNameTheMove) {
  const ReadCase cases[] = {
      {kStartFen.data(), "Nf3", "g1f3"},
      {kStartFen.data(), "Ng1f3", "g1f3"},
      {kStartFen.data(), "g1f3", "g1f3"},
      {kStartFen.data(), "Ng1-f3", "g1f3"},
      {kStartFen.data(), "g1-f3", "g1f3"},
      {kStartFen.data(), "Nf3+", "g1f3"},
      {kStartFen.data(), "Nf3!?", "g1f3"},
      {kStartFen.data(), "Nf3#!!", "g1f3"},
      {kStartFen.data(), "Ngf3", "g1f3"},
      {kStartFen.data(), "N1f3", "g1f3"},
      {kStartFen.data(), "e4", "e2e4"},
      {kStartFen.data(), "e2e4", "e2e4"},
      {kStartFen.data(), "e2-e4", "e2e4"},
      // Captures with or without x.
      {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", "Nxf3", "g1f3"},
      {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", "Nf3", "g1f3"},
      {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", "Ng1xf3", "g1f3"},
      {kPawnTakes, "exd5", "e4d5"},
      {kPawnTakes, "ed5", "e4d5"},
      {kPawnTakes, "e4d5", "e4d5"},
      {kPawnTakes, "e4xd5", "e4d5"},
      // Over-disambiguated and disambiguated moves.
      {"rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2", "Nbd2", "b1d2"},
      {"rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2", "Nd2", "b1d2"},
      {kTwoKnights, "Nbd2", "b1d2"},
      {kTwoKnights, "Nfd2", "f3d2"},
      {kTwoKnights, "N1d2", "b1d2"},
      {kTwoKnights, "N3d2", "f3d2"},
      // A lower-case b is a pawn, an upper-case B a bishop.
      {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "bxc3", "b2c3"},
      {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "Bxc3", "e1c3"},
      {"4k3/8/8/8/8/2n5/1P6/4BK2 w - - 0 1", "Bc3", "e1c3"},
      // Castling with letters, zeros or the king's squares.
      {kCastlingBoth, "O-O", "e1g1"},
      {kCastlingBoth, "0-0", "e1g1"},
      {kCastlingBoth, "O-O-O", "e1c1"},
      {kCastlingBoth, "0-0-0", "e1c1"},
      {kCastlingBoth, "e1g1", "e1g1"},
      {kCastlingBoth, "Ke1c1", "e1c1"},
      // Promotions; long algebraic without a piece takes the knight.
      {kPromotion, "a8=Q", "a7a8q"},
      {kPromotion, "a8Q", "a7a8q"},
      {kPromotion, "a8=Q+", "a7a8q"},
      {kPromotion, "a7a8q", "a7a8q"},
      {kPromotion, "a7a8Q", "a7a8q"},
      {kPromotion, "a7-a8=R", "a7a8r"},
      {kPromotion, "a8=N", "a7a8n"},
      {kPromotion, "a7a8", "a7a8n"},
      // A mate read with a plain check sign.
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "Qh4+", "d8h4"},
  };
  // A new position each time, so a move played by one case never shows in the next.
  for (const ReadCase& c : cases) {
    Position p(c.fen);
    // Catching the error turns a refusal into a failure that names the text, and the loop goes on
    // to the later cases.
    try {
      Move m = p.move(c.text);
      EXPECT_EQ(m.lan, c.lan) << c.fen << " '" << c.text << "'";
    } catch (const ChessError& e) {
      ADD_FAILURE() << c.fen << " '" << c.text << "' refused: " << e.what();
    }
  }
}

// Each text is refused: it is malformed, names an illegal or blocked move, joins two moves, or
// fits more than one move. The refusal must carry the exact message and leave the position as it
// was.
TEST(SanReadingTest, TextsNamingNoLegalMoveAreRefused) {
  const ReadCase cases[] = {
      {kStartFen.data(), "nf3", nullptr},  // lower-case piece letter
      {kStartFen.data(), "Nf4", nullptr},  {kStartFen.data(), "e5", nullptr},
      {kStartFen.data(), "e2e5", nullptr}, {kStartFen.data(), "O-O", nullptr},
      {kStartFen.data(), "Ke2", nullptr},  {kStartFen.data(), "", nullptr},
      {kStartFen.data(), "xyz", nullptr},  {kStartFen.data(), "Nf3Nc3", nullptr},
      {kTwoKnights, "Nd2", nullptr},  // ambiguous
      {kPromotion, "a8", nullptr},    // promotion piece missing
      {kPromotion, "a8=K", nullptr},       {kCastlingBoth, "O-O-O-O", nullptr},
  };
  for (const ReadCase& c : cases) {
    Position p(c.fen);
    try {
      p.move(c.text);
      ADD_FAILURE() << c.fen << " '" << c.text << "' accepted";
    } catch (const ChessError& e) {
      // The text is appended as given, so the empty text yields "Invalid move: " alone.
      EXPECT_EQ(std::string(e.what()), std::string("Invalid move: ") + c.text);
    }
    // Same FEN and an empty history show that a refused text played nothing, not even part of a
    // move.
    EXPECT_EQ(p.fen(), c.fen);
    EXPECT_EQ(p.historySize(), 0u);
  }
}

// Strict reading refuses the long forms, zero castling and a pawn capture without x. It still
// accepts a trailing check sign on a move that gives no check, as Nf3+ from the start shows.
TEST(SanReadingTest, StrictReadingTakesOnlyExactSan) {
  Position p;
  EXPECT_THROW(p.move("Ng1f3", {.strict = true}), ChessError);
  EXPECT_THROW(p.move("g1f3", {.strict = true}), ChessError);
  EXPECT_EQ(p.move("Nf3+", {.strict = true}).lan, "g1f3");

  Position castling(kCastlingBoth);
  EXPECT_THROW(castling.move("0-0", {.strict = true}), ChessError);
  EXPECT_EQ(castling.move("O-O", {.strict = true}).lan, "e1g1");

  Position pawns(kPawnTakes);
  EXPECT_THROW(pawns.move("ed5", {.strict = true}), ChessError);
  EXPECT_EQ(pawns.move("exd5", {.strict = true}).lan, "e4d5");
}

// Every listed move's SAN reads back as that move, strictly, in a crowded position.
TEST(SanReadingTest, WrittenSanReadsBack) {
  // Positions full of captures, castlings, promotions and pins, plus the three-queen position that
  // needs every kind of disambiguation.
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1"}) {
    Position p(fen);
    for (const Move& m : p.moves()) {
      // Reading each written SAN strictly must return the same move, so writer and strict reader
      // agree on disambiguation, capture marks and suffixes.
      EXPECT_EQ(p.move(m.san, {.strict = true}).lan, m.lan) << fen << " " << m.san;
      // The list was made once, from the starting FEN, so each move is undone before the next one
      // is read.
      p.undo();
    }
  }
}

}  // namespace
}  // namespace quorvel::chess::test_util
