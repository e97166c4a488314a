/*
 * Checks how the engine launcher reads its JSON manifest, picks between a threaded and a
 * single-threaded build, and turns a built-in or a custom engine into either a LaunchPlan or a
 * user-facing error string. filesAt stands in for the file system, so the planners only see the
 * paths a test lists. The last test checks how the options an engine announces become
 * EngineLimits, and what Hash value is sent.
 */
#include "engine/engine_launch.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/engine_limits.h"

namespace quorvel::engine {
namespace {

// A threaded main build with a labelled single-threaded fallback, shared by the first two tests.
constexpr std::string_view kManifest = R"({"file":"stockfish-19-lite.js","build":"lite","threads":true,
  "fallback":{"file":"stockfish-19-lite-single.js","build":"lite-single"}})";

// Any path the map does not hold reads as Missing, so each test lists only the files that should
// exist, with the kind the planner must see.
FileProbe filesAt(std::map<std::string, FileKind> files) {
  return [files = std::move(files)](const std::string& path) {
    auto found = files.find(path);
    return found == files.end() ? FileKind::Missing : found->second;
  };
}

TEST(EngineLaunch, BuildChoice) {
  const EngineManifest manifest = *readManifest(kManifest);
  // The second argument says whether threads can run; with true and no thread count the main file
  // is chosen and no fallback is reported.
  const ChosenBuild threaded = chooseBuild(manifest, true);
  EXPECT_EQ(threaded.file, "stockfish-19-lite.js");
  EXPECT_FALSE(threaded.fallbackFrom);
  // Without threads the fallback file is used and fallbackFrom carries the main build's label,
  // "lite".
  const ChosenBuild single = chooseBuild(manifest, false);
  EXPECT_EQ(single.file, "stockfish-19-lite-single.js");
  EXPECT_EQ(single.fallbackFrom, "lite");
  EXPECT_FALSE(single.threadedOnRestart);
  // One thread asked for: the single-threaded build, which plays the same with less memory, and no word
  // of a fallback; more threads take the threaded build.
  const ChosenBuild oneThread = chooseBuild(manifest, true, 1);
  EXPECT_EQ(oneThread.file, "stockfish-19-lite-single.js");
  EXPECT_FALSE(oneThread.fallbackFrom);
  EXPECT_TRUE(oneThread.threadedOnRestart);
  EXPECT_EQ(chooseBuild(manifest, true, 2).file, "stockfish-19-lite.js");
  // A forced fallback is still reported even when only one thread was asked for, unlike the
  // voluntary one-thread case above.
  EXPECT_EQ(chooseBuild(manifest, false, 1).fallbackFrom, "lite");

  // With no fallback entry, the only file is used even where threads cannot run.
  const EngineManifest noFallback = *readManifest(R"({"file":"a.js","threads":true})");
  EXPECT_EQ(chooseBuild(noFallback, false).file, "a.js");
  const EngineManifest unlabelled =
      *readManifest(R"({"file":"a.js","threads":true,"fallback":{"file":"b.js"}})");
  // A fallback without a build label reports the main file name in fallbackFrom.
  EXPECT_EQ(chooseBuild(unlabelled, false).fallbackFrom, "a.js");
  // Rejected: empty text, a non-object, an object without "file", a non-string file, truncated
  // JSON and a lone byte that is not JSON.
  for (std::string_view bad : {"", "[]", "{}", R"({"file":3})", "{\"file\":\"a.js\"", "\xff"}) {
    EXPECT_FALSE(readManifest(bad)) << bad;
  }
}

