// The review's input split as it arrives: whatever the pieces, the games are those of the whole text, and
// a game that ends with its result goes on without waiting for the next one.

#include "tools/cli/pgn_game_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvel::cli::PgnGameFeed;
using quorvel::game::RawGame;

struct Split {
  std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>> games;
  bool operator==(const Split&) const = default;
};

Split describe(const std::vector<RawGame>& games) {
  Split split;
  for (const RawGame& game : games) {
    std::vector<std::pair<std::string, std::string>> headers(game.headers.begin(), game.headers.end());
    split.games.emplace_back(std::move(headers), game.movetext);
  }
  return split;
}

void append(std::vector<RawGame>& to, std::vector<RawGame> games) {
  for (RawGame& game : games) to.push_back(std::move(game));
}

// Texts whose splitting has a trap: line ends of every kind, header blocks without moves, a header line
// inside a comment, escaped lines, a byte-order mark, damaged UTF-8, no final line end.
const std::vector<std::string> kTexts = {
    "[Event \"a\"]\n[White \"x\"]\n\n1. e4 e5 1-0\n\n[Event \"b\"]\n\n1. d4 *\n",
    "[Event \"a\"]\r\n\r\n1. e4 e5 *\r\n\r\n[Event \"b\"]\r\n\r\n1. d4 d5\r\n2. c4 *\r\n",
    "[Event \"a\"]\r\r1. e4 *\r\r[Event \"b\"]\r1. d4 *",
    "\xEF\xBB\xBF[Event \"a\"]\n\n1. e4 *\n[Event \"b\"]\n1. d4 *\n",
    "[Event \"a\"]\n\n[Site \"s\"]\n\n1. e4 {a comment\n[Event \"inside\"]\nstill} e5 *\n\n[Event \"b\"]\n1. "
    "c4 *",
    "\n\n  \n[Event \"a\"]\n%escaped line\n1. e4 ; rest 1-0\ne5 (1... c5 2. Nf3) 2. Nf3 *\n\n\n",
    "1. e4 e5 *\n\n1. d4 *\n[Event \"b\"]\n\n1. c4 *\n",
    "[Event \"caf\xC3\xA9 \xFF\"]\n\n1. e4 {\xE2\x82} *\n\n[Event \"\xC3\"]\n1. d4 *\n",
    "[Event \"a\"]\n1. e4\r\n\n\r[Event \"b\"]\n1. d4\n\r\n[Event \"c\"]\n1. c4",
    "",
    "\n\n",
};

TEST(PgnGameFeed, AnyPiecesGiveTheGamesOfTheWholeText) {
  for (const std::string& text : kTexts) {
    const Split whole = describe(quorvel::game::splitGames(text));
    // Cut in two at every place, and byte by byte.
    for (std::size_t at = 0; at <= text.size(); ++at) {
      PgnGameFeed feed;
      std::vector<RawGame> games = feed.feed(std::string_view(text).substr(0, at));
      append(games, feed.feed(std::string_view(text).substr(at)));
      append(games, feed.finish());
      EXPECT_EQ(describe(games), whole) << "cut at " << at << " of:\n" << text;
    }
    PgnGameFeed feed;
    std::vector<RawGame> games;
    for (char c : text) append(games, feed.feed(std::string_view(&c, 1)));
    append(games, feed.finish());
    EXPECT_EQ(describe(games), whole) << "byte by byte:\n" << text;
  }
}

TEST(PgnGameFeed, AGameIsCompleteWhenTheNextOneBegins) {
  PgnGameFeed feed;
  EXPECT_TRUE(feed.feed("[Event \"a\"]\n\n1. e4 e5 *\n\n").empty());
  EXPECT_TRUE(feed.feed("[Event \"b\"").empty());  // not a header line yet
  const auto first = feed.feed("]\n");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].headers.get("Event"), "a");
  const auto last = feed.finish();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].headers.get("Event"), "b");
}

// What a reader that has nothing more to read for now may take: a game whose movetext ends with its
// result, outside comments and variations, on a line already ended.
TEST(PgnGameFeed, AnInputThatRestsGivesTheGameThatEndsWithItsResult) {
  struct Case {
    std::string text;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"[Event \"a\"]\n\n1. e4 e5 1-0\n", true},
      {"[Event \"a\"]\n\n1. e4 e5 1/2-1/2\n\n\n", true},
      {"[Event \"a\"]\r\n\r\n1. e4 e5 0-1\r\n", true},
      {"[Event \"a\"]\n\n1. e4 e5 *\r", true},
      {"1. e4 e5 * {after the end}\n", true},
      {"[Event \"a\"]\n\n1. e4 e5 *", false},           // the line may go on
      {"[Event \"a\"]\n\n1. e4 e5\n", false},           // no result yet
      {"[Event \"a\"]\n\n1. e4 {1-0\n", false},         // in a comment
      {"[Event \"a\"]\n\n1. e4 e5 {1-0\n} *\n", true},  // after it
      {"[Event \"a\"]\n\n1. e4 (1. d4 1-0\n", false},   // in a variation
      {"[Event \"a\"]\n\n1. e4 (1. d4) 1-0\n", true},
      {"[Event \"a\"]\n\n1. e4 ; 1-0\n", false},      // a comment to the line's end
      {"[Event \"a\"]\n\n1. e4 1-0 2. d4\n", false},  // moves after it
      {"[Event \"a\"]\n\n1. e4 1-0 $1\n", false},
      {"[Event \"a\"]\n%1-0\n", false},              // an escaped line
      {"[Event \"a\"]\n[Result \"1-0\"]\n", false},  // headers only
  };
  for (const Case& c : cases) {
    PgnGameFeed feed;
    EXPECT_TRUE(feed.feed(c.text).empty()) << c.text;
    const auto taken = feed.takeFinished();
    EXPECT_EQ(taken.size(), c.taken ? 1u : 0u) << c.text;
    // Whatever was taken or not, the input's end gives the rest and nothing twice.
    EXPECT_EQ(taken.size() + feed.finish().size(), 1u) << c.text;
  }
}

TEST(PgnGameFeed, AfterAGameTakenEarlyTheNextReadsAsItsOwn) {
  PgnGameFeed feed;
  feed.feed("[Event \"a\"]\n\n1. e4 e5 1-0\n");
  ASSERT_EQ(feed.takeFinished().size(), 1u);
  EXPECT_TRUE(feed.takeFinished().empty());
  EXPECT_TRUE(feed.feed("\n\n[Event \"b\"]\n\n1. d4 d5 *\n").empty());
  const auto second = feed.takeFinished();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].headers.get("Event"), "b");
  EXPECT_EQ(second[0].headers.size(), 1u);
  EXPECT_NE(second[0].movetext.find("1. d4 d5 *"), std::string::npos);
  EXPECT_TRUE(feed.finish().empty());
}

}  // namespace
