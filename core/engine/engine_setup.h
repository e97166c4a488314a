#pragma once
// What the program gives the core to run an engine: the channel factory, how to plan a launch (asked
// again at every start, so that files installed meanwhile are found, with the "Thread" setting, which
// picks the built-in engine's build), and the machine's processor count.
// Without a factory the engine is reported as not available and everything else works.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/engine_channel.h"
#include "engine/engine_launch.h"

namespace quorvel::core {

struct EngineSetup {
  engine::EngineChannelFactory* factory = nullptr;
  std::function<engine::LaunchOutcome(int threads)> plan;
  // The machine's logical processors; 0 asks the machine.
  unsigned processors = 0;
  // How long the engine waits for a page's first drawing before it starts anyway; 0 starts it at once.
  // Starting an engine is heavy: on a small machine it would slow the window's own start.
  std::int64_t startAfterMs = 0;
  // Plans the start of an executable the user chose in the settings; null when this run's engine is
  // fixed (named by the environment), and the stored choice is then left alone.
  std::function<engine::LaunchOutcome(const std::string& executable)> planChosen;
  // Asks the user for an executable (the window's file chooser) and hears the path, or none when the
  // user cancelled. Null where nobody may choose one: a browser page must never make the program run a
  // file, so serve mode has none.
  using PickedPath = std::function<void(std::optional<std::string>)>;
  std::function<void(PickedPath)> pickExecutable;
};

}  // namespace quorvel::core
