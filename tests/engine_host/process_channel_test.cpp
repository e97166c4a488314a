// The engine channel over a real child process, against the scripted UCI program: the conversation,
// bad output, every way the engine can end, and that no process is left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine_host/engine_host_support.h"
#include "host/engine/engine_spawn.h"
#include "host/engine/process_engine_channel.h"

namespace quorvel::host {
namespace {

using testing::processGone;
using testing::Recorder;
using testing::runAtOnce;
using testing::scripted;
using testing::spinFor;
using testing::spinUntil;

// All three commands are sent before the engine has read anything, so the expected list checks
// that they are held and answered in order.
TEST(ProcessChannel, CarriesTheConversationInOrderAndEndsTheProcess) {
  ProcessEngineChannelFactory factory(runAtOnce());
  Recorder seen;
  auto channel = factory.startProcess(scripted("normal"), seen.handlers());
  // Sent before the engine has read anything: held and delivered in order.
  channel->send("uci");
  channel->send("isready");
  channel->send("go depth 3");
  ASSERT_TRUE(spinUntil([&] { return seen.sawPrefix("bestmove"); }));
  EXPECT_EQ(seen.lines,
            (std::vector<std::string>{
                "id name Scripted", "option name Hash type spin default 16 min 1 max 1024", "uciok",
                "readyok", "info depth 1 score cp 17 nodes 1000 pv e2e4 e7e5",
                "info depth 2 score cp 17 nodes 2000 pv e2e4 e7e5",
                "info depth 3 score cp 17 nodes 3000 pv e2e4 e7e5", "bestmove e2e4 ponder e7e5"}));

  const pid_t pid = channel->processId();
  ASSERT_GT(pid, 0);
  // In normal mode "go infinite" makes the program write an info line about every 2 ms until
  // "stop", so more lines keep coming while it runs.
  channel->send("go infinite");
  ASSERT_TRUE(spinUntil([&] { return seen.lines.size() > 10; }));
  // terminate is called twice, with a send between the calls. Both must be tolerated, and the line
  // count taken after the first call must not grow, even 50 ms after the process is gone.
  channel->terminate();
  const std::size_t linesAtTerminate = seen.lines.size();
  channel->send("stop");
  channel->terminate();
  ASSERT_TRUE(spinUntil([&] { return processGone(pid); }));
  spinFor(50);
  EXPECT_EQ(seen.lines.size(), linesAtTerminate);
  EXPECT_TRUE(seen.failures.empty());
}

TEST(ProcessChannel, WritesWithoutBlockingWhenTheEngineReadsSlowly) {
  ProcessEngineChannelFactory factory(runAtOnce());
  Recorder seen;
  auto channel = factory.startProcess(scripted("echo"), seen.handlers());
  // Far more than a socket buffer holds: the rest waits in the channel, not in a blocked write.
  const int count = 20000;
  for (int i = 0; i < count; ++i) channel->send("line " + std::to_string(i) + std::string(100, '.'));
  ASSERT_TRUE(spinUntil([&] { return seen.lines.size() == count; }, 20000));
  // A step of 997 does not divide 20000, so the samples fall all through the range. Each one must
  // sit at its own index, which checks order as well as count.
  for (int i = 0; i < count; i += 997) {
    EXPECT_EQ(seen.lines[i], "echo line " + std::to_string(i) + std::string(100, '.'));
  }
  EXPECT_TRUE(seen.failures.empty());
}

TEST(ProcessChannel, PassesBadBytesThroughAndDropsOverlongLines) {
  ProcessEngineChannelFactory factory(runAtOnce());
  Recorder seen;
  auto channel = factory.startProcess(scripted("garbage"), seen.handlers());
  channel->send("uci");
  ASSERT_TRUE(spinUntil([&] { return seen.saw("uciok"); }));
  // In garbage mode the bad bytes come first. Then "with cr\r\n" loses its "\r". The two "\n"
  // after it give two empty lines, and the 10 MB line of 'x' is dropped, so index 4 is the
  // handshake's first line.
  ASSERT_GE(seen.lines.size(), 4u);
  EXPECT_EQ(seen.lines[0], "\xff\xfe bad \xc3\x28 bytes");
  EXPECT_EQ(seen.lines[1], "with cr");
  EXPECT_EQ(seen.lines[2], "");
  EXPECT_EQ(seen.lines[3], "");
  // The 10 MB line is gone; the handshake that follows it is whole.
  EXPECT_EQ(seen.lines[4], "id name Scripted");
  // No delivered line may exceed 64 KiB.
  for (const std::string& line : seen.lines) EXPECT_LE(line.size(), 64u * 1024);
}

TEST(ProcessChannel, AnEndlessLineNeverArrivesAndTheEngineStaysUsable) {
  ProcessEngineChannelFactory factory(runAtOnce());
  Recorder seen;
  auto channel = factory.startProcess(scripted("endless"), seen.handlers());
  // In endless mode the program writes 10 MB of 'y' with no line end before it reads anything. The
  // 300 ms wait lets the channel take those bytes in before "uci".
  spinFor(300);
  channel->send("uci");
  // The first line the program ends is the 10 MB one joined to "id name Scripted": dropped as a whole.
  ASSERT_TRUE(spinUntil([&] { return seen.saw("uciok"); }));
  EXPECT_EQ(seen.lines.front(), "option name Hash type spin default 16 min 1 max 1024");
  EXPECT_TRUE(seen.failures.empty());
}

// The three modes end the engine in three ways. exit writes to standard error and returns 3, and
// the message quotes that text. crash raises SIGSEGV after the first info line. silentout closes
// its output but keeps running.
TEST(ProcessChannel, ReportsHowTheEngineEndedOnceAfterItsLastLines) {
  struct Case {
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"exit", "Errore del processo di Quorvel: uscito con codice 3: scripted: fatal start-up error"},
      {"crash", "Errore del processo di Quorvel: terminato dal segnale 11 (SIGSEGV)"},
      {"silentout", "Errore del processo di Quorvel: il processo ha chiuso la sua uscita"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.mode);
    ProcessEngineChannelFactory factory(runAtOnce(), {.settleTime = std::chrono::milliseconds(200)});
    Recorder seen;
    auto channel = factory.startProcess(scripted(each.mode), seen.handlers());
    channel->send("uci");
    channel->send("go depth 5");
    // The 100 ms spin after the first failure gives a second report time to arrive. The list must
    // still hold exactly one message.
    ASSERT_TRUE(spinUntil([&] { return !seen.failures.empty(); }));
    spinFor(100);
    EXPECT_EQ(seen.failures, std::vector<std::string>{each.message});
    if (std::string(each.mode) == "crash") {
      // Everything written before the crash came first.
      EXPECT_TRUE(seen.saw("uciok"));
      EXPECT_EQ(seen.lines.back(), "info depth 1 score cp 17 nodes 1000 pv e2e4 e7e5");
    }
    // After the failure, "isready" must produce no line. The process must also be gone, even in
    // silentout mode, where the program itself would keep running.
    const std::size_t lines = seen.lines.size();
    channel->send("isready");
    spinFor(50);
    EXPECT_EQ(seen.lines.size(), lines);
    EXPECT_TRUE(spinUntil([&] { return processGone(channel->processId()); }));
  }
}

TEST(ProcessChannel, ReportsAStartThatFailsLaterWithTheReason) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvel-engine-test";
  std::filesystem::create_directories(folder);
  const std::string plainFile = (folder / "not-a-program").string();
  std::ofstream(plainFile) << "uci\n";
  // Mode 0644 leaves no execute bit, so this file exists but cannot be run.
  chmod(plainFile.c_str(), 0644);

