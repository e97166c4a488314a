// The host side of the engine launch: where the manifest lives, what the build wrote in it, and
// whether the threaded build can run under the runner.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/engine/engine_manifest_location.h"
#include "host/engine/runner_capability.h"

namespace quorvel::host {
namespace {

TEST(EngineManifestLocation, IsTheEngineFolderBesideTheProgram) {
  EXPECT_EQ(engineManifestBeside("/opt/quorvel/bin/quorvel-gui"), "/opt/quorvel/bin/engine/engine.json");
  const std::filesystem::path own = engineManifestPath();
  EXPECT_EQ(own.filename(), "engine.json");
  EXPECT_EQ(own.parent_path().parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

// The build tree's manifest beside the binary wins; an installed program finds the one under its prefix,
// wherever it is started from.
TEST(EngineManifestLocation, AnInstalledProgramFindsTheManifestUnderItsPrefix) {
  EXPECT_EQ(engineManifestInstalled("/opt/q/bin/quorvel-gui"), "/opt/q/share/quorvel-gui/engine/engine.json");
  struct Case {
    const char* program;
    std::vector<std::filesystem::path> present;
    const char* expected;
  };
  const Case cases[] = {
      {"/b/host/app/quorvel-gui", {"/b/host/app/engine/engine.json"}, "/b/host/app/engine/engine.json"},
      {"/usr/games/quorvel-gui",
       {"/usr/share/quorvel-gui/engine/engine.json"},
       "/usr/share/quorvel-gui/engine/engine.json"},
      {"/usr/bin/quorvel-gui",
       {"/usr/bin/engine/engine.json", "/usr/share/quorvel-gui/engine/engine.json"},
       "/usr/bin/engine/engine.json"},
      // Nothing there: the message names the file this program should have.
      {"/usr/local/games/quorvel-gui", {}, "/usr/local/share/quorvel-gui/engine/engine.json"},
      {"/usr/local/bin/quorvel-gui", {}, "/usr/local/share/quorvel-gui/engine/engine.json"},
      {"/b/host/app/quorvel-gui", {}, "/b/host/app/engine/engine.json"},
  };
  for (const Case& c : cases) {
    const auto exists = [&c](const std::filesystem::path& path) {
      return std::find(c.present.begin(), c.present.end(), path) != c.present.end();
    };
    EXPECT_EQ(engineManifestFor(c.program, exists), c.expected) << c.program;
  }
}

TEST(EngineManifestLocation, TheBuildWritesAManifestNamingInstalledFiles) {
  const std::filesystem::path manifestPath = engineManifestBeside(QUORVEL_GUI_PATH);
  std::ifstream in(manifestPath);
  ASSERT_TRUE(in) << manifestPath;
  const nlohmann::json manifest = nlohmann::json::parse(in);
  EXPECT_EQ(manifest.at("build"), "lite");
  EXPECT_EQ(manifest.at("threads"), true);
  EXPECT_EQ(manifest.at("fallback").at("build"), "lite-single");
  for (const nlohmann::json& build : {manifest, manifest.at("fallback")}) {
    for (const char* key : {"file", "wasm"}) {
      const std::string path = build.at(key);
      EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
      EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
  }
  const std::string runner = manifest.at("runner");
  EXPECT_EQ(access(runner.c_str(), X_OK), 0) << runner;
  // What the build learnt of its node, so that no start has to ask it.
  EXPECT_EQ(manifest.at("threadedBuildRuns"), true);
  EXPECT_TRUE(parseNodeVersion(manifest.at("runnerVersion").get<std::string>()));
}

TEST(RunnerCapability, ReadsNodeVersions) {
  struct Case {
    const char* text;
    std::optional<int> major;
  };
  const Case cases[] = {
      {"v20.20.2\n", 20},  {"  v16.0.0", 16}, {"v22.1.0-nightly20240101", 22},
      {"v8.17.0", 8},      {"20.1.0", {}},    {"v20", {}},
      {"v20.1", {}},       {"", {}},          {"vx.1.2", {}},
      {"v20.1.2junk", {}},
  };
  for (const Case& each : cases) {
    const auto version = parseNodeVersion(each.text);
    ASSERT_EQ(version.has_value(), each.major.has_value()) << each.text;
    if (version) EXPECT_EQ(version->major, *each.major) << each.text;
  }
  EXPECT_TRUE(runsThreadedBuild({16, 0, 0}));
  EXPECT_TRUE(runsThreadedBuild({20, 20, 2}));
  EXPECT_FALSE(runsThreadedBuild({15, 14, 0}));
}

// The answer of `checkThreadedBuild` and how long it took to come.
struct Heard {
  std::optional<bool> threaded;
  double seconds = 0;
};

Heard askRunner(const std::string& runner, int timeoutMs) {
  Heard heard;
  GTimer* timer = g_timer_new();
  // The check reports on the default main context, which this thread runs here.
  checkThreadedBuild(runner, timeoutMs, [&heard](bool threaded) { heard.threaded = threaded; });
  while (!heard.threaded) g_main_context_iteration(nullptr, TRUE);
  heard.seconds = g_timer_elapsed(timer, nullptr);
  g_timer_destroy(timer);
  return heard;
}

std::string script(const std::filesystem::path& folder, const char* name, const char* body) {
  const std::filesystem::path path = folder / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

TEST(RunnerCapability, AsksTheRunnerWithoutWaitingForIt) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("runner-check-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  struct Case {
    std::string runner;
    int timeoutMs;
    bool threaded;
  };
  const Case cases[] = {
      {QUORVEL_NODE_PATH, 10000, true},
      {"/nonexistent/node", 10000, false},
      {"/bin/false", 10000, false},
      {"", 10000, false},
      {script(folder, "old-node", "echo v14.21.3"), 10000, false},
      {script(folder, "babble", "echo hello"), 10000, false},
      // Answers and ends, but leaves a child behind that keeps its standard output open: the answer is
      // read at the exit, not at an end of file that would come only with the child's.
      {script(folder, "leaves-a-child", "echo v20.1.0; sleep 30 &"), 10000, true},
      // Never ends: given up on after the time-out, and killed.
      {script(folder, "hangs", "exec sleep 30"), 300, false},
  };
  for (const Case& c : cases) {
    const Heard heard = askRunner(c.runner, c.timeoutMs);
    EXPECT_EQ(heard.threaded, c.threaded) << c.runner;
    EXPECT_LT(heard.seconds, 5.0) << c.runner;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvel::host
