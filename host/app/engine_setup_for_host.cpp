#include "host/app/engine_setup_for_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "core/storage/stored_value.h"
#include "host/engine/engine_manifest_location.h"
#include "host/engine/runner_capability.h"

namespace quorvel::host {
namespace {

constexpr std::int64_t kEngineStartFallbackMs = 3000;

// A manifest is a few hundred bytes; anything much larger is not one.
constexpr std::streamsize kManifestLimit = 64 * 1024;

engine::FileKind probeFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return engine::FileKind::Missing;
  if (S_ISDIR(info.st_mode)) return engine::FileKind::Directory;
  return ::access(path.c_str(), X_OK) == 0 ? engine::FileKind::Executable : engine::FileKind::Regular;
}

std::optional<std::string> readSmallFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text(static_cast<std::size_t>(kManifestLimit) + 1, '\0');
  file.read(text.data(), kManifestLimit + 1);
  if (file.gcount() > kManifestLimit) return std::nullopt;
  text.resize(static_cast<std::size_t>(file.gcount()));
  return text;
}

// The manifest's `runner`: the node the build found; plain "node" when it names none.
std::string runnerOf(const std::optional<std::string>& manifest) {
  if (manifest) {
    const core::StoredJson json = core::StoredJson::parse(*manifest, nullptr, false);
    if (json.is_object()) {
      const auto runner = json.find("runner");
      if (runner != json.end() && runner->is_string() && !runner->get<std::string>().empty()) {
        return runner->get<std::string>();
      }
    }
  }
  return "node";
}

}  // namespace

namespace {

core::EngineSetup engineSetup(bool singleThreaded) {
  core::EngineSetup setup;
  // The window's first drawing comes first; the engine follows it, or starts after this long anyway.
  setup.startAfterMs = kEngineStartFallbackMs;
  const char* chosen = std::getenv(kEngineVariable);
  if (chosen != nullptr && *chosen != '\0') {
    setup.plan = [executable = std::string(chosen)] {
      return engine::planCustomLaunch(executable, probeFile);
    };
    return setup;
  }
  setup.planChosen = [](const std::string& executable) {
    return engine::planCustomLaunch(executable, probeFile);
  };
  const std::string manifestPath = engineManifestPath().string();
  const std::string runner = runnerOf(readSmallFile(manifestPath));
  std::promise<bool> threadsUnused;
  threadsUnused.set_value(false);
  auto threaded = std::make_shared<std::shared_future<bool>>(
      singleThreaded ? threadsUnused.get_future().share() : std::async(std::launch::async, [runner] {
                                                              return probeThreadedBuild(runner);
                                                            }).share());
  setup.plan = [manifestPath, threaded] {
    engine::BuiltInEngine builtIn;
    builtIn.manifestPath = manifestPath;
    builtIn.manifestText = readSmallFile(manifestPath);
    builtIn.node = runnerOf(builtIn.manifestText);
    builtIn.threadedBuildRuns = threaded->get();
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