  struct Case {
    std::vector<std::string> arguments;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {{"/nonexistent/engine"}, "/nonexistent/engine non esiste"},
      {{plainFile}, plainFile + " non è eseguibile"},
      {{folder.string()}, folder.string() + " è una cartella, non un programma"},
      {{}, "nessun programma indicato"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.detail);
    ProcessEngineChannelFactory factory(runAtOnce());
    Recorder seen;
    auto channel = factory.startProcess(each.arguments, seen.handlers());
    // A failed start is reported only later, while the main context is spun, and never inside
    // startProcess.
    EXPECT_TRUE(seen.failures.empty()) << "reported before start returned";
    channel->send("uci");
    ASSERT_TRUE(spinUntil([&] { return !seen.failures.empty(); }));
    EXPECT_EQ(seen.failures,
              std::vector<std::string>{"Impossibile avviare il processo di Quorvel: " + each.detail});
    // processId stays 0 because no process was ever started.
    EXPECT_EQ(channel->processId(), 0);
  }
  std::filesystem::remove_all(folder);
}

// nostop never answers "stop", and stubborn also ignores SIGTERM and the end of its input.
// Destroying the channel must still end both, with killGrace set to 100 ms, and must report no
// failure.
TEST(ProcessChannel, TerminateEndsAnEngineThatIgnoresStopAndSigterm) {
  for (const char* mode : {"nostop", "stubborn"}) {
    SCOPED_TRACE(mode);
    ProcessEngineChannelFactory factory(runAtOnce(), {.killGrace = std::chrono::milliseconds(100)});
    Recorder seen;
    auto channel = factory.startProcess(scripted(mode), seen.handlers());
    channel->send("uci");
    channel->send("go infinite");
    ASSERT_TRUE(spinUntil([&] { return seen.sawPrefix("info depth 3 "); }));
    const pid_t pid = channel->processId();
    channel.reset();
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
    EXPECT_TRUE(seen.failures.empty());
  }
}

