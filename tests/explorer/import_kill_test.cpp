// A kill in the middle of reading a PGN file leaves the previous index as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/temp_folder.h"
#include "explorer/explorer_db.h"
#include "support/run_process.h"

namespace quorvel::explorer {
namespace {

// Builds an index from one game, starts the command-line import of a large file in a child
// process, and sends SIGKILL once the import's working file exists. The one-game index must
// survive, and a later import must still succeed.
TEST(ExplorerImportKill, KilledImportLeavesThePreviousIndex) {
  testing::TempFolder folder;
  const std::string cli = QUORVEL_CLI_PATH;
  const std::string index = (folder.path() / "db.sqlite").string();
  const std::string small = (folder.path() / "small.pgn").string();
  const std::string big = (folder.path() / "big.pgn").string();
  std::ofstream(small) << "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n";
  {
    const std::string sample =
        testing::slurp(std::string(QUORVEL_SHARED_DIR) + "/data/pgn/lichess-sample.pgn");
    std::ofstream out(big);
    // Thirty copies of the sample make the import long enough to be caught while it runs.
    for (int i = 0; i < 30; ++i) out << sample << "\n";
  }
  ASSERT_EQ(testing::runProcess(cli, {"db", "import", small, index}).status, 0);

  // The char* entries point into argvStrings, which must outlive posix_spawn. The list ends with
  // nullptr, as argv requires.
  std::vector<std::string> argvStrings{cli, "db", "import", big, index};
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, cli.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The working file appears once the import has begun writing. Waiting for it, with a 20-second
  // limit, keeps the kill from landing before the import starts.
  while (!std::filesystem::exists(partPath(index)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The extra 150 ms lets rows pile up in the working file, so the kill interrupts real writing.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // If the import finished before the kill, the check below would prove nothing, so the test stops
  // here.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it could be killed";

  {
    auto opened = ExplorerDb::open(index, false);
    ASSERT_TRUE(std::holds_alternative<ExplorerDb>(opened));
    EXPECT_EQ(std::get<ExplorerDb>(opened).gameCount(), 1u);
  }
  // The next import starts over and replaces the index.
  const auto again = testing::runProcess(cli, {"db", "import", small, index});
  EXPECT_EQ(again.status, 0);
  // The import's summary line, printed on standard output.
  EXPECT_EQ(again.out, "1 partite lette, 0 saltate.\n");
  EXPECT_FALSE(std::filesystem::exists(partPath(index)));
}

// Both games open 1. e4. The first query's FEN carries e3 as its en passant field and the second
// uses "-"; both return the replies. A game without a Date tag gives an empty "last".
TEST(ExplorerCli, MovesAsJson) {
  testing::TempFolder folder;
  const std::string cli = QUORVEL_CLI_PATH;
  const std::string index = (folder.path() / "db.sqlite").string();
  const std::string pgn = (folder.path() / "g.pgn").string();
  std::ofstream(pgn)
      << "[White \"A\"]\n[Black \"B\"]\n[Date \"2024.02.03\"]\n[Result \"0-1\"]\n\n1. e4 e5 0-1\n\n"
         "[White \"C\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1. e4 c5 1/2-1/2\n";
  ASSERT_EQ(testing::runProcess(cli, {"db", "import", pgn, index}).status, 0);
  const auto moves = testing::runProcess(
      cli, {"db", "moves", index, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "--json"});
  EXPECT_EQ(moves.status, 0) << moves.err;
  EXPECT_EQ(
      moves.out,
      "[{\"san\":\"c5\",\"uci\":\"c7c5\",\"games\":1,\"white\":0,\"draws\":1,\"black\":0,\"last\":\"\"},"
      "{\"san\":\"e5\",\"uci\":\"e7e5\",\"games\":1,\"white\":0,\"draws\":0,\"black\":1,\"last\":\"2024.02."
      "03\"}]\n");
  const auto filtered = testing::runProcess(
      cli, {"db", "moves", index, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "--player",
            "A", "--as", "black"});
  // The filter keeps only the game where A is Black. The tab-separated line is SAN, games, the
  // white/draw/black percentages, then the empty last date.
  EXPECT_EQ(filtered.out, "c5\t1\t0% 100% 0%\t\n");
}

}  // namespace
}  // namespace quorvel::explorer
