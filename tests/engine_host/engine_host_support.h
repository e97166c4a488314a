#pragma once
// Helpers for the engine process tests: running the GLib loop until something happens, recording what a
// channel hands to the logic thread, and asking the system whether a process is gone.

#include <glib.h>
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_controller.h"
#include "host/engine/process_engine_channel.h"

namespace quorvel::host::testing {

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  while (!done() && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
  return done();
}

inline void spinFor(int ms) {
  spinUntil([] { return false; }, ms);
}

// Reaped, or a zombie waiting for someone else to reap it: either way it no longer runs.
inline bool processGone(pid_t pid) {
  if (kill(pid, 0) == -1 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

// What reached the logic thread.
struct Recorder {
  std::vector<std::string> lines;
  std::vector<std::string> failures;

  core::EngineChannelHandlers handlers() {
    return {.onLine = [this](std::string line) { lines.push_back(std::move(line)); },
            .onFailure =
                [this](const engine::ChannelFailure& failure) {
                  failures.push_back(engine::EngineController::failureText(failure));
                }};
  }
  bool saw(const std::string& line) const {
    for (const std::string& each : lines) {
      if (each == line) return true;
    }
    return false;
  }
  bool sawPrefix(const std::string& prefix) const {
    for (const std::string& each : lines) {
      if (each.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

// Runs every event at once, as the logic gate does while no question is open.
inline LogicDispatch runAtOnce() {
  return [](std::function<void()> task) { task(); };
}

inline std::vector<std::string> scripted(const std::string& mode) {
  return {QUORVEL_SCRIPTED_UCI, mode};
}

}  // namespace quorvel::host::testing
