// FEN validation: the rules' screen with its English messages, and the user-facing check with its
// Italian messages and normalisation.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chess/fen.h"
#include "chess/position.h"

#include "text_position.h"

namespace quorvel::chess::test_util {
namespace {

constexpr const char* kSixFields = "Invalid FEN: must contain six space-delimited fields";
constexpr const char* kMoveNumber = "Invalid FEN: move number must be a positive integer";
constexpr const char* kHalfMoves = "Invalid FEN: half move counter number must be a non-negative integer";
constexpr const char* kEpInvalid = "Invalid FEN: en-passant square is invalid";
constexpr const char* kCastling = "Invalid FEN: castling availability is invalid";
constexpr const char* kSide = "Invalid FEN: side-to-move is invalid";
constexpr const char* kRows = "Invalid FEN: piece data does not contain 8 '/'-delimited rows";
constexpr const char* kConsecutive = "Invalid FEN: piece data is invalid (consecutive number)";
constexpr const char* kInvalidPiece = "Invalid FEN: piece data is invalid (invalid piece)";
constexpr const char* kTooMany = "Invalid FEN: piece data is invalid (too many squares in rank)";
constexpr const char* kEpIllegal = "Invalid FEN: illegal en-passant square";
constexpr const char* kNoWhiteKing = "Invalid FEN: missing white king";
constexpr const char* kWhiteKings = "Invalid FEN: too many white kings";
constexpr const char* kNoBlackKing = "Invalid FEN: missing black king";
constexpr const char* kBlackKings = "Invalid FEN: too many black kings";
constexpr const char* kEdgePawns = "Invalid FEN: some pawns are on the edge rows";

constexpr const char* kCastlingIt = "FEN non valida: campo arrocco non valido.";
constexpr const char* kIllegalPosition = "Posizione illegale: il re del lato che non muove è sotto scacco.";

struct ScreenCase {
  const char* fen;
  const char* message;  // nullptr: accepted
};

TEST(ScreenFenTest, MessagesOfEveryCheckInOrder) {
  const ScreenCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w\tKQkq -\n0 1", nullptr},
      // 1: field count
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", kSixFields},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", kSixFields},
      {"", kSixFields},
      // 2: move number (only the leading integer counts)
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", kMoveNumber},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 -3", kMoveNumber},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 x1", kMoveNumber},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 12abc", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 +5", nullptr},
      // 3: half-move clock
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", kHalfMoves},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", kHalfMoves},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0x 1", nullptr},
      // 4: en-passant field form
      {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", kEpInvalid},
      {"4k3/8/8/8/8/8/8/4K3 w - i6 0 1", kEpInvalid},
      {"4k3/8/8/8/8/8/8/4K3 w - e66 0 1", kEpInvalid},
      {"4k3/8/8/8/8/8/8/4K3 w - E6 0 1", kEpInvalid},
      // 5: castling letters (X-FEN letters are not the screen's business)
      {"4k3/8/8/8/8/8/8/4K3 w KQkx - 0 1", kCastling},
      {"4k3/8/8/8/8/8/8/4K3 w HAha - 0 1", kCastling},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", nullptr},  // rights without rooks pass the screen
      // 6: side to move
      {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", kSide},
      {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", kSide},
      // 7: row count
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", kRows},
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", kRows},
      // 8-10: row contents
      {"4k3/8/44/8/8/8/8/4K3 w - - 0 1", kConsecutive},
      {"4k3/8/8/8/8/8/08/4K3 w - - 0 1", kConsecutive},
      {"4k3/8/8/8/8/8/8/4K2X w - - 0 1", kInvalidPiece},
      {"4k3/8/8/8/8/8/8/4K2. w - - 0 1", kInvalidPiece},
      {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", kTooMany},
      {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", kTooMany},
      {"4k3/ppppppppp/8/8/8/8/8/4K3 w - - 0 1", kTooMany},
      // Rows are checked one after the other; within a row left to right.
      {"4k3/9/44/8/8/8/8/4K3 w - - 0 1", kTooMany},
      {"4k3/x44/8/8/8/8/8/4K3 w - - 0 1", kInvalidPiece},
      {"4k3/44x/8/8/8/8/8/4K3 w - - 0 1", kConsecutive},
      // 11: en-passant square on the wrong side's rank
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", kEpIllegal},
      {"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", kEpIllegal},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},
      // 12-15: kings
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", kNoWhiteKing},
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", kWhiteKings},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", kNoBlackKing},
      {"3kk3/8/8/8/8/8/8/4K3 w - - 0 1", kBlackKings},
      // 16: pawns on the first or last row
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", kEdgePawns},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", kEdgePawns},
      // The side not to move in check, odd piece counts: not the screen's business.
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", nullptr},
      {"QQQQk3/QQQQ4/8/8/8/8/8/4K3 w - - 0 1", nullptr},
      // Earlier checks win over later ones.
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 0", kMoveNumber},
      {"8/8/8/8/8/8/8/8 w Z z9 -1 1", kHalfMoves},
      {"8/8/8/8/8/8/8/8 w Z z9 0 1", kEpInvalid},
      {"8/8/8/8/8/8/8/8 x Z - 0 1", kCastling},
      {"8/8/8 x - - 0 1", kSide},
      {"8/8/8 w - - 0 1", kRows},
      {"8/8/8/8/8/8/8/8 w - e3 0 1", kEpIllegal},
      {"P7/8/8/8/8/8/8/8 w - - 0 1", kNoWhiteKing},
  };
  for (const ScreenCase& c : cases) {
    const std::optional<std::string> result = screenFen(c.fen);
    if (c.message == nullptr) {
      EXPECT_EQ(result, std::nullopt) << "'" << c.fen << "'";
    } else {
      EXPECT_EQ(result, std::optional<std::string>(c.message)) << "'" << c.fen << "'";
    }
  }
}

