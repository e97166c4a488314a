// Readers of outside text (FEN, SAN, coordinate moves) answer any bytes with their error or message:
// no crash, no hang, no other exception.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/types.h"

#include "text_position.h"

namespace quorvel::chess::test_util {
namespace {

using namespace std::string_literals;

// A second position with castling rights for both sides and pieces already developed, so move
// readers meet more than the opening position.
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Runs `action`; a ChessError is an accepted answer, anything else thrown is a failure.
void expectChessErrorAtMost(const std::string& what, const std::function<void()>& action) {
  try {
    action();
  } catch (const ChessError&) {
  } catch (const std::exception& e) {
    // typeid names the exception's type in the failure message, showing which kind leaked out.
    ADD_FAILURE() << what << ": unexpected " << typeid(e).name() << ": " << e.what();
  } catch (...) {
    ADD_FAILURE() << what << ": unexpected non-standard exception";
  }
}

// Builds a label from arbitrary bytes. The first 120 bytes are kept when they are printable ASCII
// (0x20 to 0x7e) and written as \xNN otherwise, and longer texts get their total size appended.
// For example, "e4" followed by a NUL becomes "e4\x00".
std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 120)) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      // Eight bytes hold "\x", two hex digits and the terminating NUL.
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (text.size() > 120) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

// Plays every legal move and takes it back, checking that the position comes back unchanged.
template <class TextPositionType>
void exerciseMoves(TextPositionType& p, const std::string& label) {
  // FEN and hash are both compared after each undo, so a take-back that restores the board but not
  // the hash key is also caught.
  const std::string fen = p.fen();
  const std::uint64_t hash = p.hash();
  for (const Move& m : p.moves()) {
    // Each generated move is replayed through the coordinate reader, using its squares and
    // promotion piece.
    p.move(CoordinateMove{m.from, m.to, m.promotion});
    (void)p.fen();
    (void)p.isCheckmate();
    (void)p.isStalemate();
    p.undo();
    if (p.fen() != fen || p.hash() != hash) {
      ADD_FAILURE() << label << ": " << m.lan << " not taken back: " << fen << " -> " << p.fen();
      // Stops at the first mismatch, since every later move would start from a wrong position.
      return;
    }
  }
  (void)p.perft(2);
  (void)p.isInsufficientMaterial();
  (void)p.isThreefoldRepetition();
}

// Everything that reads FEN text from outside.
void feedFen(const std::string& text) {
  // The label keeps failure messages readable when the text holds NULs or megabytes.
  const std::string label = printable(text);
  FenCheckResult r;
  try {
    // Both checks run inside one try, and r keeps the Chess960 result for the checks below.
    r = checkFen(text);
    r = checkFen(text, {.chess960 = true});
  } catch (...) {
    ADD_FAILURE() << label << ": checkFen threw";
    return;
  }
  if (r.ok) {
    EXPECT_FALSE(r.fen.empty()) << label;
    // A normalised FEN must pass the same check again with the Chess960 flag it came with, so
    // normalising is stable.
    EXPECT_TRUE(checkFen(r.fen, {.chess960 = r.chess960}).ok) << label << " normalised to " << r.fen;
  } else {
    // A refusal must always carry a message to show.
    EXPECT_FALSE(r.error.empty()) << label;
  }
  try {
    (void)screenFen(text);
    (void)looksLikeChess960(text);
    (void)sideToMove(text);
    (void)terminalScore(text);
    (void)sanLine(text, {"e2e4", "e7e5"});
  } catch (...) {
    ADD_FAILURE() << label << ": a helper threw";
  }
  // Building the position may throw ChessError; when it succeeds, every legal move is played and
  // taken back.
  expectChessErrorAtMost(label, [&] {
    Position p(text);
    exerciseMoves(p, label);
  });
  // The Chess960 position is built once with the option off and once with it on, so both modes
  // meet the text.
  for (bool chess960 : {false, true}) {
    expectChessErrorAtMost(label, [&] {
      Chess960Position p(text, {.chess960 = chess960});
      exerciseMoves(p, label);
    });
  }
}