TEST(ProcessChannel, NothingRunsAfterTerminateEvenWhenEventsWereWaiting) {
  // Stands in for the logic gate while a question is open: events wait in order.
  std::deque<std::function<void()>> waiting;
  // This task runner queues every event instead of running it, so the channel's events wait in
  // order in waiting until release runs them.
  ProcessEngineChannelFactory factory(
      [&](std::function<void()> task) { waiting.push_back(std::move(task)); });
  Recorder seen;
  auto channel = factory.startProcess(scripted("crash"), seen.handlers());
  channel->send("uci");
  channel->send("go depth 2");
  ASSERT_TRUE(spinUntil([&] { return processGone(channel->processId()); }));
  spinFor(100);
  // The crash mode writes three handshake lines and one info line and then dies, so at least four
  // events are queued.
  EXPECT_GE(waiting.size(), 4u);
  // Released in order: the lines, then the one failure.
  auto release = [&](std::size_t count) {
    for (std::size_t i = 0; i < count && !waiting.empty(); ++i) {
      auto task = std::move(waiting.front());
      waiting.pop_front();
      task();
    }
  };
  // After two tasks are released, exactly the first two lines have arrived. terminate then comes
  // while the rest are still queued.
  release(2);
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"id name Scripted",
                                                  "option name Hash type spin default 16 min 1 max 1024"}));
  channel->terminate();
  // Running every remaining task after terminate must deliver neither a line nor the failure.
  release(waiting.size());
  EXPECT_EQ(seen.lines.size(), 2u);
  EXPECT_TRUE(seen.failures.empty());
}

TEST(ProcessChannel, AStopReachesAnEngineFloodingInfoLines) {
  ProcessEngineChannelFactory factory(runAtOnce());
  Recorder seen;
  auto channel = factory.startProcess(scripted("flood"), seen.handlers());
  channel->send("go infinite");
  // In flood mode the program polls with a zero timeout while it searches, so its output never
  // pauses. A "stop" sent after 20000 lines must still be read, and "bestmove" must be the last
  // line.
  ASSERT_TRUE(spinUntil([&] { return seen.lines.size() >= 20000; }));
  channel->send("stop");
  ASSERT_TRUE(spinUntil([&] { return seen.sawPrefix("bestmove"); }));
  EXPECT_EQ(seen.lines.back(), "bestmove e2e4 ponder e7e5");
  EXPECT_TRUE(seen.failures.empty());
}

