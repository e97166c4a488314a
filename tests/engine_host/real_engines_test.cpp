// The channel against real engines at small depth: the default build under node, its single-threaded
// fallback, and Debian's native engine.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine_host/engine_host_support.h"
#include "host/engine/process_engine_channel.h"

namespace quorvel::host {
namespace {

using testing::processGone;
using testing::Recorder;
using testing::runAtOnce;
using testing::spinUntil;

// Builds a file path under the source tree's node_modules/stockfish/bin.
std::string stockfishFile(const std::string& name) {
  return std::string(QUORVEL_SOURCE_DIR) + "/node_modules/stockfish/bin/" + name;
}

class RealEngine : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RealEngine, AnswersTheHandshakeAndASmallSearch) {
  const std::vector<std::string>& arguments = GetParam();
  // Every argument is checked for reading, which covers node, the script or the native binary
  // alike. If any one is missing, the case is skipped rather than failed.
  for (const std::string& file : arguments) {
    if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << file << " is not installed";
  }
  ProcessEngineChannelFactory factory(runAtOnce());
  Recorder seen;
  auto channel = factory.startProcess(arguments, seen.handlers());
  channel->send("uci");
  // The same commands go to every engine, including the Threads option.
  channel->send("setoption name Threads value 2");
  channel->send("isready");
  channel->send("position startpos moves e2e4");
  channel->send("go depth 5");
  // The wait also ends on a failure, so an engine that dies does not run out the wait. The
  // failures are checked right after.
  ASSERT_TRUE(spinUntil([&] { return seen.sawPrefix("bestmove ") || !seen.failures.empty(); }, 60000));
  EXPECT_TRUE(seen.failures.empty()) << seen.failures.front();
  EXPECT_TRUE(seen.saw("uciok"));
  EXPECT_TRUE(seen.saw("readyok"));
  EXPECT_TRUE(seen.sawPrefix("info depth 5 "));
  EXPECT_TRUE(seen.sawPrefix("id name Stockfish"));
  const pid_t pid = channel->processId();
  // Destroying the channel must end the engine process.
  channel.reset();
  EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, RealEngine,
    ::testing::Values(std::vector<std::string>{QUORVEL_NODE_PATH, stockfishFile("stockfish-19-lite.js")},
                      std::vector<std::string>{QUORVEL_NODE_PATH,
                                               stockfishFile("stockfish-19-lite-single.js")},
                      std::vector<std::string>{"/usr/games/stockfish"}),
    [](const auto& info) {
      // Each case is named by its last argument. "single" is checked first because
      // "stockfish-19-lite-single.js" also contains "lite". The native path contains neither word,
      // so it falls through to "Debian".
      const std::string& last = info.param.back();
      if (last.find("single") != std::string::npos) return std::string("DefaultFallback");
      if (last.find("lite") != std::string::npos) return std::string("Default");
      return std::string("Debian");
    });

}  // namespace
}  // namespace quorvel::host