// Everything that reads a move text from outside.
void feedMove(const std::string& text) {
  const std::string label = printable(text);
  // Each text is tried on the start position and on kKiwipete, with strict and non-strict reading.
  for (const char* fen : {kStartFen.data(), kKiwipete}) {
    for (bool strict : {false, true}) {
      Position p(fen);
      try {
        // A text that happens to be a legal move is simply played; only a refusal is checked.
        p.move(text, {.strict = strict});
      } catch (const ChessError& e) {
        // what() is a C string, so the message ends at the first NUL of the text.
        EXPECT_STREQ(e.what(), ("Invalid move: " + text).c_str()) << label;
        // A refused move must leave the position exactly as loaded.
        EXPECT_EQ(p.fen(), fen) << label;
      } catch (...) {
        ADD_FAILURE() << label << ": unexpected exception from move";
      }
    }
    Position q(fen);
    expectChessErrorAtMost(label, [&] { q.move(parseUci(text)); });
    Position r(fen);
    // The whole text is used as both squares and its first byte as the promotion piece; an empty
    // text gets 'q'.
    expectChessErrorAtMost(label, [&] { r.move(CoordinateMove{text, text, text.empty() ? 'q' : text[0]}); });
    Chess960Position c(fen, {.chess960 = true});
    expectChessErrorAtMost(label, [&] { c.move(text); });
    expectChessErrorAtMost(label, [&] { c.move(parseUci(text)); });
    Position m(fen);
    // makeMoveRecord gets a fresh position, since the earlier ones may have moved.
    expectChessErrorAtMost(label, [&] { makeMoveRecord(m, text); });
  }
  try {
    (void)sanLine(std::string(kStartFen), {text, "e2e4"});
    (void)parseSquare(text);
    (void)isChess960Variant(text);
    Position p;
    (void)p.get(text);
    (void)p.moves({.square = text});
  } catch (...) {
    ADD_FAILURE() << label << ": a helper threw";
  }
}

// A std::string copy of kStartFen, so it can be joined with other strings by +.
const std::string kStart(kStartFen);

TEST(BadInputTest, EmptyAndBlankInput) {
  // The s suffix makes "\0"s a one-byte string holding a NUL rather than an empty string.
  for (const std::string& text : {""s, " "s, "\t\n"s, "\0"s, "-"s, "/"s, "0"s}) {
    feedFen(text);
    feedMove(text);
  }
  // The empty FEN has its own message, distinct from the general refusal.
  EXPECT_EQ(checkFen("").error, "FEN vuota.");
  EXPECT_THROW(Position(""), ChessError);
  EXPECT_FALSE(parseSquare("").has_value());
}

TEST(BadInputTest, EmbeddedNulsAndInvalidUtf8) {
  // Only literals with the s suffix keep the bytes after a NUL. texts[0] to texts[3] put the NUL
  // inside the placement, between fields, at the end, and before trailing junk.
  const std::vector<std::string> texts = {
      "rnbqkbnr/ppp\0pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"s,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w\0KQkq - 0 1"s,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\0"s,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\0 junk"s,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\xe2\x99\x96 w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 \xff",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \xc3\x28 KQkq - 0 1",
      "\xef\xbb\xbfrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w \xc0\xafKQ - 0 1",
      "\xed\xa0\x80\xf4\x90\x80\x80\xfe\xff",
  };
  for (const std::string& text : texts) {
    feedFen(text);
    feedMove(text);
  }
  // A NUL or a non-ASCII byte inside the placement is an invalid piece.
  const std::string invalidPiece = "FEN non valida: Invalid FEN: piece data is invalid (invalid piece)";
  EXPECT_EQ(checkFen(texts[0]).error, invalidPiece);
  EXPECT_EQ(checkFen(texts[4]).error, invalidPiece);
  // The position constructor refuses the same text by throwing.
  EXPECT_THROW(Position{texts[0]}, ChessError);
  // A byte order mark is not white space.
  EXPECT_FALSE(checkFen(texts[7]).ok);

  for (const std::string& text : {"e4\0"s, "\0e4"s,
                                  "N\xff"
                                  "f3"s,
                                  "Nf3\xc3"s, "\xe2\x80\x8bNf3"s, "O\0-O"s}) {
    feedMove(text);
  }
  Position p;
  // A text made only of non-ASCII bytes is refused as a move.
  EXPECT_THROW(p.move("\xe2\x80\x8b"), ChessError);
  // "e2\0"s is three bytes long, so the from-square is refused rather than read as e2. parseSquare
  // likewise does not stop at a NUL.
  EXPECT_THROW(p.move(CoordinateMove{"e2\0"s, "e4", std::nullopt}), ChessError);
  EXPECT_FALSE(parseSquare("e4\0"s).has_value());
}

