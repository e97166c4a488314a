// The quick replay path (playText / playCoordinate / makeMoveRecord) must agree with `move` exactly.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "chess/chess960.h"
#include "chess/move_text.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/repetition_counter.h"

#include "text_position.h"

namespace quorvel::chess::test_util {
namespace {

// A FEN and whether to load it in Chess960 mode. The two Chess960 cases name the castling rooks by
// file letter in the rights field.
struct ReplayCase {
  const char* fen;
  bool chess960;
};

constexpr ReplayCase kReplayCases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", false},
    {"4k3/8/8/2N1N3/8/2N1N3/8/4K3 w - - 0 1", false},  // four knights on one target
    {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", false},     // castling through attack
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
    {"rk2r3/8/8/8/8/8/8/RK2R3 w AEae - 0 1", true},
};

class ReplayAgreesWithMove : public ::testing::TestWithParam<ReplayCase> {};

// Each legal move is replayed on two fresh copies: one by its SAN through playText, the other by
// its UCI through makeMoveRecord. Both must give the same SAN and resulting FEN as the generated
// move. The copies leave position, and so the move list being iterated, untouched.
TEST_P(ReplayAgreesWithMove, ForEveryLegalMoveByTextAndByCoordinates) {
  const ReplayCase setup = GetParam();
  Chess960Position position(setup.fen, Chess960Options{.chess960 = setup.chess960});
  for (const Move& expected : position.moves()) {
    Chess960Position byText = position;
    const auto played = chess::playText(byText, expected.san);
    ASSERT_TRUE(played) << expected.san;
    EXPECT_EQ(played->san, expected.san);
    EXPECT_EQ(byText.fen(), expected.after) << expected.san;

    Chess960Position byCoordinates = position;
    // value() throws if the record is refused, and gtest reports that as an error in this test.
    const MoveRecord record = makeMoveRecord(byCoordinates, parseUci(uciOf(expected))).value();
    EXPECT_EQ(record.san, expected.san);
    EXPECT_EQ(record.uci, uciOf(expected));
    EXPECT_EQ(record.fen, expected.after);
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, ReplayAgreesWithMove, ::testing::ValuesIn(kReplayCases));

TEST(Replay, TolerantTextsAndRefusals) {
  // Each text is played after 1. e4 f5 both by move and by playText, and the resulting SAN and FEN
  // must match. The texts cover long algebraic, a hyphen, an annotation, a check sign and a pawn
  // capture without 'x'.
  for (const char* text : {"Ng1f3", "g1f3", "Ng1-f3", "Nf3!?", "Nf3+", "ef5"}) {
    Position byMove;
    Position byPlay;
    byMove.move("e4");
    byPlay.move("e4");
    byMove.move("f5");
    byPlay.move("f5");
    const std::string expected = byMove.move(text).san;
    const auto played = chess::playText(byPlay, text);
    ASSERT_TRUE(played) << text;
    EXPECT_EQ(played->san, expected) << text;
    EXPECT_EQ(byPlay.fen(), byMove.fen()) << text;
  }
  Position position;
  const std::string before = position.fen();
  // Refused inputs return an empty result and must leave the FEN and the empty history unchanged.
  EXPECT_FALSE(chess::playText(position, "Nf6"));
  EXPECT_FALSE(chess::playText(position, "0-0", true));
  EXPECT_FALSE(chess::playCoordinate(position, CoordinateMove{"e2", "e5", std::nullopt}));
  EXPECT_FALSE(chess::playCoordinate(position, CoordinateMove{"zz", "e4", std::nullopt}));
  EXPECT_EQ(position.fen(), before);
  EXPECT_EQ(position.historySize(), 0u);
  EXPECT_FALSE(makeMoveRecord(position, std::string("Ke2")).has_value());
}

// Moves onto one square, generated backwards from it, are exactly the generator's moves there.
TEST(Replay, MovesOntoASquareMatchTheFullGenerator) {
  // Adjacent literals concatenate here, so QUORVEL_SHARED_DIR has to expand to a string literal.
  std::ifstream suite(QUORVEL_SHARED_DIR "/data/perft/standard.epd");
  // A fixed seed makes the random walk, and therefore any failing position, the same in every run.
  std::mt19937 random(11);
  std::string line;
  int positions = 0;
  while (std::getline(suite, line)) {
    Position position(line.substr(0, line.find(';')));
    // A short random walk from each suite position reaches en passant, promotions and checks.
    for (int ply = 0; ply < 12; ++ply, ++positions) {
      MoveList all;
      position.pseudoMoves(all);
      // Cells 0 to 127 include off-board ones, which onBoard skips. kNoPiece below stands for any
      // mover, matching the expected filter.
      for (int target = 0; target < 128; ++target) {
        if (!onBoard(target)) continue;
        for (PieceType type : {kNoPiece, kPawn, kKnight, kBishop, kRook, kQueen, kKing}) {
          MoveList onto;
          position.pseudoMovesTo(onto, target, type);
          std::multiset<std::uint64_t> expected, actual;
          // A move's key is its raw bytes, so every field must agree. A multiset is used so that
          // duplicate moves are counted.
          auto key = [](const chess::Move& m) {
            std::uint64_t k = 0;
            std::memcpy(&k, &m, sizeof m);
            return k;
          };
          for (const chess::Move& m : all) {
            // Castling moves are left out of the expected set; only the other moves are compared
            // with pseudoMovesTo.
            const bool castle = m.flags & (kKingsideCastle | kQueensideCastle);
            if (!castle && m.to == target && (type == kNoPiece || m.piece == type)) expected.insert(key(m));
          }
          for (const chess::Move& m : onto) actual.insert(key(m));
          ASSERT_EQ(actual, expected)
              << position.fen() << " target " << squareName(target) << " type " << type;
        }
      }
      const auto legal = position.moves();
      for (const Move& move : legal) {  // check and mate signs, worked out the quick way
        Position copy = position;
        const auto played = chess::playText(copy, move.san);
        ASSERT_TRUE(played) << position.fen() << " " << move.san;
        ASSERT_EQ(played->san, move.san) << position.fen();
        // The check state after the quick replay must equal the one found by loading the resulting
        // FEN afresh.
        ASSERT_EQ(copy.inCheck(), Position(copy.fen()).inCheck()) << copy.fen();
      }
      // Mate or stalemate ends this walk early, before its 12 plies.
      if (legal.empty()) break;
      position.move(legal[random() % legal.size()].san);
    }
  }
  // positions counts plies walked over all suite lines, so the generators are compared in more
  // than 1000 positions.
  EXPECT_GT(positions, 1000);
}

// Checks the counter against a std::map model under random adds and removes. A remove happens only
// for a key the model holds, so counts never go below zero.
TEST(RepetitionCounter, MatchesAPlainMapUnderRandomAddsAndRemoves) {
  RepetitionCounter counter;
  std::map<std::uint64_t, int> model;
  std::mt19937_64 random(7);
  for (int step = 0; step < 20000; ++step) {
    // Few distinct keys with clustered low bits, so probes collide and wrap.
    const std::uint64_t key = (random() % 40) * 64 + (random() % 3);
    if (random() % 3 == 0 && model.count(key)) {
      counter.remove(key);
      if (--model[key] == 0) model.erase(key);
    } else {
      counter.add(key);
      ++model[key];
    }
    // Every 97 steps (0, 97, 194, ...) the counter is compared for every k below 2563, including
    // keys never added, which must count 0.
    if (step % 97 == 0) {
      for (std::uint64_t k = 0; k < 40 * 64 + 3; ++k) {
        ASSERT_EQ(counter.count(k), model.count(k) ? model[k] : 0) << "step " << step << " key " << k;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::chess::test_util