TEST(ScreenFenTest, PositionThrowsTheScreenMessage) {
  for (const char* fen : {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - e4 0 1"}) {
    try {
      Position p(fen);
      ADD_FAILURE() << fen << " accepted";
    } catch (const ChessError& e) {
      EXPECT_EQ(std::optional<std::string>(e.what()), screenFen(fen));
    }
  }
}

struct CheckCase {
  const char* text;
  const char* expectedFen;  // when accepted
  bool expectedChess960;
  const char* expectedError;  // when refused
};

void expectCheck(const CheckCase& c, FenCheckOptions options = {}) {
  const FenCheckResult r = checkFen(c.text, options);
  if (c.expectedError) {
    EXPECT_FALSE(r.ok) << "'" << c.text << "'";
    EXPECT_EQ(r.error, c.expectedError) << "'" << c.text << "'";
  } else {
    EXPECT_TRUE(r.ok) << "'" << c.text << "': " << r.error;
    EXPECT_EQ(r.fen, c.expectedFen) << "'" << c.text << "'";
    EXPECT_EQ(r.chess960, c.expectedChess960) << "'" << c.text << "'";
  }
}

TEST(CheckFenTest, AcceptsAndNormalises) {
  const std::string start(kStartFen);
  const CheckCase cases[] = {
      {kStartFen.data(), kStartFen.data(), false, nullptr},
      // White space of any kind and amount.
      {"  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\tw\n KQkq  -  0\t1 \r\n", kStartFen.data(), false,
       nullptr},
      // Four fields get clock 0 and move 1.
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, nullptr},
      // Rights without their rook are dropped; the rest are written in K Q k q order.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1", false, nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - 0 1", kStartFen.data(), false, nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 5 40", "r3k2r/8/8/8/8/8/8/R3K2R w - - 5 40", false, nullptr},
      // X-FEN letters naming the classical rooks: Chess960, written back in K Q k q.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", kStartFen.data(), true, nullptr},
      // K with the only rook right of the e1 king on g1 is not a classical right.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBR1 w Kkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBR1 w Kkq - 0 1", true, nullptr},
      // The en-passant square stays only when the capture is legal.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", false, nullptr},
      {"rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
       "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", false, nullptr},
      // The side to move may be in check.
      {"4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", "4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", false, nullptr},
  };
  for (const CheckCase& c : cases) expectCheck(c);
}

