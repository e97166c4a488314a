/*
 * Checks the UCI text layer: parsing info, bestmove and option lines from the engine, turning raw
 * scores into White-relative scores, and writing the go, position and setoption commands plus the
 * limits key. Parsing is lenient per field: a bad or unknown token drops only itself, and the
 * whole line is refused only when its keyword is wrong or a required part is missing.
 */
#include "engine/uci_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::engine {
namespace {

TEST(UciInfo, ReadsEveryFieldOfAFullLine) {
  auto info =
      parseInfoLine("info depth 20 seldepth 28 multipv 2 score cp -35 nodes 900 nps 450 time 2 pv d7d5 c2c4");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->depth, 20);
  EXPECT_EQ(info->seldepth, 28);
  EXPECT_EQ(info->multipv, 2);
  EXPECT_EQ(info->score, (RawScore{RawScore::Kind::Cp, -35}));
  EXPECT_EQ(info->nodes, 900);
  EXPECT_EQ(info->nps, 450);
  EXPECT_EQ(info->time, 2);
  EXPECT_EQ(info->pv, (std::vector<std::string>{"d7d5", "c2c4"}));
}

TEST(UciInfo, EdgeCases) {
  // A bound marker after the score value is kept on the score, and pv is still read after it.
  auto bounded = parseInfoLine("info depth 7 score cp 50 lowerbound pv e2e4");
  ASSERT_TRUE(bounded && bounded->score);
  EXPECT_EQ(bounded->score->bound, RawScore::Bound::Lower);
  EXPECT_EQ(bounded->pv, (std::vector<std::string>{"e2e4"}));

  // "string" takes the rest of the line, with runs of spaces and tabs folded into single spaces.
  auto text = parseInfoLine("info string  hello   big\tworld");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->string, "hello big world");
  EXPECT_FALSE(text->depth);

  // A value that is not a number drops only its field; the fields after it are still read.
  auto badDepth = parseInfoLine("info depth x nodes 5");
  ASSERT_TRUE(badDepth);
  EXPECT_FALSE(badDepth->depth);
  EXPECT_EQ(badDepth->nodes, 5);

  // An unknown score kind leaves no score, and parsing resumes at the next known keyword.
  auto badScore = parseInfoLine("info score wdl 10 depth 3");
  ASSERT_TRUE(badScore);
  EXPECT_FALSE(badScore->score);
  EXPECT_EQ(badScore->depth, 3);

  // Unknown keywords and their values, including a three-number wdl, are skipped.
  auto skipped = parseInfoLine("info currmove e2e4 currmovenumber 1 depth 9 wdl 1 2 3 score mate -2");
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->depth, 9);
  EXPECT_EQ(skipped->score, (RawScore{RawScore::Kind::Mate, -2}));

  // A bare "info" with spaces around it parses to an empty info; the keyword must be a whole word.
  EXPECT_TRUE(parseInfoLine("  info  "));
  EXPECT_FALSE(parseInfoLine("infodepth 3"));
  EXPECT_FALSE(parseInfoLine("bestmove e2e4"));
  // "nan" is not taken as a depth.
  EXPECT_FALSE(parseInfoLine("info depth nan score cp inf")->depth);
}

TEST(UciInfo, AnyBytesNeverCrash) {
  std::string noise;
  // Deterministic bytes spanning every char value; each parser is fed these, truncated commands
  // and a line with an embedded NUL, and the test passes if none crashes.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 131 + 7) % 256);
  for (const std::string& line : std::vector<std::string>{
           noise, "info " + noise, "info score cp", "info depth", "info pv", "option name",
           "option name x type", "bestmove", std::string("info\0depth 3", 12)}) {
    parseInfoLine(line);
    parseBestMoveLine(line);
    parseOptionLine(line);
  }
  SUCCEED();
}