TEST(EngineLaunch, BuiltInPlanAndItsChecks) {
  // threadedBuildRuns is false, so the fallback file is planned; the manifest's bare file names
  // are joined to the manifest's directory.
  BuiltInEngine engine{"/opt/q/engine/engine.json", std::string(kManifest), false, "/usr/bin/node"};
  const auto files = filesAt({{"/opt/q/engine/engine.json", FileKind::Regular},
                              {"/opt/q/engine/stockfish-19-lite-single.js", FileKind::Regular}});
  const LaunchOutcome outcome = planBuiltInLaunch(engine, files);
  ASSERT_TRUE(std::holds_alternative<LaunchPlan>(outcome));
  const LaunchPlan& plan = std::get<LaunchPlan>(outcome);
  // The plan runs the interpreter with a one-thread V8 pool, then the full script path.
  EXPECT_EQ(plan.arguments, (std::vector<std::string>{"/usr/bin/node", "--v8-pool-size=1",
                                                      "/opt/q/engine/stockfish-19-lite-single.js"}));
  EXPECT_EQ(plan.build, "lite-single");
  EXPECT_EQ(plan.fallbackFrom, "lite");

  // Now the threaded file is wanted, and the probe does not list it, so the result is the
  // not-found message naming that path.
  engine.threadedBuildRuns = true;
  EXPECT_EQ(
      std::get<std::string>(planBuiltInLaunch(engine, files)),
      "File dell'engine non trovato: /opt/q/engine/stockfish-19-lite.js. Esegui di nuovo «make run» per "
      "installare i file dell'engine.");
  // With no manifest text, the not-found message names the manifest itself.
  engine.manifestText.reset();
  EXPECT_TRUE(std::get<std::string>(planBuiltInLaunch(engine, files))
                  .starts_with("File dell'engine non trovato: /opt/q/engine/engine.json."));
  // The text parses, yet its file entry, which climbs out of the engine directory, gives the
  // invalid-file message rather than a not-found one.
  engine.manifestText = R"({"file":"../../bin/sh"})";
  EXPECT_EQ(std::get<std::string>(planBuiltInLaunch(engine, files)),
            "File dell'engine non valido: /opt/q/engine/engine.json.");
  // The build tree's manifest names the installed files in full.
  engine.manifestText = R"({"file":"/opt/q/engine/stockfish-19-lite.js","threads":false})";
  // An absolute file entry is used as it stands, not joined to the directory a second time.
  EXPECT_EQ(
      std::get<LaunchPlan>(
          planBuiltInLaunch(engine, filesAt({{"/opt/q/engine/engine.json", FileKind::Regular},
                                             {"/opt/q/engine/stockfish-19-lite.js", FileKind::Regular}})))
          .arguments,
      (std::vector<std::string>{"/usr/bin/node", "--v8-pool-size=1", "/opt/q/engine/stockfish-19-lite.js"}));
}

// A custom engine is run with its path as the only argument; the probe decides which of the three
// messages applies.
TEST(EngineLaunch, CustomEngine) {
  const auto files = filesAt({{"/usr/games/stockfish", FileKind::Executable},
                              {"/etc/passwd", FileKind::Regular},
                              {"/tmp", FileKind::Directory}});
  EXPECT_EQ(std::get<LaunchPlan>(planCustomLaunch("/usr/games/stockfish", files)).arguments,
            std::vector<std::string>{"/usr/games/stockfish"});
  EXPECT_EQ(std::get<std::string>(planCustomLaunch("/nope", files)), "Motore UCI non trovato: /nope.");
  EXPECT_EQ(std::get<std::string>(planCustomLaunch("/tmp", files)),
            "Il motore UCI indicato non è un file eseguibile: /tmp.");
  // A regular file that is not executable is refused as well.
  EXPECT_TRUE(std::holds_alternative<std::string>(planCustomLaunch("/etc/passwd", files)));
}

TEST(EngineLimits, FromAnnouncedOptions) {
  std::map<std::string, EngineOption, std::less<>> options;
  // With no options announced, the limits are the defaults and a requested Hash of 9999 is cut to
  // 512.
  EXPECT_EQ(limitsOf(options, 8), (EngineLimits{}));
  EXPECT_EQ(hashToSend(9999, options), 512);
  options["Hash"] = EngineOption{"Hash", "spin", "16", 1, 33554432};
  options["Threads"] = EngineOption{"Threads", "spin", "1", 1, 1024};
  options["UCI_Elo"] = EngineOption{"UCI_Elo", "spin", "1320", 1320, 3190};
  options["UCI_LimitStrength"] = EngineOption{"UCI_LimitStrength", "check", "false"};
  // The Hash option allows far more, yet hashMax stays 512; threadsMax follows the second
  // argument, here 2.
  const EngineLimits limits = limitsOf(options, 2);
  EXPECT_EQ(limits.hashMax, 512);
  EXPECT_TRUE(limits.threadsSupported);
  EXPECT_EQ(limits.threadsMax, 2);
  EXPECT_EQ(limits.eloMin, 1320);
  EXPECT_EQ(limits.eloMax, 3190);
  // limitStrength is true because the option exists, even though its default is false.
  EXPECT_TRUE(limits.limitStrength);
  // The second argument is clamped: 0 gives 1 thread and 64 gives 32.
  EXPECT_EQ(limitsOf(options, 0).threadsMax, 1);
  EXPECT_EQ(limitsOf(options, 64).threadsMax, 32);
  // An engine whose Threads option tops out at 1 is treated as not supporting threads.
  options["Threads"].max = 1;
  EXPECT_FALSE(limitsOf(options, 8).threadsSupported);
  EXPECT_EQ(limitsOf(options, 8).threadsMax, 1);
  // hashToSend clamps to the option's own range: 256 becomes its max 128, and 0 becomes its min 1.
  options["Hash"].max = 128;
  EXPECT_EQ(hashToSend(256, options), 128);
  EXPECT_EQ(hashToSend(0, options), 1);
}

}  // namespace
}  // namespace quorvel::engine
