#pragma once
// Whether the multi-threaded engine build can run under the manifest's runner (node): it needs worker
// threads, shared memory between them and WebAssembly threads, which every node from major version 16
// has. The build records the answer in the manifest; for a manifest without it (an older one, or one
// installed for whatever node is on the PATH) node is asked for its version, once per run, in the
// background: the answer comes back as an event of the main loop, never waited for.

#include <functional>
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

inline constexpr int kRunnerCheckTimeoutMs = 10000;

// Runs `runner --version` (no shell, stdin and stderr on /dev/null, the answer written into a memory file
// rather than a pipe, so the end of the answer is the child's exit and not an end of file that a copy of
// the pipe in another process could hold back). `done` runs once on the default main context: true when
// the threaded build runs; false when the runner cannot be started, fails, answers something else, or
// has not ended after `timeoutMs` (then it is killed and a line on standard error says so).
void checkThreadedBuild(const std::string& runner, int timeoutMs, std::function<void(bool)> done);

}  // namespace quorvel::host
