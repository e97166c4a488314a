#pragma once
// What the program needs before it opens anything: the per-run key, the packed files and where stored
// values live. Built on a thread of its own with an 8 MiB stack while the main thread waits.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "host/resources/packed_resources.h"

namespace quorvel::host {

struct StartupConfig {
  std::string key;
  std::unique_ptr<PackedResources> files;
  std::filesystem::path storageFolder;
  std::uint64_t storageQuotaBytes = 0;
};

struct StartupFailure {
  std::string message;
  // The configuration thread itself could not be created.
  bool noThread = false;
};

std::variant<StartupConfig, StartupFailure> buildStartupConfig();
// The same, on a new thread with an 8 MiB stack.
std::variant<StartupConfig, StartupFailure> buildStartupConfigOnThread();

}  // namespace quorvel::host
