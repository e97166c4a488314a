// A writer killed at random moments must leave the key holding one whole value it wrote.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/temp_folder.h"
#include "host/storage/file_key_value_store.h"

namespace quorvel::host {
namespace {

// The key whose value the writer keeps replacing.
constexpr const char* kKey = "qvgui.archive.v1";

// About a megabyte of JSON, different for each tag, so a torn write would mix or cut them.
std::string largeJson(char tag, int entries) {
  nlohmann::json array = nlohmann::json::array();
  for (int i = 0; i < entries; ++i)
    array.push_back({{"id", std::string(1, tag) + std::to_string(i)}, {"pgn", std::string(90, tag)}});
  return array.dump();
}

// A file named with the ".tmp-" prefix is a write that has not been renamed into place yet.
bool hasTemporaryFiles(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().native().starts_with(".tmp-")) return true;
  }
  return false;
}

TEST(FileKeyValueStoreCrash, AKilledWriterLeavesTheOldOrTheNewValueNeverATornOne) {
  testing::TempFolder temp;
  const std::string initial = largeJson('i', 100);
  // The two values differ in size and content, so a cut or mixed value matches neither.
  const std::string values[] = {largeJson('a', 9000), largeJson('b', 11000)};
  ASSERT_TRUE(FileKeyValueStore(temp.path()).write(kKey, initial));

  // The seed goes into the trace, so a failing round can be replayed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The kill lands between 0.5 and 40 ms after the fork.
  std::uniform_int_distribution<int> killAfterUs(500, 40000);

  int killedMidWrite = 0;
  for (int round = 0; round < 8; ++round) {
    // The child writes the two values alternately until it is killed. _exit skips the exit
    // handlers and the test framework's teardown in the child.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      FileKeyValueStore store(temp.path());
      for (int i = 0; i < 1'000'000; ++i) store.write(kKey, values[i % 2]);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // A leftover temporary file shows that the kill landed during a write.
    if (hasTemporaryFiles(temp.path())) ++killedMidWrite;

    // A new store over the folder removes leftovers, as the check below shows, before the value is
    // read.
    FileKeyValueStore restarted(temp.path());
    const auto stored = restarted.read(kKey);
    ASSERT_TRUE(stored) << "round " << round;
    EXPECT_TRUE(*stored == initial || *stored == values[0] || *stored == values[1])
        << "round " << round << ": " << stored->size() << " bytes";
    EXPECT_TRUE(nlohmann::json::accept(*stored));
    EXPECT_FALSE(hasTemporaryFiles(temp.path()));
  }
  // Reports how many rounds actually interrupted a write.
  RecordProperty("killedMidWrite", killedMidWrite);
}

}  // namespace
}  // namespace quorvel::host
