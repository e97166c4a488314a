// The review's progress line while games are still arriving: the count so far with a plus, the speed,
// and the time left only once the input has ended and the work is known.

#include "tools/cli/review_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using quorvel::cli::ReviewProgress;

// The line as last drawn.
std::string shown(const std::ostringstream& err) {
  const std::string text = err.str();
  const std::size_t at = text.rfind("\r\x1b[K");
  return at == std::string::npos ? text : text.substr(at + 4);
}

TEST(ReviewProgress, CountsTheGamesReadSoFarUntilTheInputEnds) {
  std::ostringstream err;
  std::int64_t now = 0;
  ReviewProgress progress(err, true, [&] { return now; });
  EXPECT_EQ(shown(err), "Partite 0/0+");
  now += 200;
  progress.gameRead(3);
  now += 200;
  progress.gameRead(3);
  EXPECT_EQ(shown(err), "Partite 0/2+");
  for (int i = 0; i < 3; ++i) {
    progress.positionDone();
    now += 1000;
  }
  progress.gameDone();
  EXPECT_EQ(shown(err), "Partite 1/2+ · 0.7 posizioni/s");  // two positions after the first, in 3 s
  progress.inputEnded();
  EXPECT_EQ(shown(err), "Partite 1/2 · 0.7 posizioni/s · circa 0:05 rimanenti");
  progress.finish();
  EXPECT_EQ(shown(err), "");
}

TEST(ReviewProgress, DrawsNothingButMessagesWithoutATerminal) {
  std::ostringstream err;
  ReviewProgress progress(err, false, [] { return std::int64_t{0}; });
  progress.gameRead(10);
  progress.positionDone();
  progress.message("Partita 2 saltata: x");
  progress.inputEnded();
  progress.finish();
  EXPECT_EQ(err.str(), "Partita 2 saltata: x\n");
}

}  // namespace
