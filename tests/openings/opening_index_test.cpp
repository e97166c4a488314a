/*
 * Tests the opening book. checkOpeningList judges whether received text is the list at all.
 * positionKey trims a FEN down to what identifies a position. OpeningIndex is parsed from
 * tab-separated rows of ECO code, name and moves, and gives a name per position plus the book
 * moves out of it. It also covers lookupPath along a game's positions, continuations ordered by
 * SanCollator, and the shipped list read from QUORVEL_SHARED_DIR.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chess/move_text.h"
#include "chess/position.h"
#include "chess/types.h"
#include "openings/opening_index.h"
#include "openings/opening_list.h"
#include "openings/position_key.h"
#include "openings/san_collator.h"

namespace quorvel::openings {
namespace {

std::string fenAfter(const std::vector<std::string>& sans) {
  chess::Position position;
  // A move that fails to play is reported, but the later moves are still tried on the same
  // position.
  for (const std::string& san : sans) EXPECT_TRUE(chess::playText(position, san)) << san;
  return position.fen();
}

std::vector<std::string> sansOf(const std::vector<Continuation>& list) {
  std::vector<std::string> sans;
  for (const Continuation& next : list) sans.push_back(next.move.san);
  return sans;
}

std::string shippedList() {
  // The file is read whole in binary mode, so CRLF line ends reach the parser unchanged. A missing
  // file gives empty text, which the size check below rejects.
  std::ifstream file(std::string(QUORVEL_SHARED_DIR) + "/data/openings.tsv", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(OpeningListCheck, RefusesWhatIsNotTheList) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Blank or whitespace-only lines before the header are skipped, and CRLF is accepted. The header
  // must be exactly three fields, eco, name and pgn, so HTML, empty text, two or four columns, or
  // a blank field are all refused.
  const Case cases[] = {
      {"eco\tname\tpgn\r\nA00\tAmar Opening\t1. Nh3\r\n", true},
      {"\n  \r\neco\tname\tpgn\n", true},
      {"<!doctype html><html>", false},
      {"   <html>\teco\tname", false},
      {"eco\tname\n", false},
      {"eco\tname\tpgn\textra\n", false},
      {"eco\t \tpgn\n", false},
      {"", false},
      {"\n\n", false},
  };
  for (const Case& c : cases) {
    std::optional<std::string> error = checkOpeningList(c.text);
    EXPECT_EQ(!error.has_value(), c.accepted) << c.text;
    // Every refusal uses the same message.
    if (error) EXPECT_EQ(*error, "il file ricevuto non è il libro di aperture");
  }
}

TEST(PositionKey, DropsTheCountersOnly) {
  // Only the four fields placement, side, castling and en passant are kept, and the halfmove and
  // fullmove counters are dropped. "8/8 w" has fewer fields and comes back unchanged.
  EXPECT_EQ(positionKey(chess::kStartFen), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(positionKey("8/8/8/8/8/8/8/K6k b - e3 12 40"), "8/8/8/8/8/8/8/K6k b - e3");
  EXPECT_EQ(positionKey("8/8 w"), "8/8 w");
}

TEST(OpeningIndex, NamesTheLongestRowAndTheEarlierOnATie) {
  // Rows 2 and 3 reach the same position by different orders; row 4 reaches it with more moves
  // (the knights go out and back). Rows 5 and 6 tie on length: the earlier keeps the name.
  const char* text =
      "eco\tname\tpgn\n"
      "C20\tKing's Pawn Game\t1. e4 e5\n"
      "C40\tKnight Order\t1. e4 e5 2. Nf3 Nc6\n"
      "C44\tOther Order\t1. Nf3 Nc6 2. e4 e5\n"
      "C99\tLong Way\t1. e4 Nf6 2. Nf3 Ng8 3. Ng1 e5 4. Nf3 Nc6\n"
      "D00\tFirst\t1. d4 d5\n"
      "D01\tSecond\t1. d4 d5\n";
  // The four-move position takes its name from Long Way, whose 8 plies beat the 4 of Knight Order
  // and Other Order. First and Second tie at 2 plies, and the earlier row keeps the name. The size
  // of 3 counts named positions (after e4 e5, the four-move position, after d4 d5), not rows.
  OpeningIndex index = OpeningIndex::parse(text);
  const OpeningName* transposed = index.lookup(fenAfter({"e4", "e5", "Nf3", "Nc6"}));
  ASSERT_NE(transposed, nullptr);
  // The ECO code and the name are joined by a middle dot, U+00B7.
  EXPECT_EQ(displayText(*transposed), "C99 \u00b7 Long Way");
  EXPECT_EQ(index.lookup(fenAfter({"Nf3", "Nc6", "e4", "e5"})), transposed);
  EXPECT_EQ(index.lookup(fenAfter({"d4", "d5"}))->name, "First");
  EXPECT_EQ(index.lookup(chess::kStartFen), nullptr);
  EXPECT_EQ(index.size(), 3u);
}

TEST(OpeningIndex, EnPassantOnlyWhereTheCaptureIsPossibleSoTranspositionsMeet) {
  // 1. e4 Nf6 2. Nc3 Ng8 3. Nb1 leaves no en-passant square, as 1. e4 (with Black to move) does not
  // either once the rules write it only when a capture is possible.
  const char* text =
      "eco\tname\tpgn\n"
      "B00\tKing's Pawn\t1. e4\n";
  OpeningIndex index = OpeningIndex::parse(text);
  // After 1. e4 no black pawn can capture on e3, so the key has "-". The knights-out-and-back
  // order reaches the same board with Black to move and different counters, which positionKey
  // drops, so both lookups find the same entry.
  ASSERT_NE(index.lookup(fenAfter({"e4"})), nullptr);
  EXPECT_EQ(index.lookup(fenAfter({"Nf3", "Nf6", "Ng1", "Ng8", "e4"})), index.lookup(fenAfter({"e4"})));
}

TEST(OpeningIndex, AnIllegalMoveNamesNothingButKeepsTheMovesBeforeIt) {
  const char* text =
      "eco\tname\tpgn\n"
      "A00\tBroken\t1. e4 e5 2. Ke3\n"
      "A01\tNo moves\t\n"
      "A02\tShort\t1. e4 e5\n";
  OpeningIndex index = OpeningIndex::parse(text);
  // Ke3 is illegal, so the Broken row names nothing, yet its e4 and e5 still enter as book moves.
  // The empty row names nothing. Only Short names a position, the one after e4 e5. Nothing follows
  // e4 e5, because Ke3 was never added.
  EXPECT_EQ(index.size(), 1u);
  ASSERT_EQ(index.bookMoves(chess::kStartFen).size(), 1u);
  // The fields are SAN, from square, to square and an optional promotion piece.
  EXPECT_EQ(index.bookMoves(chess::kStartFen)[0], (BookMove{"e4", "e2", "e4", std::nullopt}));
  EXPECT_EQ(index.bookMoves(fenAfter({"e4"}))[0].san, "e5");
  EXPECT_TRUE(index.bookMoves(fenAfter({"e4", "e5"})).empty());
}

TEST(OpeningIndex, AddMoveKeepsTheFirstOfOneSan) {
  OpeningIndex index;
  index.addMove(chess::kStartFen, BookMove{"e4", "e2", "e4", std::nullopt});
  index.addMove(chess::kStartFen, BookMove{"d4", "d2", "d4", std::nullopt});
  // A second move with the same SAN at the same position is ignored, so the first e4, from e2,
  // stays.
  index.addMove(chess::kStartFen, BookMove{"e4", "x", "y", std::nullopt});
  ASSERT_EQ(index.bookMoves(chess::kStartFen).size(), 2u);
  EXPECT_EQ(index.bookMoves(chess::kStartFen)[0].from, "e2");
}

TEST(OpeningIndex, AddedMovesJoinTheirOwnPositionOnly) {
  const char* text =
      "eco\tname\tpgn\n"
      "B00\tKing's Pawn\t1. e4\n"
      "C20\tKing's Pawn Game\t1. e4 e5 2. Nf3\n"
      "A40\tQueen's Pawn\t1. d4 d5\n";
  OpeningIndex index = OpeningIndex::parse(text);
  const std::string afterE4 = fenAfter({"e4"});
  const std::string afterD4 = fenAfter({"d4"});
  const std::string elsewhere = "7k/P7/8/8/8/8/8/K7 w - - 0 1";
  // Added moves come after those parsed from the rows (e5 before c5). A move added at a position
  // no row reaches is listed there but names nothing, and the size stays 3. The promotion piece is
  // stored as the lowercase 'q'.
  index.addMove(afterE4, BookMove{"c5", "c7", "c5", std::nullopt});
  index.addMove(elsewhere, BookMove{"a8=Q+", "a7", "a8", 'q'});
  index.addMove(afterD4, BookMove{"Nf6", "g8", "f6", std::nullopt});

  struct Case {
    std::string fen;
    std::vector<std::string> sans;
  };
  const Case cases[] = {
      {std::string(chess::kStartFen), {"e4", "d4"}},
      {afterE4, {"e5", "c5"}},
      {fenAfter({"e4", "e5"}), {"Nf3"}},
      {afterD4, {"d5", "Nf6"}},
      {elsewhere, {"a8=Q+"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> sans;
    for (const BookMove& move : index.bookMoves(c.fen)) sans.push_back(move.san);
    EXPECT_EQ(sans, c.sans) << c.fen;
  }
  EXPECT_EQ(index.bookMoves(elsewhere)[0], (BookMove{"a8=Q+", "a7", "a8", 'q'}));
  EXPECT_EQ(index.bookMoves(fenAfter({"e4", "e5"}))[0], (BookMove{"Nf3", "g1", "f3", std::nullopt}));
  EXPECT_EQ(index.lookup(afterE4)->name, "King's Pawn");
  EXPECT_EQ(index.lookup(elsewhere), nullptr);
  EXPECT_EQ(index.size(), 3u);
}

TEST(OpeningIndex, LookupPathTakesTheDeepestNamedPosition) {
  const char* text =
      "eco\tname\tpgn\n"
      "C20\tKing's Pawn Game\t1. e4 e5\n"
      "C60\tRuy Lopez\t1. e4 e5 2. Nf3 Nc6 3. Bb5\n";
  OpeningIndex index = OpeningIndex::parse(text);
  std::vector<std::string> path = {std::string(chess::kStartFen), fenAfter({"e4"}), fenAfter({"e4", "e5"}),
                                   fenAfter({"e4", "e5", "Nf3"})};
  // The name is that of the latest position in the path that has one. Nf3 and h6 name nothing, so
  // King's Pawn Game and then Ruy Lopez stand.
  EXPECT_EQ(index.lookupPath(path)->name, "King's Pawn Game");
  path.push_back(fenAfter({"e4", "e5", "Nf3", "Nc6"}));
  path.push_back(fenAfter({"e4", "e5", "Nf3", "Nc6", "Bb5"}));
  path.push_back(fenAfter({"e4", "e5", "Nf3", "Nc6", "Bb5", "h6"}));
  EXPECT_EQ(index.lookupPath(path)->name, "Ruy Lopez");
  // A path of only the start and e4 reaches no named position, so the result is null.
  EXPECT_EQ(index.lookupPath(std::span<const std::string>(path.data(), 2)), nullptr);
}

TEST(OpeningIndex, ShippedListOrdersStartMovesByCollationAndNamesThem) {
  OpeningIndex index = OpeningIndex::parse(shippedList());
  // The 20 first moves come in collator order: pawn moves by file, then the knight moves. Each of
  // them must lead to a named position.
  EXPECT_GT(index.size(), 3000u);
  SanCollator collator;
  std::vector<Continuation> start = index.continuations(chess::kStartFen, collator);
  const std::vector<std::string> expected = {"a3", "a4", "b3", "b4", "c3", "c4", "d3",  "d4",  "e3",  "e4",
                                             "f3", "f4", "g3", "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"};
  EXPECT_EQ(sansOf(start), expected);
  for (const Continuation& next : start) EXPECT_TRUE(next.opening.has_value()) << next.move.san;
  const OpeningName* ruy = index.lookup(fenAfter({"e4", "e5", "Nf3", "Nc6", "Bb5"}));
  ASSERT_NE(ruy, nullptr);
  EXPECT_EQ(ruy->eco, "C60");
}

TEST(SanCollator, CaseDecidesLastAndLowerCaseFirst) {
  SanCollator collator;
  struct Case {
    const char* a;
    const char* b;
  };
  // Comparison ignores case first (a before N, h before N, 8 before x, digits before letters).
  // Case only breaks a tie, and lowercase wins, as in bxc4 before Bxc4.
  const Case ordered[] = {{"a3", "Na3"}, {"h4", "Nc3"}, {"b8=Q", "bxa8=Q"}, {"1", "a"}, {"bxc4", "Bxc4"}};
  for (const Case& c : ordered) {
    EXPECT_TRUE(collator.less(c.a, c.b)) << c.a << " < " << c.b;
    // Both directions are checked, so equal or reversed results fail too.
    EXPECT_FALSE(collator.less(c.b, c.a)) << c.b << " !< " << c.a;
  }
}

}  // namespace
}  // namespace quorvel::openings
