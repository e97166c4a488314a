#pragma once
// Whether the multi-threaded engine build can run under the manifest's runner (node): it needs worker
// threads, shared memory between them and WebAssembly threads, which every node from major version 16
// has. Asking node for its version costs one short process start (about 70 ms here), so the answer is
// probed once per run, off the logic thread, and then kept.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::host {

struct RunnerVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

inline constexpr int kThreadedBuildMinNodeMajor = 16;

// Reads node's "--version" answer ("v20.20.2", surrounding white space allowed).
std::optional<RunnerVersion> parseNodeVersion(std::string_view text);

bool runsThreadedBuild(const RunnerVersion& version);

// Runs `runner --version` (no shell) and reads the answer; false when the runner cannot be run or is too
// old.
bool probeThreadedBuild(const std::string& runner);

}  // namespace quorvel::host
