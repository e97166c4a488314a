#include "host/engine/runner_capability.h"

#include <glib.h>

#include <charconv>

namespace quorvel::host {
namespace {

bool readNumber(std::string_view& text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool readDot(std::string_view& text) {
  if (text.empty() || text.front() != '.') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<RunnerVersion> parseNodeVersion(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  text = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
  if (text.empty() || text.front() != 'v') return std::nullopt;
  text.remove_prefix(1);
  RunnerVersion version;
  if (!readNumber(text, version.major) || !readDot(text) || !readNumber(text, version.minor) ||
      !readDot(text) || !readNumber(text, version.patch)) {
    return std::nullopt;
  }
  // Pre-release and build suffixes ("-nightly…") are allowed after the three numbers.
  if (!text.empty() && text.front() != '-' && text.front() != '+') return std::nullopt;
  return version;
}

bool runsThreadedBuild(const RunnerVersion& version) {
  return version.major >= kThreadedBuildMinNodeMajor;
}

bool probeThreadedBuild(const std::string& runner) {
  if (runner.empty()) return false;
  const gchar* argv[] = {runner.c_str(), "--version", nullptr};
  gchar* out = nullptr;
  gint status = 0;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr, &out, nullptr,
                    &status, nullptr)) {
    return false;
  }
  const std::optional<RunnerVersion> version =
      g_spawn_check_wait_status(status, nullptr) ? parseNodeVersion(out != nullptr ? out : "") : std::nullopt;
  g_free(out);
  return version && runsThreadedBuild(*version);
}

}  // namespace quorvel::host
