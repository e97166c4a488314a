// The quorvel tool as a user runs it: real process, argument vector, exit status and output.

#include <gtest/gtest.h>

#include "support/run_process.h"

namespace {

using quorvel::testing::runProcess;

// The standard starting position; several commands take it as their FEN argument.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// out is compared exactly only when status is 0. err need only occur in standard error, and an
// empty err always does, so it checks nothing.
struct Case {
  const char* label;
  std::vector<std::string> args;
  int status;
  std::string out;  // exact standard output when status is 0
  std::string err;  // expected to occur in standard error
};

class QuorvelCli : public ::testing::TestWithParam<Case> {};

// Standard error is printed when the status differs, to show why the command failed.
TEST_P(QuorvelCli, AnswersWithStatusAndText) {
  const Case& c = GetParam();
  const auto result = runProcess(QUORVEL_CLI_PATH, c.args);
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.status == 0) EXPECT_EQ(result.out, c.out);
  EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
}

// Status 2 marks a usage error (bad or missing depth, unknown option or command). Status 1 marks
// refused input (bad FEN, illegal move). fen-check writes missing counters as 0 1 and prints HAha
// castling as KQkq with chess960 true.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvelCli,
    ::testing::Values(
        Case{"perft", {"perft", kStart, "3"}, 0, "8902\n", ""},
        Case{"perft_depth_zero", {"perft", kStart, "0"}, 0, "1\n", ""},
        Case{"perft_chess960",
             {"perft", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "2", "--960"},
             0,
             "528\n",
             ""},
        Case{"perft_bad_fen",
             {"perft", "8/8/8/8/8/8/8/8 w - - 0 1", "1"},
             1,
             "",
             "FEN non valida: Invalid FEN: missing white king"},
        Case{"perft_depth_not_a_number", {"perft", kStart, "three"}, 2, "", "DEPTH"},
        Case{"perft_depth_overflow", {"perft", kStart, "99999999999999999999999"}, 2, "", "DEPTH"},
        Case{"perft_negative_depth", {"perft", kStart, "-1"}, 2, "", "DEPTH"},
        Case{"perft_missing_depth", {"perft", kStart}, 2, "", "usage:"},
        Case{"perft_unknown_option", {"perft", kStart, "2", "--fast"}, 2, "", "unknown option --fast"},
        Case{"fen_check_normalises",
             {"fen-check", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR  b KQkq e3"},
             0,
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\nchess960: false\n",
             ""},
        Case{"fen_check_chess960",
             {"fen-check", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
             0,
             std::string(kStart) + "\nchess960: true\n",
             ""},
        Case{"fen_check_refused", {"fen-check", "   "}, 1, "", "FEN vuota."},
        Case{"fen_check_invalid_utf8", {"fen-check", "\xff\xfe\x80 w - - 0 1"}, 1, "", "FEN non valida: "},
        Case{"san_line", {"san", kStart, "e2e4", "e7e5", "g1f3"}, 0, "1. e4 e5 2. Nf3\n", ""},
        Case{"san_illegal_move_stops", {"san", kStart, "e2e4", "e2e4"}, 1, "", "Mossa non valida: e2e4"},
        Case{"san_bad_fen", {"san", "garbage"}, 1, "", "FEN non valida: "},
        Case{"unknown_command", {"fly"}, 2, "", "unknown command 'fly'"},
        Case{"no_command", {}, 2, "", "usage:"}),
    [](const auto& info) { return std::string(info.param.label); });

// At depth 1 each root move counts 1, and the total counts the legal moves: 5 king steps, 9 rook
// moves and O-O make 15. The total follows a blank line.
TEST(QuorvelCliOutput, DivideListsEachRootMoveThenTheTotal) {
  const auto result =
      runProcess(QUORVEL_CLI_PATH, {"perft", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "1", "--divide"});
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("e1g1: 1\n"), std::string::npos);
  EXPECT_NE(result.out.find("h1h8: 1\n"), std::string::npos);
  EXPECT_TRUE(result.out.ends_with("\n\n15\n")) << result.out;
}

// --help exits with status 0, and its standard output must contain each command's name.
TEST(QuorvelCliOutput, HelpNamesEveryCommand) {
  const auto result = runProcess(QUORVEL_CLI_PATH, {"--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* command : {"perft", "fen-check", "san"}) {
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  }
}

// A 100000-character argument must give status 1 in every command, as refused input rather than a
// usage error or a crash.
TEST(QuorvelCliOutput, HugeArgumentsAreRefusedCleanly) {
  const std::string longText(100000, 'K');
  EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, {"fen-check", longText}).status, 1);
  EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, {"perft", longText, "1"}).status, 1);
  EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, {"san", kStart, longText}).status, 1);
}

}  // namespace
