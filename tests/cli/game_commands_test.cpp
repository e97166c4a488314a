// pgn and link subcommands of the quorvel tool, run as a user runs them.

#include <gtest/gtest.h>

#include <string>

#include "support/run_process.h"

namespace {

using quorvel::testing::runProcess;

// The sample file lives under the shared data directory; the check command counts 438 games in it.
const std::string kSample = std::string(QUORVEL_SHARED_DIR) + "/data/pgn/lichess-sample.pgn";

// "-" reads the games from standard input, which runProcess's third argument supplies.
TEST(QuorvelPgn, CheckCountsTheGamesOfAFileOrOfStandardInput) {
  const auto file = runProcess(QUORVEL_CLI_PATH, {"pgn", "check", kSample});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "438\n");

  const auto piped = runProcess(QUORVEL_CLI_PATH, {"pgn", "check", "-"},
                                "[Event \"a\"]\n\n1. e4 e5 *\n\n[Event \"b\"]\n\n1. d4 *\n");
  EXPECT_EQ(piped.out, "2\n");
}

// Standard error must match exactly, line end included. An illegal move in the second game fails
// the whole run and prints no count.
TEST(QuorvelPgn, CheckReportsTheReadersMessage) {
  const auto empty = runProcess(QUORVEL_CLI_PATH, {"pgn", "check", "-"}, "   \n");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "Nessuna partita trovata nel testo.\n");

  // A later game's illegal move fails the whole file with that game's message.
  const auto illegal = runProcess(QUORVEL_CLI_PATH, {"pgn", "check", "-"},
                                  "[Event \"a\"]\n\n1. e4 e5 *\n\n[Event \"b\"]\n\n1. Kd2 *\n");
  EXPECT_EQ(illegal.status, 1);
  EXPECT_EQ(illegal.out, "");
  EXPECT_EQ(illegal.err, "Mossa non valida o illegale \"Kd2\" all'inizio.\n");

  // The error names the path that could not be read.
  const auto missing = runProcess(QUORVEL_CLI_PATH, {"pgn", "check", "/nonexistent/file.pgn"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("/nonexistent/file.pgn"), std::string::npos);
}

// Feeding the normalized output back through standard input must give it unchanged. A blank line
// must separate the headers from the movetext.
TEST(QuorvelPgn, NormalizeIsStableOnItsOwnOutput) {
  const auto once = runProcess(QUORVEL_CLI_PATH, {"pgn", "normalize", kSample});
  ASSERT_EQ(once.status, 0) << once.err;
  const auto twice = runProcess(QUORVEL_CLI_PATH, {"pgn", "normalize", "-"}, once.out);
  ASSERT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(once.out, twice.out);
  EXPECT_NE(once.out.find("]\n\n1. e4"), std::string::npos);
}

// encode prints a "#g=" fragment and a line end; substr drops that last character before the
// fragment is passed to decode, which must give the PGN back byte for byte.
TEST(QuorvelLink, EncodeThenDecodeGivesTheTextBack) {
  const std::string pgn = "[Event \"Partita\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n";
  const auto encoded = runProcess(QUORVEL_CLI_PATH, {"link", "encode", "-"}, pgn);
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  ASSERT_TRUE(encoded.out.starts_with("#g=")) << encoded.out;
  const std::string fragment = encoded.out.substr(0, encoded.out.size() - 1);

  const auto decoded = runProcess(QUORVEL_CLI_PATH, {"link", "decode", fragment});
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, pgn);
}

// A fragment that cannot be decoded gives status 1, a message and no standard output.
TEST(QuorvelLink, DecodeRefusesABrokenFragment) {
  const auto result = runProcess(QUORVEL_CLI_PATH, {"link", "decode", "#g=@@@"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.err.empty());
  EXPECT_TRUE(result.out.empty());
}

// Each argument vector is a usage error and must exit with status 2. The vector's size is printed
// so a failing case can be told apart.
TEST(QuorvelGameCommands, UsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"pgn"}, {"pgn", "lint", "-"}, {"pgn", "check"}, {"link", "encode"}, {"link", "zip", "x"}}) {
    EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, args).status, 2) << args.size();
  }
}

}  // namespace