TEST(UciBestMove, Table) {
  struct Case {
    std::string line;
    std::optional<BestMove> expected;
  };
  // "(none)" and "0000" mean no move, which differs from a refused line; "ponder" with nothing
  // after it refuses the whole line.
  const std::vector<Case> cases = {
      {"bestmove e2e4", BestMove{"e2e4", std::nullopt}},
      {"bestmove (none)", BestMove{}},
      {"bestmove 0000", BestMove{}},
      {"bestmove e7e8q ponder a2a1", BestMove{"e7e8q", "a2a1"}},
      {"  bestmove e2e4  ", BestMove{"e2e4", std::nullopt}},
      {"bestmove", std::nullopt},
      {"bestmove e2e4 ponder", std::nullopt},
      {"bestmoves e2e4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseBestMoveLine(c.line), c.expected) << c.line;
}

TEST(UciOption, SpinCheckAndCombo) {
  // A name runs until "type", so it may hold spaces; spin options carry min and max.
  auto skill = parseOptionLine("option name Skill Level type spin default 20 min 0 max 20");
  ASSERT_TRUE(skill);
  EXPECT_EQ(skill->name, "Skill Level");
  EXPECT_EQ(skill->type, "spin");
  EXPECT_EQ(skill->defaultValue, "20");
  EXPECT_EQ(skill->min, 0);
  EXPECT_EQ(skill->max, 20);

  auto check = parseOptionLine("option name Ponder type check default false");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->defaultValue, "false");
  EXPECT_FALSE(check->min);
  EXPECT_FALSE(check->max);

  // The vars are collected in order; the trailing word "play" is not joined to the last one.
  auto combo =
      parseOptionLine("option name Style type combo default Normal var Solid var Normal var Risky play");
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->vars, (std::vector<std::string>{"Solid", "Normal", "Risky"}));

  // "default" at the end of the line gives an empty default; a line without "name" is refused.
  auto empty = parseOptionLine("option name Path type string default");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->defaultValue, "");
  EXPECT_FALSE(parseOptionLine("option type spin"));
}

TEST(UciScore, FromSideToMove) {
  using chess::Score;
  // Engine scores are from the side to move, so Black's are negated; Black's mate −2 becomes White
  // mating in 2.
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Cp, 35}, 'w'), Score::centipawns(35));
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Cp, 35}, 'b'), Score::centipawns(-35));
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Mate, -2}, 'b'), Score::mateIn(2));
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Mate, 3}, 'w'), Score::mateIn(3));
  // Mate 0 means the side to move is already mated, so the mate is credited to the other side.
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Mate, 0}, 'w'), Score::mateIn(0, 'b'));
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Mate, 0}, 'b'), Score::mateIn(0, 'w'));
  // Absurd engine numbers are held within range.
  EXPECT_EQ(scoreFromSideToMove({RawScore::Kind::Cp, 1e300}, 'w').cp, 1'000'000'000);
}

TEST(UciCommands, GoLines) {
  struct Case {
    SearchLimits limits;
    std::string line;
  };
  // No limits means "go infinite"; clock times below 1 ms, even 0, are sent as 1, while increments
  // may be 0.
  const std::vector<Case> cases = {
      {{}, "go infinite"},
      {{.depth = 12}, "go depth 12"},
      {{.depth = 24, .infinite = true}, "go depth 24 infinite"},
      {{.movetime = 1000}, "go movetime 1000"},
      {{.wtime = 60000, .btime = 50000, .winc = 2000, .binc = 2000},
       "go wtime 60000 btime 50000 winc 2000 binc 2000"},
      {{.wtime = 0.4, .btime = 0, .winc = 0, .binc = 0}, "go wtime 1 btime 1 winc 0 binc 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(goLine(c.limits), c.line);
}

TEST(UciCommands, PositionAndOptionLines) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  EXPECT_EQ(positionLine(start), "position fen " + start);
  // Without a move list no "moves" word is written; an empty list still writes it.
  EXPECT_EQ(positionLine(start, {}), "position fen " + start + " moves");
  EXPECT_EQ(positionLine(start, {"e2e4", "e7e5"}), "position fen " + start + " moves e2e4 e7e5");
  EXPECT_EQ(setOptionLine("Skill Level", optionValue(20LL)), "setoption name Skill Level value 20");
  EXPECT_EQ(setOptionLine("UCI_LimitStrength", optionValue(false)),
            "setoption name UCI_LimitStrength value false");
  // The key holds only the fields that were set.
  EXPECT_EQ(limitsKey({.depth = 24}), R"({"depth":24})");
  EXPECT_EQ(limitsKey({.infinite = true}), R"({"infinite":true})");
  EXPECT_EQ(limitsKey({.movetime = 1000}), R"({"movetime":1000})");
}

}  // namespace
}  // namespace quorvel::engine
