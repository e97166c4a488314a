/*
 * Spawns the runner with "--version" and lets the main loop hear the answer, never blocking on it.
 * checkThreadedBuild fills a heap RunnerCheck and starts the child, whose standard output is a
 * memory file. childEnded reads that file once the child has been reaped and parses it with
 * parseNodeVersion. giveUp kills a child that is too slow. Whichever reports first clears `done`,
 * so the caller's callback runs once, and the RunnerCheck is freed by whichever callback holds it
 * last.
 */
#include "host/engine/runner_capability.h"

#include <glib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <utility>

#include "host/storage/unique_fd.h"

namespace quorvel::host {
namespace {

// std::from_chars stops at the first non-digit, and the parsed digits are consumed from `text`. An
// empty or non-numeric start, or a value too large for int, fails without consuming anything.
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

// Worked example: "  v20.20.2\n" is trimmed to "v20.20.2", then the 'v' is dropped and 20, '.',
// 20, '.', 2 are read, leaving nothing. "v22.0.0-nightly" is accepted as 22.0.0. "v20.1" fails at
// the missing second dot.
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
  // For example, v16.0.0 gives true and v15.14.0 gives false; only the major number counts.
  return version.major >= kThreadedBuildMinNodeMajor;
}

namespace {

// "v20.20.2\n" and some room for a longer build name.
constexpr std::size_t kAnswerLimit = 256;

// `timer` is 0 once no timeout source is pending. `parent` is recorded just before spawning so
// that the child can compare it.
struct RunnerCheck {
  std::string runner;
  std::function<void(bool)> done;
  UniqueFd answer;
  GPid pid = 0;
  guint timer = 0;
  pid_t parent = 0;

  void report(bool threaded) {
    // std::exchange empties `done` before calling it, so a second report, from giveUp and then
    // childEnded, does nothing.
    if (auto heard = std::exchange(done, nullptr)) heard(threaded);
  }
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void prepareChild(gpointer data) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent already died before the death signal was armed, getppid no longer matches and
  // the child leaves at once instead of running orphaned.
  if (getppid() != static_cast<const RunnerCheck*>(data)->parent) _exit(127);
}

bool startCheck(RunnerCheck& check) {
  const gchar* argv[] = {check.runner.c_str(), "--version", nullptr};
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  check.parent = getpid();
  GError* error = nullptr;
  const bool started = g_spawn_async_with_pipes_and_fds(nullptr, argv, nullptr, flags, &prepareChild, &check,
                                                        -1, check.answer.get(), -1, nullptr, nullptr, 0,
                                                        &check.pid, nullptr, nullptr, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return started;
}

std::string answerOf(int fd) {
  std::string text(kAnswerLimit, '\0');
  // pread reads from offset 0 no matter where the child's writes left the shared file offset. An
  // answer longer than kAnswerLimit is cut there, and an empty or failed read gives "".
  const ssize_t got = pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

// Runs from the idle source when nothing was spawned, and frees the check after reporting false.
gboolean finishUnstarted(gpointer data) {
  std::unique_ptr<RunnerCheck>(static_cast<RunnerCheck*>(data))->report(false);
  return G_SOURCE_REMOVE;
}

gboolean giveUp(gpointer data) {
  auto* check = static_cast<RunnerCheck*>(data);
  // Cleared because returning G_SOURCE_REMOVE removes this source, so childEnded must not remove
  // it again.
  check->timer = 0;
  std::fprintf(stderr,
               "quorvel-gui: %s --version did not answer in time; the single-threaded engine build is used\n",
               check->runner.c_str());
  kill(check->pid, SIGKILL);
  check->report(false);  // the child watch still reaps it
  return G_SOURCE_REMOVE;
}

void childEnded(GPid pid, gint status, gpointer data) {
  std::unique_ptr<RunnerCheck> check(static_cast<RunnerCheck*>(data));
  g_spawn_close_pid(pid);
  // A pending timeout is removed so that giveUp never runs on the check freed at the end of this
  // call.
  if (check->timer != 0) g_source_remove(check->timer);
  // Already reported by giveUp, so only the reap and the free remain.
  if (!check->done) return;
  // Only a normal exit with status 0 lets the answer be parsed; any other end, including the
  // SIGKILL from giveUp, counts as false.
  const std::optional<RunnerVersion> version = g_spawn_check_wait_status(status, nullptr)
                                                   ? parseNodeVersion(answerOf(check->answer.get()))
                                                   : std::nullopt;
  check->report(version && runsThreadedBuild(*version));
}

}  // namespace

void checkThreadedBuild(const std::string& runner, int timeoutMs, std::function<void(bool)> done) {
  auto check = std::make_unique<RunnerCheck>();
  check->runner = runner;
  check->done = std::move(done);
  check->answer = UniqueFd(memfd_create("runner-version", MFD_CLOEXEC));
  if (runner.empty() || !check->answer.valid() || !startCheck(*check)) {
    // Heard from the loop all the same, never from inside this call.
    g_idle_add_full(G_PRIORITY_DEFAULT, finishUnstarted, check.release(), nullptr);
    return;
  }
  RunnerCheck* owned = check.release();  // the child watch owns it from here on
  // A negative timeout is clamped to 0, which makes the timeout fire on the loop's next pass.
  owned->timer = g_timeout_add(static_cast<guint>(std::max(timeoutMs, 0)), giveUp, owned);
  g_child_watch_add(owned->pid, childEnded, owned);
}

}  // namespace quorvel::host