TEST(ProcessChannel, AHandlerMayDestroyItsOwnChannel) {
  ProcessEngineChannelFactory factory(runAtOnce());
  std::unique_ptr<ProcessEngineChannel> channel;
  int lines = 0;
  // Only onLine is given. At the 100th line the handler destroys its own channel from inside the
  // call.
  channel = factory.startProcess(scripted("flood"), {.onLine = [&](std::string) {
                                   if (++lines == 100) channel.reset();
                                 }});
  const pid_t pid = channel->processId();
  channel->send("go infinite");
  ASSERT_TRUE(spinUntil([&] { return processGone(pid); }));
  // The count stays exactly 100, so no line is delivered once the channel is gone, and the process
  // is still ended.
  EXPECT_EQ(lines, 100);
}

// The spawner prints "engine PID" after "uciok" and then waits. SIGKILL gives it no chance to
// clean up, yet its engine must die with it. The second case does this with the node build.
TEST(ProcessChannel, TheEngineDiesWithAKilledProgram) {
  const std::vector<std::vector<std::string>> engines = {
      scripted("stubborn"),
      {QUORVEL_NODE_PATH,
       std::string(QUORVEL_SOURCE_DIR) + "/node_modules/stockfish/bin/stockfish-19-lite.js"},
  };
  for (const auto& engine : engines) {
    SCOPED_TRACE(engine.back());
    // The spawner's path comes first, followed by the engine's own command line.
    std::vector<std::string> arguments = {QUORVEL_ENGINE_SPAWNER};
    arguments.insert(arguments.end(), engine.begin(), engine.end());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GPid spawner = 0;
    int out = -1;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the spawner for the waitpid below to reap. Only its
    // standard output is piped back here.
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv.data()), nullptr,
                                         G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &spawner, nullptr, &out,
                                         nullptr, &error));
    FILE* stream = fdopen(out, "r");
    int enginePid = 0;
    // fscanf blocks until the spawner has printed the engine's PID, which happens only after the
    // handshake.
    ASSERT_EQ(std::fscanf(stream, "engine %d", &enginePid), 1);
    std::fclose(stream);
    ASSERT_GT(enginePid, 0);
    EXPECT_FALSE(processGone(enginePid));
    kill(spawner, SIGKILL);
    int status = 0;
    waitpid(spawner, &status, 0);
    EXPECT_TRUE(spinUntil([&] { return processGone(enginePid); }));
  }
}

// The engine gets its three standard streams and nothing else, not even a descriptor this program left
// inheritable; our ends of its streams are close-on-exec, so no other child of ours gets them either.
TEST(EngineSpawn, TheEngineGetsItsStreamsAndNothingElse) {
  // The open passes no O_CLOEXEC, so this descriptor stays inheritable while spawnEngine runs. It
  // is closed right after.
  const int inheritable = open("/dev/null", O_RDONLY);
  ASSERT_GE(inheritable, 0);
  const auto spawned = spawnEngine({"/bin/sleep", "30"});
  close(inheritable);
  ASSERT_TRUE(std::holds_alternative<SpawnedEngine>(spawned));
  const SpawnedEngine& engine = std::get<SpawnedEngine>(spawned);
  for (const int fd : {engine.input, engine.output, engine.errors}) {
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << fd;
  }
  // Until exec has closed them, the child still holds what it shares with us; an inherited descriptor
  // would stay for good, so the wait ends as soon as only the three streams are left.
  const std::string fds = "/proc/" + std::to_string(engine.pid) + "/fd";
  std::set<std::string> held;
  // The loop checks /proc up to 200 times, 10 ms apart, about 2 s in all. It stops as soon as
  // exactly three descriptors remain.
  for (int wait = 0; wait < 200; ++wait) {
    held.clear();
    for (const auto& entry : std::filesystem::directory_iterator(fds))
      held.insert(entry.path().filename().string());
    if (held.size() == 3) break;
    usleep(10'000);
  }
  EXPECT_EQ(held, (std::set<std::string>{"0", "1", "2"}));
  // SIGKILL ends sleep, and waitpid reaps it. Closing our three ends after that leaves nothing
  // open.
  kill(engine.pid, SIGKILL);
  waitpid(engine.pid, nullptr, 0);
  for (const int fd : {engine.input, engine.output, engine.errors}) close(fd);
}

}  // namespace
}  // namespace quorvel::host
