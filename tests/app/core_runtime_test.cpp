// The core as the program runs it: pages connecting, questions that hold every other event back, the
// fragment and restart messages the host sends of its own.

#include "host/app/core_runtime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/stored_value.h"
#include "core/temp_folder.h"
#include "host/app/opened_files.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/seeded_random_source.h"

namespace quorvel::host {
namespace {

using core::StoredJson;

// The run key every page message must carry in its k field.
constexpr const char* kKey = "run-key";

class CoreRuntimeTest : public ::testing::Test {
 protected:
  // With nativeQuestions the core asks through the fake native confirmation. Without it the
  // pointer is null and questions go to the pages as confirm messages, as in serve mode.
  void start(bool nativeQuestions) {
    runtime = std::make_unique<CoreRuntime>(RuntimePorts{
        storage, scheduler, gate, random, nativeQuestions ? &native : nullptr, kKey, "http://127.0.0.1:9/"});
  }
  // Registers a page whose messages are parsed and collected in its own slot of received, so
  // received[i] belongs to the i-th page opened. The lambda captures the index rather than a
  // reference, so slots stay valid as received grows.
  CoreRuntime::PageId open() {
    const std::size_t index = received.size();
    received.emplace_back();
    return runtime->openPage(
        [this, index](std::string message) { received[index].push_back(StoredJson::parse(message)); });
  }
  // Stamps the run key onto a copy so the runtime accepts it; the return says whether the message
  // was taken.
  bool send(CoreRuntime::PageId page, const StoredJson& message) {
    StoredJson keyed = message;
    keyed["k"] = kKey;
    return runtime->receive(page, keyed.dump());
  }
  // Wraps an operation as a call with a fresh, increasing id.
  bool call(CoreRuntime::PageId page, std::string op, StoredJson args = StoredJson::object()) {
    return send(page, StoredJson{{"t", "call"}, {"id", ++lastId}, {"op", op}, {"args", args}});
  }
  // Lists the name of each event and an empty string for each other kind, so for other kinds the
  // result is only good for counting.
  static std::vector<std::string> names(const std::vector<StoredJson>& messages, std::string_view kind) {
    std::vector<std::string> found;
    for (const StoredJson& message : messages) {
      if (message["t"] == kind) found.push_back(kind == "event" ? message["name"].get<std::string>() : "");
    }
    return found;
  }
  // Two moves in the two-player mode with storage failing: the game can be neither saved nor archived, so
  // a new game asks first.
  void playWhileStorageFails(CoreRuntime::PageId page) {
    call(page, "setMode", {{"mode", "two"}});
    storage.setFailing(true);
    call(page, "userMove", {{"from", "e2"}, {"to", "e4"}});
    call(page, "userMove", {{"from", "e7"}, {"to", "e5"}});
  }

