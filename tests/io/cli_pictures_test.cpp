// quorvel image and quorvel gif, run as a user runs them; the written files are read back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "io/picture_readers.h"
#include "support/run_process.h"

namespace {

using quorvel::testing::decodeGif;
using quorvel::testing::decodePng;
using quorvel::testing::Rgb;
using quorvel::testing::runProcess;
using quorvel::testing::slurp;

std::string tempPath(const std::string& name) {
  char folder[] = "/tmp/quorvel-pictures-XXXXXX";
  return std::string(mkdtemp(folder)) + "/" + name;
}

TEST(QuorvelPictures, ImageWritesThePositionInTheChosenLook) {
  const std::string out = tempPath("board.png");
  const auto run =
      runProcess(QUORVEL_CLI_PATH, {"image", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", "-o", out, "--flip", "--size",
                                    "256", "--pieces", "celtic", "--board", "green"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto image = decodePng(slurp(out));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 256);
  // Flipped: a8 (light) is the bottom-right square; its middle is empty.
  EXPECT_EQ(image->at(7 * 32 + 16, 7 * 32 + 16), (Rgb{0xee, 0xee, 0xd2}));
  EXPECT_EQ(image->at(7 * 32 + 16, 6 * 32 + 16), (Rgb{0x76, 0x96, 0x56}));
}

TEST(QuorvelPictures, GifAnimatesTheFirstGamesMainLine) {
  const std::string out = tempPath("game.gif");
  const auto run = runProcess(QUORVEL_CLI_PATH, {"gif", "-", "-o", out, "--delay", "250"},
                              "[Event \"a\"]\n\n1. d4 (1. e4) d5 2. c4 *\n\n[Event \"b\"]\n\n1. e4 *\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto gif = decodeGif(slurp(out));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 400);
  EXPECT_EQ(gif->delaysHundredths, (std::vector<int>{25, 25, 25, 50}));
}

TEST(QuorvelPictures, ProblemsAreReported) {
  const std::string out = tempPath("x.png");
  const auto badFen = runProcess(QUORVEL_CLI_PATH, {"image", "not a fen", "-o", out});
  EXPECT_EQ(badFen.status, 1);
  EXPECT_NE(badFen.err.find("FEN"), std::string::npos);
  EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, {"image", "8/8/8/8/8/8/8/8 w - - 0 1"}).status, 2);
  EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, {"image", "x", "-o", out, "--pieces", "nope"}).status, 2);
  EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, {"gif", "x.pgn", "-o", out, "--size", "9"}).status, 2);
  const auto badPgn = runProcess(QUORVEL_CLI_PATH, {"gif", "-", "-o", out}, "1. e5 *\n");
  EXPECT_EQ(badPgn.status, 1);
  EXPECT_FALSE(badPgn.err.empty());
}

}  // namespace