// A reader that walked such input more than linearly would hit the test's time-out.
TEST(BadInputTest, VeryLongInputIsAnswered) {
  // Each long input is about 1 MiB (1 << 20 = 1,048,576 bytes).
  const std::size_t mb = 1 << 20;
  std::string spaces(mb, ' ');
  std::string longMove;
  while (longMove.size() < mb) longMove += "Nf3";
  std::string longRank(mb, '1');
  std::string manyFields;
  while (manyFields.size() < mb) manyFields += "a ";

  // Each text stretches one part of a FEN: the whole text, padding, the full-move counter, the
  // half-move counter, the castling field, the first rank as a digit run or a piece run, the rank
  // separators, and the field count.
  const std::vector<std::string> fens = {
      std::string(mb, 'a'),
      spaces,
      spaces + kStart + spaces,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 " + longRank,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - " + longRank + " 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w " + std::string(mb, 'K') + " - 0 1",
      longRank + "/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      std::string(mb, 'p') + "/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      std::string(mb, '/') + " w - - 0 1",
      manyFields,
  };
  for (const std::string& text : fens) feedFen(text);
  for (const std::string& text :
       {longMove, std::string(mb, 'e'), "N" + std::string(mb, '1') + "f3", spaces, longRank,
        "e2e4" + std::string(mb, 'q'), std::string(mb, '+') + "Nf3" + std::string(mb, '!')}) {
    feedMove(text);
  }
  // Surrounding white space is trimmed by the check.
  FenCheckResult padded = checkFen(spaces + kStart + spaces);
  EXPECT_TRUE(padded.ok);
  // The normalised result is the start FEN itself, with the padding gone.
  EXPECT_EQ(padded.fen, kStart);
}

// Counters beyond any machine integer: refused, or accepted and still written as readable FEN.
TEST(BadInputTest, CounterOverflow) {
  // The values include the largest signed 64-bit value, one past the largest signed 32-bit value,
  // 2^64 + 1, and negative counters in both fields.
  const std::vector<std::string> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 99999999999999999999999",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 99999999999999999999999",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 9223372036854775807",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 18446744073709551617",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999999999999999 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 9223372036854775807 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -99999999999999999999999",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -99999999999999999999999 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2147483648",
  };
  for (const std::string& fen : fens) {
    // SCOPED_TRACE adds the FEN to every failure inside the loop, including those raised in
    // feedFen.
    SCOPED_TRACE(fen);
    feedFen(fen);
    const FenCheckResult r = checkFen(fen);
    if (r.ok) {
      // An accepted counter must come back in a normalised form that is itself accepted.
      EXPECT_TRUE(checkFen(r.fen).ok) << r.fen;
    }
    try {
      Position p(fen);
      // Quiet knight moves make both counters grow; every FEN written must still be readable.
      const std::vector<std::string> sans = p.turn() == 'w' ? std::vector<std::string>{"Nf3", "Nc6", "Ng1"}
                                                            : std::vector<std::string>{"Nc6", "Nf3", "Nb8"};
      // Three non-capturing knight moves for the side to move, so the half-move counter rises on
      // every ply and the move number rises after each Black move.
      for (const std::string& san : sans) {
        p.move(san);
        // The FEN written after each ply, whose counters may have grown past what was loaded, must
        // load again and pass the check.
        EXPECT_NO_THROW(Position{p.fen()}) << "written FEN refused: " << p.fen();
        EXPECT_TRUE(checkFen(p.fen()).ok) << p.fen();
        EXPECT_GE(p.moveNumber(), 1);
        EXPECT_GE(p.halfMoves(), 0);
      }
    } catch (const ChessError& e) {
      // Refusing such a counter is fine, but only when loading.
      EXPECT_THAT(e.what(), ::testing::StartsWith("Invalid FEN")) << e.what();
    }
  }
  // Negative counters in either field are refused.
  EXPECT_FALSE(checkFen(fens[6]).ok);
  EXPECT_FALSE(checkFen(fens[7]).ok);
}

