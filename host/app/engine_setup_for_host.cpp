#include "host/app/engine_setup_for_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/storage/stored_value.h"
#include "host/engine/engine_manifest_location.h"
#include "host/engine/runner_capability.h"
#include "host/storage/whole_file.h"

namespace quorvel::host {
namespace {

constexpr std::int64_t kEngineStartFallbackMs = 3000;

// A manifest is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kManifestLimit = 64 * 1024;

engine::FileKind probeFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return engine::FileKind::Missing;
  if (S_ISDIR(info.st_mode)) return engine::FileKind::Directory;
  return ::access(path.c_str(), X_OK) == 0 ? engine::FileKind::Executable : engine::FileKind::Regular;
}

std::optional<std::string> readSmallFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return readWholeFile(path, kManifestLimit);
}

// The manifest's `runner`: the node the build found; plain "node" when it names none.
std::string runnerOf(const core::StoredJson& manifest) {
  if (manifest.is_object()) {
    const auto runner = manifest.find("runner");
    if (runner != manifest.end() && runner->is_string() && !runner->get<std::string>().empty()) {
      return runner->get<std::string>();
    }
  }
  return "node";
}

// Whether the build found that its runner runs the threaded build; none when the manifest does not say.
std::optional<bool> recordedThreads(const core::StoredJson& manifest) {
  if (!manifest.is_object()) return std::nullopt;
  const auto runs = manifest.find("threadedBuildRuns");
  if (runs == manifest.end() || !runs->is_boolean()) return std::nullopt;
  return runs->get<bool>();
}

core::StoredJson parsed(const std::optional<std::string>& text) {
  return text ? core::StoredJson::parse(*text, nullptr, false) : core::StoredJson();
}

}  // namespace

namespace {

core::EngineSetup engineSetup(bool singleThreaded) {
  core::EngineSetup setup;
  // The window's first drawing comes first; the engine follows it, or starts after this long anyway.
  setup.startAfterMs = kEngineStartFallbackMs;
  const char* chosen = std::getenv(kEngineVariable);
  if (chosen != nullptr && *chosen != '\0') {
    setup.plan = [executable = std::string(chosen)](int) {
      return engine::planCustomLaunch(executable, probeFile);
    };
    return setup;
  }
  setup.planChosen = [](const std::string& executable) {
    return engine::planCustomLaunch(executable, probeFile);
  };
  const std::string manifestPath = engineManifestPath().string();
  // What asking the runner found, for a manifest that does not record it; none until it answers.
  auto asked = std::make_shared<std::optional<bool>>();
  const core::StoredJson manifest = parsed(readSmallFile(manifestPath));
  if (!singleThreaded && !recordedThreads(manifest)) {
    // Asked now, in the background: the engine starts after the window's first drawing, by which time
    // the answer is long in. A start before it takes the single-threaded build, which runs anywhere.
    checkThreadedBuild(runnerOf(manifest), kRunnerCheckTimeoutMs,
                       [asked](bool threaded) { *asked = threaded; });
  }
  setup.plan = [manifestPath, asked, singleThreaded](int threads) {
    engine::BuiltInEngine builtIn;
    builtIn.manifestPath = manifestPath;
    builtIn.manifestText = readSmallFile(manifestPath);
    const core::StoredJson read = parsed(builtIn.manifestText);
    builtIn.node = runnerOf(read);
    builtIn.threadedBuildRuns = !singleThreaded && recordedThreads(read).value_or(asked->value_or(false));
    builtIn.threads = threads;
    return engine::planBuiltInLaunch(builtIn, probeFile);
  };
  return setup;
}

}  // namespace

core::EngineSetup engineSetupForHost() {
  return engineSetup(false);
}

core::EngineSetup singleThreadedEngineSetupForHost() {
  return engineSetup(true);
}

}  // namespace quorvel::host
