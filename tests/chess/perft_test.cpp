// Move generation checked by leaf counts against the standard and Chess960 perft suites.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "chess/chess960.h"
#include "chess/position.h"

#include "text_position.h"

namespace quorvel::chess::test_util {
namespace {

using ::testing::Contains;
using ::testing::Not;
using ::testing::Pair;

// One suite line. The FEN is the text before the first ';', and each "D<depth> <count>" field
// after it is stored by depth in an ascending map. lineNumber counts every physical line, blank
// ones included, so failure messages point at the right line of the file.
struct PerftLine {
  int lineNumber = 0;
  std::string fen;
  std::map<int, std::uint64_t> nodes;  // depth → expected leaf count
};

// Reads the suite from the data/perft directory under QUORVEL_SHARED_DIR. If the file cannot be
// opened, a non-fatal failure is recorded and getline reads nothing, so the result is empty;
// runSuite then stops on its ASSERT_FALSE.
std::vector<PerftLine> readSuite(const std::string& name) {
  std::ifstream in(std::string(QUORVEL_SHARED_DIR) + "/data/perft/" + name);
  EXPECT_TRUE(in.good()) << "cannot open " << name;
  std::vector<PerftLine> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Lines of only spaces or tabs are skipped but still counted in number.
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    PerftLine line;
    line.lineNumber = number;
    std::istringstream fields(text);
    std::string part;
    std::getline(fields, part, ';');
    // Trims the spaces between the FEN and the first ';'. For "8/8/8/8/8/8/8/8 w - - 0 1 ;D1 0"
    // this gives "8/8/8/8/8/8/8/8 w - - 0 1". An all-space part makes find_last_not_of return
    // npos, and npos + 1 wraps to 0, giving an empty FEN.
    line.fen = part.substr(0, part.find_last_not_of(' ') + 1);
    while (std::getline(fields, part, ';')) {
      std::istringstream entry(part);
      std::string tag;
      std::uint64_t count = 0;
      // A field is kept only if a tag and a number both read and the tag is 'D' plus more text.
      // For example " D3 8902" sets nodes[3] = 8902. Other fields are ignored, and a repeated
      // depth keeps its later count.
      if (entry >> tag >> count && tag.size() > 1 && tag[0] == 'D')
        line.nodes[std::stoi(tag.substr(1))] = count;
    }
    EXPECT_FALSE(line.nodes.empty()) << name << ":" << number;
    lines.push_back(line);
  }
  return lines;
}

// The deepest depth whose count stays within the budget; the shallowest one when none does.
std::pair<int, std::uint64_t> pickDepth(const PerftLine& line, std::uint64_t budget) {
  // Starts from the shallowest entry, so a line whose every count is over the budget still runs
  // once. The loop keeps overwriting while counts fit. With D1 20, D2 400, D3 8902, D4 197281: a
  // budget of 100000 picks D3, and a budget of 100 picks D1.
  std::pair<int, std::uint64_t> chosen = *line.nodes.begin();
  for (const auto& [depth, count] : line.nodes) {
    if (count <= budget) chosen = {depth, count};
  }
  return chosen;
}

// The largest leaf count a line is run at. The Chess960-mode and list-counting runs use a tenth of
// it.
constexpr std::uint64_t kBudget = 100000;

// makePosition may return any type with perft(int): Position, Chess960Position or ListCounter. A
// ChessError from building the position or from counting marks that line as refused and moves on
// to the next one.
template <class MakePosition>
void runSuite(const std::string& name, std::uint64_t budget, MakePosition makePosition) {
  const std::vector<PerftLine> lines = readSuite(name);
  ASSERT_FALSE(lines.empty());
  int failures = 0;
  for (const PerftLine& line : lines) {
    const auto [depth, expected] = pickDepth(line, budget);
    std::uint64_t actual = 0;
    try {
      auto position = makePosition(line.fen);
      actual = position.perft(depth);
    } catch (const ChessError& e) {
      ADD_FAILURE() << name << ":" << line.lineNumber << " " << line.fen << " refused: " << e.what();
      ++failures;
      continue;
    }
    EXPECT_EQ(actual, expected) << name << ":" << line.lineNumber << " " << line.fen << " depth " << depth;
    // Refusals raise failures too, but the limit is only checked here, after a mismatch, so the
    // run stops at the first mismatch once 25 failures of either kind have accumulated.
    if (actual != expected && ++failures >= 25) {
      ADD_FAILURE() << "stopping after 25 failures";
      return;
    }
  }
}

TEST(PerftTest, StandardSuite) {
  runSuite("standard.epd", kBudget, [](const std::string& fen) { return Position(fen); });
}

// Classical positions played as Chess960 must give the same counts: king and rook land on the same
// squares, and the same squares must be empty and safe.
TEST(PerftTest, StandardSuiteInChess960Mode) {
  runSuite("standard.epd", kBudget / 10,
           [](const std::string& fen) { return Chess960Position(fen, {.chess960 = true}); });
}

TEST(PerftTest, FischerSuite) {
  runSuite("fischer.epd", kBudget,
           [](const std::string& fen) { return Chess960Position(fen, {.chess960 = true}); });
}

// Leaf counts from the legal move lists the board and the readers use, which are worked out without
// playing each move, so that they are checked against the suites as well.
template <class P>
std::uint64_t countByLists(P& position, int depth) {
  MoveList legal;
  position.legalMoves(legal);
  // Depth 1 returns the size of the legal list without playing any move; the start position gives
  // 20. Depth 0 or below counts the position itself as one leaf, matching perft(0) == 1.
  if (depth <= 1) return depth <= 0 ? 1 : static_cast<std::uint64_t>(legal.size());
  std::uint64_t leaves = 0;
  for (const chess::Move& m : legal) {
    // Every play is undone before the next sibling is tried, so each move in the local list is
    // played from the same position.
    position.play(m);
    leaves += countByLists(position, depth - 1);
    position.unplay();
  }
  return leaves;
}

// Wraps countByLists in the perft(int) call that runSuite expects, holding the position by value.
template <class P>
struct ListCounter {
  P position;
  std::uint64_t perft(int depth) { return countByLists(position, depth); }
};

TEST(PerftTest, LegalMoveListsAgreeWithTheSuites) {
  runSuite("standard.epd", kBudget / 10,
           [](const std::string& fen) { return ListCounter<Position>{Position(fen)}; });
  runSuite("fischer.epd", kBudget / 10, [](const std::string& fen) {
    return ListCounter<Chess960Position>{Chess960Position(fen, {.chess960 = true})};
  });
}

// After 1. e4 Black has 20 replies and 600 two-ply continuations. Counting must leave the FEN, the
// key and the one-move history exactly as they were.
TEST(PerftTest, PerftLeavesThePositionAsItWas) {
  Position p;
  p.move("e4");
  const std::string fen = p.fen();
  const std::uint64_t hash = p.hash();
  EXPECT_EQ(p.perft(0), 1u);
  EXPECT_EQ(p.perft(1), 20u);
  EXPECT_EQ(p.perft(2), 600u);
  EXPECT_EQ(p.fen(), fen);
  EXPECT_EQ(p.hash(), hash);
  EXPECT_EQ(p.historySize(), 1u);
}

TEST(PerftTest, DivideListsRootMovesInGenerationOrder) {
  Position p;
  // Each of the 20 root moves is paired with its leaf count three plies down. The counts add up to
  // 8902, the start position's depth-3 total.
  auto divide = p.perftDivide(3);
  ASSERT_EQ(divide.size(), 20u);
  EXPECT_EQ(divide.front().first, "a2a3");
  EXPECT_EQ(divide[1].first, "a2a4");
  EXPECT_EQ(divide.back().first, "g1h3");
  EXPECT_THAT(divide, Contains(Pair("e2e4", 600u)));
  EXPECT_THAT(divide, Contains(Pair("d2d4", 560u)));
  EXPECT_THAT(divide, Contains(Pair("b1c3", 440u)));
  const std::uint64_t total =
      std::accumulate(divide.begin(), divide.end(), std::uint64_t{0},
                      [](std::uint64_t sum, const auto& entry) { return sum + entry.second; });
  EXPECT_EQ(total, 8902u);
}

TEST(PerftTest, DivideWritesCastlingInTheFormOfTheMode) {
  const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  Position classical(kiwipete);
  // Classical mode writes castling as the king's destination, e1g1 and e1c1.
  auto divide = classical.perftDivide(1);
  EXPECT_EQ(divide.size(), 48u);
  EXPECT_THAT(divide, Contains(Pair("e1g1", 1u)));
  EXPECT_THAT(divide, Contains(Pair("e1c1", 1u)));

  Chess960Position fischer(kiwipete, {.chess960 = true});
  // In Chess960 mode castling is written as the king taking its own rook (e1h1, e1a1). There are
  // still 48 root moves, and each castle leaves Black 43 replies.
  auto divide960 = fischer.perftDivide(2);
  EXPECT_EQ(divide960.size(), 48u);
  EXPECT_THAT(divide960, Contains(Pair("e1h1", 43u)));
  EXPECT_THAT(divide960, Contains(Pair("e1a1", 43u)));
  EXPECT_THAT(divide960, Not(Contains(Pair("e1g1", ::testing::_))));
}

}  // namespace
}  // namespace quorvel::chess::test_util