// En-passant squares and castling rights that the placement does not back up.
TEST(BadInputTest, UnbackedEnPassantAndCastlingFields) {
  const std::vector<std::string> fens = {
      "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1",    // no pawn behind e6
      "4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1",   // a knight behind e6
      "4k3/8/8/3PP3/8/8/8/4K3 w - e6 0 1",   // an own pawn behind e6
      "4k3/8/4p3/3P4/8/8/8/4K3 w - e6 0 1",  // a pawn on the square itself
      "4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1",
      "4k3/8/8/8/3pN3/8/8/4K3 b - e3 0 1",
      "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",  // rights without rooks
      "4k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1",
      "4k3/8/8/8/8/8/8/RK5R w KQkq - 0 1",  // king off the e-file
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ABCDEFGHabcdefgh - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HHHHhhhh - 0 1",
      "4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1",  // king not on its back rank
  };
  // Each FEN only passes through feedFen. Loading may refuse or accept, but must not crash, and an
  // accepted position must survive the full move walk.
  for (const std::string& fen : fens) feedFen(fen);
}

TEST(BadInputTest, RandomBytesAndMutatedFens) {
  // A fixed seed gives the same 1500 rounds on every run, so a failure can be repeated.
  std::mt19937 rng(20250613);
  auto randomInt = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Characters that occur in FEN and SAN, plus a tab, so mutations stay close to valid text.
  const std::string alphabet = "pnbrqkPNBRQK12345678/ -wKQkqabcdefghAH09+#=x!?O\t";
  const std::vector<std::string> seeds = {
      kStart,
      kKiwipete,
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
      "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RK2NQBB w Qkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
  };
  for (int i = 0; i < 1500; ++i) {
    // Plain random bytes.
    std::string bytes(randomInt(0, 40), '\0');
    for (char& c : bytes) c = static_cast<char>(randomInt(0, 255));
    feedFen(bytes);
    feedMove(bytes);

    // A good FEN with a few characters replaced, inserted or removed.
    std::string fen = seeds[randomInt(0, static_cast<int>(seeds.size()) - 1)];
    // The emptiness check keeps randomInt from being asked for a range ending at −1.
    for (int edits = randomInt(1, 3); edits > 0 && !fen.empty(); --edits) {
      // at is at most size − 1, so an insert never lands at the end and an erase always has a
      // character to remove.
      const int at = randomInt(0, static_cast<int>(fen.size()) - 1);
      const char c = alphabet[randomInt(0, static_cast<int>(alphabet.size()) - 1)];
      // 0 replaces a character, 1 inserts one, 2 removes one.
      switch (randomInt(0, 2)) {
        case 0:
          fen[at] = c;
          break;
        case 1:
          fen.insert(fen.begin() + at, c);
          break;
        default:
          fen.erase(fen.begin() + at);
          break;
      }
    }
    feedFen(fen);

    // Move-like texts from the same alphabet.
    std::string text(randomInt(1, 8), ' ');
    for (char& c : text) c = alphabet[randomInt(0, static_cast<int>(alphabet.size()) - 1)];
    feedMove(text);
    // Stops at the first failing round and reports its index, rather than repeating failures for
    // the remaining rounds.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "stopping at iteration " << i;
      return;
    }
  }
}

}  // namespace
}  // namespace quorvel::chess::test_util
