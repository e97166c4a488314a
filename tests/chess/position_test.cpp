// The rules position: move generation order and flags, FEN writing, make/undo, castling rights,
// game-end predicates, repetition and position keys.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "chess/position.h"
#include "chess/types.h"
#include "chess_test_util.h"

namespace quorvel::chess::test_util {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* kCastlingBoth = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// After 1. e4 a6 2. e5 d5: exd6 is legal.
constexpr const char* kEpReady = "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3";

TEST(PositionTest, StartPositionMovesComeInBoardScanOrder) {
  Position p;
  EXPECT_EQ(p.fen(), kStartFen);
  EXPECT_THAT(sansOf(p.moves()), ElementsAre("a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4", "f3",
                                             "f4", "g3", "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"));
}

TEST(PositionTest, MoveRecordDescribesADoublePawnStep) {
  Position p;
  Move m = findMove(p, "e2", "e4");
  EXPECT_EQ(m.color, 'w');
  EXPECT_EQ(m.piece, 'p');
  EXPECT_EQ(m.flags, "b");
  EXPECT_TRUE(m.isBigPawn());
  EXPECT_FALSE(m.isCapture());
  EXPECT_EQ(m.captured, std::nullopt);
  EXPECT_EQ(m.promotion, std::nullopt);
  EXPECT_EQ(m.san, "e4");
  EXPECT_EQ(m.lan, "e2e4");
  EXPECT_EQ(m.before, kStartFen);
  EXPECT_EQ(m.after, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  // Listing a move does not play it.
  EXPECT_EQ(p.fen(), kStartFen);
  EXPECT_EQ(p.historySize(), 0u);
}

TEST(PositionTest, PromotionsAreListedKnightBishopRookQueenWithCombinedFlags) {
  Position p("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  auto moves = p.moves({.square = "b7"});
  EXPECT_THAT(lansOf(moves),
              ElementsAre("b7b8n", "b7b8b", "b7b8r", "b7b8q", "b7a8n", "b7a8b", "b7a8r", "b7a8q"));
  ASSERT_EQ(moves.size(), 8u);
  EXPECT_EQ(moves[0].flags, "np");
  EXPECT_EQ(moves[0].promotion, 'n');
  EXPECT_EQ(moves[0].piece, 'p');
  EXPECT_EQ(moves[3].san, "b8=Q+");
  EXPECT_EQ(moves[7].flags, "cp");
  EXPECT_EQ(moves[7].captured, 'r');
  EXPECT_TRUE(moves[7].isCapture());
  EXPECT_TRUE(moves[7].isPromotion());
}

TEST(PositionTest, EnPassantCaptureIsFlaggedApartFromCaptures) {
  Position p(kEpReady);
  Move m = p.move(CoordinateMove{"e5", "d6", std::nullopt});
  EXPECT_EQ(m.flags, "e");
  EXPECT_TRUE(m.isEnPassant());
  EXPECT_FALSE(m.isCapture());
  EXPECT_EQ(m.captured, 'p');
  EXPECT_EQ(m.san, "exd6");
  EXPECT_EQ(p.fen(), "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3");
  EXPECT_FALSE(p.get("d5").has_value());
}

TEST(PositionTest, CastlingMovesKingAndRookAndIsFlagged) {
  Position p(kCastlingBoth);
  Move kingSide = findMove(p, "e1", "g1");
  EXPECT_EQ(kingSide.flags, "k");
  EXPECT_EQ(kingSide.san, "O-O");
  EXPECT_EQ(kingSide.after, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
  Move queenSide = findMove(p, "e1", "c1");
  EXPECT_EQ(queenSide.flags, "q");
  EXPECT_EQ(queenSide.san, "O-O-O");
  EXPECT_EQ(queenSide.after, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1");

  p.move("O-O");
  EXPECT_EQ(p.move("O-O-O").after, "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2");
}

TEST(PositionTest, MovesQueryFiltersBySquareAndPiece) {
  Position p;
  EXPECT_THAT(sansOf(p.moves({.square = "g1"})), ElementsAre("Nf3", "Nh3"));
  EXPECT_THAT(sansOf(p.moves({.piece = 'n'})), ElementsAre("Na3", "Nc3", "Nf3", "Nh3"));
  EXPECT_THAT(p.moves({.square = "g1", .piece = 'p'}), IsEmpty());
  for (const char* square : {"e4", "e7", "z9", "e", "", "e10"}) {
    EXPECT_THAT(p.moves({.square = square}), IsEmpty()) << square;
  }

  Position kiwi(kKiwipete);
  EXPECT_THAT(lansOf(kiwi.moves({.piece = 'k'})), ElementsAre("e1f1", "e1d1", "e1g1", "e1c1"));
  EXPECT_THAT(lansOf(kiwi.moves({.square = "e1"})), ElementsAre("e1f1", "e1d1", "e1g1", "e1c1"));
}

TEST(PositionTest, FenShowsEnPassantSquareOnlyWhenTheCaptureIsLegal) {
  struct Case {
    const char* fen;
    const char* san;
    const char* expectedEp;
  };
  const Case cases[] = {
      // No black pawn beside e4.
      {kStartFen.data(), "e4", "-"},
      // White pawn e5 beside the d-pawn.
      {"rnbqkbnr/1ppppppp/p7/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", "d5", "d6"},
      {"rnbqkbnr/1ppppppp/p7/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", "f5", "f6"},
      // The e5 pawn is pinned on the e-file.
      {"4r1k1/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d5", "-"},
      // Taking would remove both pawns from the fifth rank and expose the king to the h5 rook.
      {"8/3p4/8/K3P2r/8/8/8/7k b - - 0 1", "d5", "-"},
      // Black's double step next to a white pawn on the fourth rank.
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e4", "e3"},
  };
  for (const Case& c : cases) {
    Position p(c.fen);
    Move m = p.move(c.san);
    EXPECT_EQ(fenField(p.fen(), 3), c.expectedEp) << c.fen << " " << c.san;
    EXPECT_EQ(m.after, p.fen());
  }

  // A loaded en-passant square is written back under the same rule.
  EXPECT_EQ(Position(kEpReady).fen(), kEpReady);
  EXPECT_EQ(Position("8/8/8/K2pP2r/8/8/8/7k w - d6 0 2").fen(), "8/8/8/K2pP2r/8/8/8/7k w - - 0 2");
}

TEST(PositionTest, CountersFollowPawnMovesCapturesAndBlackMoves) {
  Position p;
  playAll(p, {"Nf3", "Nf6", "Nc3"});
  EXPECT_EQ(fenField(p.fen(), 4), "3");
  EXPECT_EQ(fenField(p.fen(), 5), "2");
  playAll(p, {"e5"});
  EXPECT_EQ(fenField(p.fen(), 4), "0");
  EXPECT_EQ(fenField(p.fen(), 5), "3");
  playAll(p, {"Nxe5"});
  EXPECT_EQ(fenField(p.fen(), 4), "0");
  EXPECT_EQ(p.halfMoves(), 0);
  EXPECT_EQ(p.moveNumber(), 3);
}

// Every move and reply of a few tricky positions: the listed `after` is what playing gives, the
// incrementally kept key equals the key of the FEN loaded afresh, and undo restores everything.
TEST(PositionTest, MakeAndUndoRestoreFenAndKey) {
  const char* fixtures[] = {
      kKiwipete,
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      kEpReady,
  };
  auto checkKey = [](Position& p, const Move& m) {
    // After a double step next to an enemy pawn the key holds the en-passant component even when the
    // capture is illegal, so only the other moves are compared with a fresh load.
    if (!m.isBigPawn()) {
      EXPECT_EQ(p.hash(), Position(p.fen()).hash()) << m.before << " " << m.lan;
    }
  };
  for (const char* fixture : fixtures) {
    Position p(fixture);
    const std::string fen0 = p.fen();
    const std::uint64_t hash0 = p.hash();
    EXPECT_EQ(hash0, Position(fen0).hash());
    for (const Move& m : p.moves()) {
      Move played = p.move(CoordinateMove{m.from, m.to, m.promotion});
      EXPECT_EQ(played.before, fen0);
      EXPECT_EQ(played.after, p.fen()) << played.lan;
      EXPECT_EQ(played.san, m.san);
      checkKey(p, played);
      const std::string fen1 = p.fen();
      const std::uint64_t hash1 = p.hash();
      for (const Move& reply : p.moves()) {
        Move r = p.move(CoordinateMove{reply.from, reply.to, reply.promotion});
        EXPECT_EQ(r.after, p.fen()) << m.lan << " " << r.lan;
        checkKey(p, r);
        auto undone = p.undo();
        ASSERT_TRUE(undone.has_value());
        EXPECT_EQ(undone->lan, reply.lan);
        EXPECT_EQ(p.fen(), fen1);
        EXPECT_EQ(p.hash(), hash1);
      }
      auto undone = p.undo();
      ASSERT_TRUE(undone.has_value());
      EXPECT_EQ(undone->lan, m.lan);
      EXPECT_EQ(p.fen(), fen0);
      EXPECT_EQ(p.hash(), hash0);
    }
    EXPECT_EQ(p.historySize(), 0u);
    EXPECT_FALSE(p.undo().has_value());
  }
}

TEST(PositionTest, CastlingRightsAreLostByKingAndRookMovesAndRookCaptures) {
  struct Case {
    const char* fen;
    const char* san;
    const char* expectedRights;
  };
  const char* blackToMove = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const Case cases[] = {
      {kCastlingBoth, "Kf1", "kq"},   {kCastlingBoth, "Rh2", "Qkq"},  {kCastlingBoth, "Rb1", "Kkq"},
      {kCastlingBoth, "Rxa8+", "Kk"}, {kCastlingBoth, "Rxh8+", "Qq"}, {kCastlingBoth, "O-O", "kq"},
      {kCastlingBoth, "O-O-O", "kq"}, {blackToMove, "Kd8", "KQ"},     {blackToMove, "Rxh1+", "Qq"},
      {blackToMove, "O-O-O", "KQ"},   {blackToMove, "Ra7", "KQk"},
  };
  for (const Case& c : cases) {
    Position p(c.fen);
    p.move(c.san);
    EXPECT_EQ(fenField(p.fen(), 2), c.expectedRights) << c.fen << " " << c.san;
  }
}

TEST(PositionTest, CastlingNeedsEmptyAndUnattackedKingPath) {
  struct Case {
    const char* fen;
    bool kingSide;
    bool queenSide;
  };
  const Case cases[] = {
      {kCastlingBoth, true, true},
      {"r3k2r/8/b7/8/8/8/8/R3K2R w KQkq - 0 1", false, true},    // f1 attacked
      {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", false, true},   // g1 attacked
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", true, false},   // d1 attacked
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, true},      // only b1 attacked
      {"r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", false, false},  // in check
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},    // b1 occupied
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},    // g1 occupied
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},       // no rights
  };
  for (const Case& c : cases) {
    Position p(c.fen);
    bool kingSide = false, queenSide = false;
    for (const Move& m : p.moves({.square = "e1"})) {
      kingSide |= m.isKingsideCastle();
      queenSide |= m.isQueensideCastle();
    }
    EXPECT_EQ(kingSide, c.kingSide) << c.fen;
    EXPECT_EQ(queenSide, c.queenSide) << c.fen;
  }
}

TEST(PositionTest, IllegalMovesThrowAndLeaveThePositionUnchanged) {
  Position p;
  p.move("e4");
  const std::string fen = p.fen();
  try {
    p.move("e4");
    FAIL() << "e4 accepted twice";
  } catch (const ChessError& e) {
    EXPECT_STREQ(e.what(), "Invalid move: e4");
  }
  try {
    p.move(CoordinateMove{"e7", "e4", std::nullopt});
    FAIL() << "e7e4 accepted";
  } catch (const ChessError& e) {
    EXPECT_THAT(e.what(), StartsWith("Invalid move: "));
  }
  EXPECT_THROW(p.move("Ke7"), ChessError);  // blocked by own pawn
  EXPECT_EQ(p.fen(), fen);
  EXPECT_EQ(p.historySize(), 1u);
}

TEST(PositionTest, CoordinatePromotionMustNameThePiece) {
  Position p("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_THROW(p.move(CoordinateMove{"a7", "a8", std::nullopt}), ChessError);
  EXPECT_EQ(p.historySize(), 0u);
  Move q = p.move(CoordinateMove{"a7", "a8", 'q'});
  EXPECT_EQ(q.promotion, 'q');
  EXPECT_EQ(q.san, "a8=Q+");
  EXPECT_EQ(p.get("a8")->type, 'q');
  p.undo();
  EXPECT_EQ(p.move(CoordinateMove{"a7", "a8", 'n'}).san, "a8=N");
  EXPECT_EQ(p.get("a8")->type, 'n');
  p.undo();
  EXPECT_EQ(p.get("a7")->type, 'p');
  // A promotion letter on an ordinary move is ignored.
  EXPECT_EQ(p.move(CoordinateMove{"e1", "e2", 'q'}).san, "Ke2");
}

TEST(PositionTest, LoadRejectsInvalidFenAndKeepsThePosition) {
  EXPECT_THROW(Position("not a fen"), ChessError);
  try {
    Position("8/8/8/8/8/8/8/8 w - - 0 1");
    FAIL();
  } catch (const ChessError& e) {
    EXPECT_STREQ(e.what(), "Invalid FEN: missing white king");
  }
  Position p;
  p.move("e4");
  const std::string fen = p.fen();
  EXPECT_THROW(p.load("4k3/8/8/8/8/8/8/8 w - - 0 1"), ChessError);
  EXPECT_EQ(p.fen(), fen);
  EXPECT_EQ(p.historySize(), 1u);
  // A later good load starts a fresh history.
  p.load(kKiwipete);
  EXPECT_EQ(p.fen(), kKiwipete);
  EXPECT_EQ(p.historySize(), 0u);
}

TEST(PositionTest, PartialFenIsCompletedFromTheEnd) {
  const std::pair<const char*, const char*> cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/R3K3 b Q", "4k3/8/8/8/8/8/8/R3K3 b Q - 0 1"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 7", "4k3/8/8/8/8/8/8/R3K3 w Q - 7 1"},
  };
  for (const auto& [partial, full] : cases) {
    EXPECT_EQ(Position(partial).fen(), full) << partial;
  }
  EXPECT_THROW(Position("4k3/8/8/8/8/8/8/R3K3"), ChessError);
}

TEST(PositionTest, BoardGetAndAttacks) {
  Position p;
  BoardRows rows = p.board();
  ASSERT_TRUE(rows[0][0].has_value());
  EXPECT_EQ(rows[0][0]->square, "a8");
  EXPECT_EQ(rows[0][0]->type, 'r');
  EXPECT_EQ(rows[0][0]->color, 'b');
  ASSERT_TRUE(rows[7][4].has_value());
  EXPECT_EQ(rows[7][4]->square, "e1");
  EXPECT_EQ(rows[7][4]->type, 'k');
  EXPECT_EQ(rows[7][4]->color, 'w');
  EXPECT_FALSE(rows[4][4].has_value());

  EXPECT_EQ(p.get("d8")->type, 'q');
  EXPECT_FALSE(p.get("e4").has_value());
  EXPECT_FALSE(p.get("i1").has_value());
  EXPECT_FALSE(p.get("").has_value());

  EXPECT_TRUE(p.isAttacked("f3", 'w'));
  EXPECT_FALSE(p.isAttacked("e4", 'w'));
  EXPECT_TRUE(p.isAttacked("f6", 'b'));
  EXPECT_FALSE(p.isAttacked("f3", 'b'));

  // Pawns attack forwards only; sliders are stopped by any piece.
  Position q("4k3/8/8/8/4P3/8/8/3nR1K1 w - - 0 1");
  EXPECT_TRUE(q.isAttacked("d5", 'w'));
  EXPECT_TRUE(q.isAttacked("f5", 'w'));
  EXPECT_FALSE(q.isAttacked("d3", 'w'));
  EXPECT_FALSE(q.isAttacked("e5", 'w'));  // the e1 rook is blocked by the pawn
  EXPECT_TRUE(q.isAttacked("e3", 'w'));
  EXPECT_TRUE(q.isAttacked("d1", 'w'));
  EXPECT_FALSE(q.isAttacked("c1", 'w'));  // behind the d1 knight
  EXPECT_TRUE(q.isAttacked("e3", 'b'));   // knight d1
  EXPECT_TRUE(q.isAttacked("f2", 'b'));
  EXPECT_FALSE(q.isAttacked("d1", 'b'));
  EXPECT_EQ(q.turn(), 'w');
}

TEST(PositionTest, CheckmateAndStalemate) {
  Position p;
  playAll(p, {"f3", "e5", "g4"});
  EXPECT_FALSE(p.isCheckmate());
  Move mate = p.move("Qh4");
  EXPECT_EQ(mate.san, "Qh4#");
  EXPECT_TRUE(p.inCheck());
  EXPECT_TRUE(p.isCheck());
  EXPECT_TRUE(p.isCheckmate());
  EXPECT_FALSE(p.isStalemate());
  EXPECT_THAT(p.moves(), IsEmpty());

  Position stale("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_FALSE(stale.inCheck());
  EXPECT_TRUE(stale.isStalemate());
  EXPECT_FALSE(stale.isCheckmate());

  Position check("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  EXPECT_TRUE(check.inCheck());
  EXPECT_FALSE(check.isCheckmate());
  EXPECT_FALSE(check.isStalemate());
}

TEST(PositionTest, InsufficientMaterial) {
  const std::pair<const char*, bool> cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},    {"1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},    // bishops c1 and f8, both dark
      {"4kb2/8/8/8/8/4B3/8/2B1K3 w - - 0 1", true},  // three bishops, all dark
      {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},  // c1 dark, c8 light
      {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},  // knight each
      {"1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},  // bishop against knight
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false},  // two knights
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},   // bishops on both colours
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},   {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
      {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", false},
  };
  for (const auto& [fen, expected] : cases) {
    EXPECT_EQ(Position(fen).isInsufficientMaterial(), expected) << fen;
  }
}

TEST(PositionTest, FiftyMoveRule) {
  Position p("4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80");
  EXPECT_FALSE(p.isDrawByFiftyMoves());
  p.move("Ra2");
  EXPECT_TRUE(p.isDrawByFiftyMoves());
  p.undo();
  p.move("e3");
  EXPECT_FALSE(p.isDrawByFiftyMoves());
  EXPECT_TRUE(Position("4k3/8/8/8/8/8/8/R3K3 w - - 100 80").isDrawByFiftyMoves());
}

TEST(PositionTest, ThreefoldRepetitionCountsTheLoadedPositionAndForgetsUndoneMoves) {
  Position p;
  const std::vector<std::string> cycle = {"Nf3", "Nf6", "Ng1", "Ng8"};
  playAll(p, cycle);
  EXPECT_FALSE(p.isThreefoldRepetition());
  playAll(p, cycle);
  EXPECT_TRUE(p.isThreefoldRepetition());
  p.undo();
  EXPECT_FALSE(p.isThreefoldRepetition());
  p.move("Ng8");
  EXPECT_TRUE(p.isThreefoldRepetition());

  // A load starts the count afresh.
  p.load(kStartFen);
  EXPECT_FALSE(p.isThreefoldRepetition());
}

TEST(PositionTest, MoveTrialsDoNotCountForRepetition) {
  Position p;
  // Perft and move listings pass through the start position many times.
  EXPECT_EQ(p.perft(4), 197281u);
  p.moves();
  playAll(p, {"Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_FALSE(p.isThreefoldRepetition());
}

TEST(PositionTest, LostCastlingRightsMakeTheSamePlacementANewPosition) {
  Position p(kCastlingBoth);
  const std::vector<std::string> cycle = {"Kf1", "Kf8", "Ke1", "Ke8"};
  playAll(p, cycle);
  playAll(p, cycle);
  // The placement of the loaded position occurs for the third time, but without the rights.
  EXPECT_FALSE(p.isThreefoldRepetition());
  EXPECT_NE(p.hash(), Position(kCastlingBoth).hash());
  playAll(p, cycle);
  EXPECT_TRUE(p.isThreefoldRepetition());
}

TEST(PositionTest, KeysAgreeAcrossMoveOrdersAndSeparateRightsSideAndEnPassant) {
  Position a, b;
  playAll(a, {"Nf3", "Nf6", "Nc3"});
  playAll(b, {"Nc3", "Nf6", "Nf3"});
  EXPECT_EQ(a.fen(), b.fen());
  EXPECT_EQ(a.hash(), b.hash());

  Position c, d;
  playAll(c, {"e4", "e5", "Nf3"});
  playAll(d, {"Nf3", "e5", "e4"});
  EXPECT_NE(c.fen(), d.fen());  // the half-move clocks differ
  EXPECT_EQ(c.fen().substr(0, c.fen().find(" - ")), d.fen().substr(0, d.fen().find(" - ")));
  EXPECT_EQ(c.hash(), d.hash());

  const char* variants[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
  };
  for (size_t i = 0; i < std::size(variants); ++i) {
    for (size_t j = i + 1; j < std::size(variants); ++j) {
      EXPECT_NE(Position(variants[i]).hash(), Position(variants[j]).hash())
          << variants[i] << " / " << variants[j];
    }
  }
  // The counters are not part of the key.
  EXPECT_EQ(Position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 30").hash(), Position().hash());
}

// The keys are drawn from xoroshiro128** with a fixed seed, so they are the same in every run.
TEST(PositionTest, KeysFollowTheFixedGenerator) {
  auto rotl = [](std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  std::uint64_t s0 = 0x31c4b365b102e01eULL, s1 = 0xa187eb39cdcaed8fULL;
  std::vector<std::uint64_t> keys;
  for (int i = 0; i < 2 * 6 * 128 + 8 + 16 + 1; ++i) {
    keys.push_back(rotl(s0 * 5, 7) * 9);
    const std::uint64_t t = s1 ^ s0;
    s0 = rotl(s0, 24) ^ t ^ (t << 16);
    s1 = rotl(t, 37);
  }
  ASSERT_EQ(keys[0], 0xc9c4700ec0b2a75cULL);
  auto pieceKey = [&](int color, PieceType type, int cell) {
    return keys[color * 768 + (type - 1) * 128 + cell];
  };
  const int epBase = 1536, castleBase = 1544, sideKey = 1560;

  const PositionOptions skip{.skipValidation = true};
  EXPECT_EQ(Position("8/8/8/8/8/8/8/8 w - - 0 1", skip).hash(), keys[castleBase]);
  EXPECT_EQ(Position("8/8/8/8/8/8/8/8 b - - 0 1", skip).hash(), keys[castleBase] ^ keys[sideKey]);
  EXPECT_EQ(Position("P7/8/8/8/8/8/8/8 w - - 0 1", skip).hash(), keys[castleBase] ^ keys[0]);

  // The start position from scratch: pieces, and castling index 15 for all four rights.
  std::uint64_t start = keys[castleBase + 15];
  const char* back = "rnbqkbnr";
  for (int file = 0; file < 8; ++file) {
    const PieceType type = pieceTypeFromLetter(back[file]);
    start ^= pieceKey(1, type, squareAt(file, 8)) ^ pieceKey(1, kPawn, squareAt(file, 7));
    start ^= pieceKey(0, type, squareAt(file, 1)) ^ pieceKey(0, kPawn, squareAt(file, 2));
  }
  EXPECT_EQ(Position().hash(), start);

  // Castling index bits: 1 White king side, 2 White queen side, 4 Black king side, 8 Black queen side.
  const std::uint64_t noRights = Position("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1").hash() ^ keys[castleBase];
  const std::pair<const char*, int> rights[] = {{"K", 1}, {"Q", 2},  {"k", 4},
                                                {"q", 8}, {"Kq", 9}, {"KQkq", 15}};
  for (const auto& [field, index] : rights) {
    const std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + field + " - 0 1";
    EXPECT_EQ(Position(fen).hash(), noRights ^ keys[castleBase + index]) << field;
  }

  // The en-passant key goes by file.
  EXPECT_EQ(Position(kEpReady).hash() ^
                Position("rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3").hash(),
            keys[epBase + 3]);
}

TEST(PositionTest, EnPassantKeyIsKeptAfterADoubleStepBesideAPinnedPawn) {
  Position p("4r1k1/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  p.move("d5");
  Position reloaded(p.fen());
  EXPECT_EQ(p.fen(), reloaded.fen());
  EXPECT_NE(p.hash(), reloaded.hash());

  Position q;
  q.move("e4");  // no pawn beside: no en-passant component
  EXPECT_EQ(q.hash(), Position(q.fen()).hash());
}

// A FEN may name an en-passant square although no pawn stands behind it (no pawn made that step).
// Listing moves or writing FEN must not change the board, and no capture there is written.
TEST(PositionTest, LoadedEnPassantSquareWithoutAPawnBehindIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "e5"},   // nothing on e5
      {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "e5"},  // a knight on e5
      {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", "e4"},   // nothing on e4
  };
  for (const auto& [fen, behind] : cases) {
    Position p(fen);
    const auto before = p.get(behind);
    p.moves();
    p.fen();
    const auto after = p.get(behind);
    EXPECT_EQ(after.has_value(), before.has_value()) << fen;
    if (before && after) EXPECT_EQ(after->type, before->type) << fen;
    EXPECT_EQ(fenField(p.fen(), 3), "-") << fen;
  }
}

TEST(PositionTest, SideWithoutKingKeepsAllItsMoves) {
  Position p("8/8/8/8/8/8/8/R7 w - - 0 1", {.skipValidation = true});
  EXPECT_EQ(p.moves().size(), 14u);
  EXPECT_FALSE(p.inCheck());
}

}  // namespace
}  // namespace quorvel::chess::test_util