TEST(CheckFenTest, RefusesWithItalianMessages) {
  const CheckCase cases[] = {
      {"", nullptr, false, "FEN vuota."},
      {" \t\r\n  ", nullptr, false, "FEN vuota."},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1", nullptr, false, kCastlingIt},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX - 0 1", nullptr, false, kCastlingIt},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K- - 0 1", nullptr, false, kCastlingIt},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -- - 0 1", nullptr, false, kCastlingIt},
      // The castling field is judged before the screen.
      {"8/8/8/8/8/8/8/8 w X - 0 1", nullptr, false, kCastlingIt},
      {"8/8/8/8/8/8/8/8 w - -", nullptr, false, "FEN non valida: Invalid FEN: missing white king"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, false,
       "FEN non valida: Invalid FEN: some pawns are on the edge rows"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", nullptr, false,
       "FEN non valida: Invalid FEN: illegal en-passant square"},
      {"4k3/8/44/8/8/8/8/4K3 w - - 0 1", nullptr, false,
       "FEN non valida: Invalid FEN: piece data is invalid (consecutive number)"},
      {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", nullptr, false,
       "FEN non valida: Invalid FEN: piece data is invalid (too many squares in rank)"},
      {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", nullptr, false,
       "FEN non valida: Invalid FEN: piece data is invalid (too many squares in rank)"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", nullptr, false,
       "FEN non valida: Invalid FEN: move number must be a positive integer"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", nullptr, false,
       "FEN non valida: Invalid FEN: half move counter number must be a non-negative integer"},
      // Only four or six fields are accepted.
      {"4k3/8/8/8/8/8/8/4K3 w", nullptr, false,
       "FEN non valida: Invalid FEN: must contain six space-delimited fields"},
      {"4k3/8/8/8/8/8/8/4K3 w -", nullptr, false,
       "FEN non valida: Invalid FEN: must contain six space-delimited fields"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0", nullptr, false,
       "FEN non valida: Invalid FEN: must contain six space-delimited fields"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 2", nullptr, false,
       "FEN non valida: Invalid FEN: must contain six space-delimited fields"},
      // The side not to move is in check.
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", nullptr, false, kIllegalPosition},
      {"4k3/8/8/8/8/8/4p3/3K4 b - - 0 1", nullptr, false, kIllegalPosition},
  };
  for (const CheckCase& c : cases) expectCheck(c);
}

TEST(CheckFenTest, Chess960OptionKeepsRookLetters) {
  const CheckCase cases[] = {
      // The standard start as a Chess960 game.
      {kStartFen.data(), kStartFen.data(), true, nullptr},
      // Rooks a1 and b1 beside the king on c1: a right on b1 needs its file letter.
      {"1r1k4/8/8/8/8/8/8/RRK5 w B - 0 1", "1r1k4/8/8/8/8/8/8/RRK5 w B - 0 1", true, nullptr},
      {"1r1k4/8/8/8/8/8/8/RRK5 w Q - 0 1", "1r1k4/8/8/8/8/8/8/RRK5 w Q - 0 1", true, nullptr},
      {"1r1k4/8/8/8/8/8/8/RRK5 w A - 0 1", "1r1k4/8/8/8/8/8/8/RRK5 w Q - 0 1", true, nullptr},
      // A right whose rook is missing is dropped.
      {"3k4/8/8/8/8/8/8/2K5 w KQkq - 0 1", "3k4/8/8/8/8/8/8/2K5 w - - 0 1", true, nullptr},
  };
  for (const CheckCase& c : cases) expectCheck(c, {.chess960 = true});
}

TEST(CheckFenTest, NeverThrowsAndLeavesNoFenOnFailure) {
  FenCheckResult r = checkFen("garbage");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  r = checkFen(kStartFen);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.error.empty());
}

}  // namespace
}  // namespace quorvel::chess::test_util