  testing::MemoryKeyValueStore storage;
  testing::FakeScheduler scheduler;
  testing::SeededRandomSource random;
  testing::FakeConfirmation native{scheduler};
  LogicGate gate;
  std::unique_ptr<CoreRuntime> runtime;
  std::vector<std::vector<StoredJson>> received;
  std::int64_t lastId = 0;
};

TEST_F(CoreRuntimeTest, EachPageGetsItsOwnSnapshotAndOnlyKeyedMessagesCount) {
  start(true);
  const auto first = open();
  const auto second = open();
  // Only the page that says hello gets the snapshot.
  EXPECT_TRUE(send(first, {{"t", "hello"}}));
  EXPECT_EQ(names(received[0], "event"), std::vector<std::string>{"snapshot"});
  EXPECT_TRUE(received[1].empty());

  // A wrong key, a missing key and an unknown page id are each refused, and no page receives
  // anything.
  EXPECT_FALSE(runtime->receive(second, R"({"t":"hello","k":"guess"})"));
  EXPECT_FALSE(runtime->receive(second, R"({"t":"hello"})"));
  EXPECT_FALSE(runtime->receive(12345, R"({"t":"hello","k":"run-key"})")) << "unknown page";
  EXPECT_TRUE(received[1].empty());

  // A move made by one page reaches the other as an event, once that one has said hello.
  EXPECT_TRUE(send(second, {{"t", "hello"}}));
  call(first, "setMode", {{"mode", "two"}});
  received[1].clear();
  call(first, "userMove", {{"from", "e2"}, {"to", "e4"}});
  EXPECT_FALSE(names(received[1], "event").empty());
  EXPECT_TRUE(names(received[1], "reply").empty()) << "replies go to the caller only";

  // Once closed, the page gets nothing from another page's calls.
  runtime->closePage(first);
  received[0].clear();
  call(second, "flip");
  EXPECT_TRUE(received[0].empty());
}

TEST_F(CoreRuntimeTest, ANativeQuestionHoldsEveryOtherEventUntilAnswered) {
  start(true);
  const auto page = open();
  playWhileStorageFails(page);
  call(page, "startNewGame");
  // The question holds the gate, so tasks run through it must wait.
  ASSERT_EQ(native.waitingCount(), 1u);
  EXPECT_TRUE(gate.held());

  bool ran = false;
  gate.run([&] { ran = true; });
  EXPECT_FALSE(ran);
  // Answering no releases the gate, runs the waiting task and keeps the two-move game.
  ASSERT_TRUE(native.answerOldest(false));
  EXPECT_FALSE(gate.held());
  EXPECT_TRUE(ran);
  EXPECT_EQ(runtime->controller().game().current().ply(), 2) << "the game was kept";
}

TEST_F(CoreRuntimeTest, InServeModeEveryPageIsAskedAndAnyMayAnswer) {
  start(false);
  const auto first = open();
  const auto second = open();
  playWhileStorageFails(first);
  call(first, "startNewGame");
  // Every page gets the confirm message; its id is picked out of the second page's messages.
  ASSERT_EQ(names(received[1], "confirm").size(), 1u);
  const StoredJson question = [&] {
    for (const StoredJson& message : received[1]) {
      if (message["t"] == "confirm") return message;
    }
    return StoredJson();
  }();
  EXPECT_TRUE(gate.held());
  // Any page may answer by echoing the question id, and a yes releases the gate and starts a new
  // game.
  EXPECT_TRUE(send(second, {{"t", "answer"}, {"id", question["id"]}, {"value", true}}));
  EXPECT_FALSE(gate.held());
  EXPECT_EQ(runtime->controller().game().current().ply(), 0) << "a new game started";
}

TEST_F(CoreRuntimeTest, ErasingAllDataRebuildsTheCoreAndReloadsThePages) {
  start(true);
  const auto page = open();
  call(page, "setSetting", {{"key", "theme"}, {"value", "light"}});
  ASSERT_EQ(runtime->controller().settings().get().theme, core::Theme::Light);
  call(page, "resetAllData");
  ASSERT_TRUE(native.answerOldest(true)) << "the core asks first";
  // The rebuild is scheduled rather than done inside the answer, so advancing the fake clock by
  // zero runs it.
  scheduler.advance(0);
  EXPECT_EQ(names(received[0], "event").back(), host_event::kReload);
  EXPECT_EQ(runtime->controller().settings().get().theme, core::Theme::Dark);
  // Settings return to the default dark theme and their stored key is gone.
  EXPECT_EQ(storage.values().count("qvgui.settings.v1"), 0u);

  received[0].clear();
  // After the reload the same page id says hello again and gets a fresh snapshot.
  EXPECT_TRUE(send(page, {{"t", "hello"}})) << "the page's new session answers";
  EXPECT_EQ(names(received[0], "event"), std::vector<std::string>{"snapshot"});
}

TEST_F(CoreRuntimeTest, AShareFragmentIsClearedFromEveryPage) {
  start(true);
  const auto page = open();
  // Even a fragment that holds no valid game is cleared.
  call(page, "loadSharedHash", {{"fragment", "#g=not-a-game"}});
  const std::vector<std::string> events = names(received[0], "event");
  EXPECT_NE(std::find(events.begin(), events.end(), host_event::kClearFragment), events.end());
}

// A file named at start waits for the page; one handed over later (a second start) opens at once.
TEST_F(CoreRuntimeTest, FilesNamedOnTheCommandLineAreImportedOnceThePageIsReady) {
  testing::TempFolder folder;
  std::ofstream(folder.path() / "partita.pgn") << "[White \"Anna\"]\n\n1. e4 e5 *\n";
  std::ofstream(folder.path() / "altra.pgn") << "[White \"Bruno\"]\n\n1. d4 *\n";
  start(true);
  CommandLine options;
  // The relative name resolves against the folder passed as base, and the absolute one is used as
  // it is.
  options.pgnFiles = {"partita.pgn", (folder.path() / "altra.pgn").string()};
  openFromCommandLine(*runtime, options, folder.path());

  const auto page = open();
  send(page, {{"t", "hello"}});
  // A hello alone is not enough: the files wait for the page's ready call.
  scheduler.runReady();
  EXPECT_EQ(runtime->controller().game().plies(), 0) << "nothing before the page has drawn";
  call(page, "ready");
  scheduler.runReady();
  EXPECT_EQ(runtime->controller().game().headers().get("White"), "Anna");
  // The first file becomes the current game with its two plies, and the second goes to the
  // archive.
  EXPECT_EQ(runtime->controller().game().plies(), 2);
  EXPECT_EQ(runtime->controller().archive().list().size(), 1u) << "the second file's game is archived";

  options.pgnFiles = {"missing.pgn"};
  // Once the page is ready, a later command line opens at once. An unreadable file sends an error
  // message and leaves the current game in place.
  openFromCommandLine(*runtime, options, folder.path());
  scheduler.runReady();
  EXPECT_NE(received[0].back().dump().find("Impossibile leggere il file."), std::string::npos)
      << received[0].back().dump();
  EXPECT_EQ(runtime->controller().game().headers().get("White"), "Anna");
}

TEST(OpenedFiles, UnreadableFilesGiveNoText) {
  testing::TempFolder folder;
  std::ofstream(folder.path() / "a.pgn") << "1. e4 *";
  // Files are joined with a blank line, and the same file may appear twice.
  EXPECT_EQ(readPgnFiles({"a.pgn", "a.pgn"}, folder.path()), "1. e4 *\n\n1. e4 *");
  // Any unreadable file, a folder, or a file one byte over kMaxOpenedPgnBytes gives no text at all
  // rather than partial text.
  EXPECT_EQ(readPgnFiles({"a.pgn", "nope.pgn"}, folder.path()), std::nullopt);
  EXPECT_EQ(readPgnFiles({"."}, folder.path()), std::nullopt) << "a folder";
  std::filesystem::resize_file(folder.path() / "a.pgn", kMaxOpenedPgnBytes + 1);
  EXPECT_EQ(readPgnFiles({"a.pgn"}, folder.path()), std::nullopt) << "too large";
}

}  // namespace
}  // namespace quorvel::host
