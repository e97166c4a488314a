#include "engine/search_position.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "chess/move_text.h"
#include "chess/notation.h"
#include "chess/position.h"

namespace quorvel::engine {
namespace {

// The start of a search goes to the engine as it was read: castling letters of any kind, the en passant
// square and both counters; a text of four fields gets the counters it lacked.
TEST(SearchPosition, TheStartIsWrittenBackAsItWasRead) {
  struct Case {
    const char* fen;
    const char* written;
    char sideToMove;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 'w'},
      {"rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 12 34",
       "rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 12 34", 'b'},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
       "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 'w'},
      {"4k3/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", 'b'},
  };
  for (const Case& c : cases) {
    const auto position = searchPositionAt(c.fen);
    ASSERT_TRUE(position) << c.fen;
    EXPECT_EQ(positionLine(*position), std::string("position fen ") + c.written);
    EXPECT_EQ(position->sideToMove(), c.sideToMove) << c.fen;
  }
  EXPECT_FALSE(searchPositionAt("not a position"));
}

// The moves follow the start, each turning the side to move; a Chess960 castle is written king onto rook.
TEST(SearchPosition, MovesFollowTheStartAndCastlingIsWrittenAsTheGameCastles) {
  const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  chess::Position board = std::get<chess::Position>(chess::Position::fromFen(fen, {.chess960 = true}));
  SearchPosition position = searchPositionAt(fen).value();
  for (const char* uci : {"e1h1", "e8a8"})
    position.moves.push_back(chess::playCoordinate(board, chess::parseUci(uci)).value().move);
  position.castlesOntoRook = true;
  EXPECT_EQ(positionLine(position), std::string("position fen ") + fen + " moves e1h1 e8a8");
  EXPECT_EQ(position.sideToMove(), 'w');
  position.castlesOntoRook = false;
  EXPECT_EQ(positionLine(position), std::string("position fen ") + fen + " moves e1g1 e8c8");
  position.moves.pop_back();
  EXPECT_EQ(position.sideToMove(), 'b');
}

}  // namespace
}  // namespace quorvel::engine
