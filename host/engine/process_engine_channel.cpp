/*
 * Runs an engine as a child process and turns its standard output into lines for the core. The
 * factory spawns the process and makes a shared State. Each GLib source (fd watch, timer, child
 * watch, idle) holds its own heap copy of the State handle, released by dropHandle, so State
 * outlives the ProcessEngineChannel for as long as any source can fire. Lines and failures are not
 * handled on the spot: deliver and report pass them to the logic dispatch, and each handler is
 * skipped if terminate ran in the meantime. settle holds a failure back until both the exit and
 * the end of output are known.
 */
#include "host/engine/process_engine_channel.h"

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <variant>

#include "host/engine/engine_spawn.h"
#include "host/engine/line_splitter.h"

namespace quorvel::host {

namespace {

// One read takes at most 64 KiB into a stack buffer in readOutput.
constexpr std::size_t kReadChunk = 64 * 1024;
// Per wake-up of the loop, so that a flood of output never starves the window.
constexpr std::size_t kReadBudget = 1024 * 1024;
// The end of standard error kept for the failure message.
constexpr std::size_t kErrorTailBytes = 1024;
// The shown error line is cut to 200 bytes before it is made valid UTF-8. A character split by the
// cut is repaired by g_utf8_make_valid.
constexpr std::size_t kErrorLineShown = 200;

using Handle = std::shared_ptr<ProcessEngineChannel::State>;

// The destroy notify of every source: deleting the heap Handle drops that source's reference to
// State.
void dropHandle(void* data) {
  std::unique_ptr<Handle>(static_cast<Handle*>(data));
}

// Resetting to -1 makes a second call do nothing, so a descriptor is never closed twice.
void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// An id of 0 means no source, so repeated removal is harmless.
void removeSource(unsigned& id) {
  if (id != 0) g_source_remove(id);
  id = 0;
}

// The last non-empty line of what the engine wrote to standard error, made valid UTF-8 and short.
std::string lastErrorLine(const std::string& tail) {
  std::string_view text = tail;
  // Example: the tail "ok\nboom\n \n" loses its trailing newlines and spaces, then keeps what
  // follows the last '\n': "boom".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  const std::size_t start = text.find_last_of('\n');
  if (start != std::string_view::npos) text.remove_prefix(start + 1);
  if (text.size() > kErrorLineShown) text = text.substr(0, kErrorLineShown);
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string line = valid;
  g_free(valid);
  return line;
}

engine::ChannelFailure processFailure(std::string detail) {
  return engine::ChannelFailure{engine::ChannelFailure::Kind::ProcessFailed, std::move(detail)};
}

// How the process ended, with the last line it wrote to standard error.
std::string describeExit(int status, const std::string& errorTail) {
  std::string message;
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    message = "terminato dal segnale " + std::to_string(signal);
    // sigabbrev_np gives the name without "SIG", so signal 9 adds " (SIGKILL)".
    if (const char* name = sigabbrev_np(signal)) message += std::string(" (SIG") + name + ")";
  } else {
    message = "uscito con codice " + std::to_string(WEXITSTATUS(status));
  }
  const std::string detail = lastErrorLine(errorTail);
  if (!detail.empty()) message += ": " + detail;
  return message;
}

}  // namespace

struct ProcessEngineChannel::State {
  State(LogicDispatch dispatch, ProcessChannelLimits limits, core::EngineChannelHandlers handlers)
      : dispatch(std::move(dispatch)),
        limits(limits),
        handlers(std::move(handlers)),
        splitter(limits.maxLineBytes) {}

  LogicDispatch dispatch;
  ProcessChannelLimits limits;
  core::EngineChannelHandlers handlers;
  LineSplitter splitter;
  std::weak_ptr<State> self;
  // Raised when the child watch is added and lowered when it fires.
  std::shared_ptr<std::size_t> unreaped;  // the factory's count of processes not reaped yet

  pid_t pid = 0;
  int input = -1, output = -1, errors = -1;
  unsigned inputWatch = 0, outputWatch = 0, errorWatch = 0, childWatch = 0, killTimer = 0, settleTimer = 0;
  std::string unsent;
  std::string errorTail;
  engine::ChannelFailure startFailure;
  bool exited = false;
  int exitStatus = 0;
  bool outputClosed = false;
  // The program ended the conversation: no handler runs any more.
  bool terminated = false;
  // A failure was found (its report may still wait for the logic thread).
  bool failed = false;

  // Null only if nothing owns State any more. begin and failLater depend on self being set first.
  Handle handle() const { return self.lock(); }
  bool open() const { return !terminated && !failed; }

  void begin(SpawnedEngine spawned);
  void send(std::string_view line);
  void terminate();

  void flush();
  void readOutput();
  void readErrors();
  void onExit(int status);
  void settle();
  void fail(engine::ChannelFailure failure);
  void failLater(engine::ChannelFailure failure);
  void report(engine::ChannelFailure failure);
  void closeStreams();
  void deliver(std::string line);

  unsigned watchFd(int fd, GIOCondition condition, GUnixFDSourceFunc callback);
  unsigned timer(std::chrono::milliseconds delay, GSourceFunc callback);
};

unsigned ProcessEngineChannel::State::watchFd(int fd, GIOCondition condition, GUnixFDSourceFunc callback) {
  // Each source gets its own heap copy of the handle, freed by dropHandle when the source is
  // destroyed.
  return g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, condition, callback, new Handle(handle()), &dropHandle);
}

unsigned ProcessEngineChannel::State::timer(std::chrono::milliseconds delay, GSourceFunc callback) {
  return g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), callback,
                            new Handle(handle()), &dropHandle);
}

void ProcessEngineChannel::State::begin(SpawnedEngine spawned) {
  pid = spawned.pid;
  input = spawned.input;
  output = spawned.output;
  errors = spawned.errors;
  const auto in = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);
  outputWatch = watchFd(
      output, in, +[](int, GIOCondition, void* data) -> gboolean {
        // The local copy keeps State alive through the call, even if readOutput removes this
        // source and its handle is dropped.
        const Handle state = *static_cast<Handle*>(data);
        state->readOutput();
        // readOutput zeroes outputWatch when it closes the pipe, and the source is then removed.
        return state->outputWatch != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      });
  errorWatch = watchFd(
      errors, in, +[](int, GIOCondition, void* data) -> gboolean {
        const Handle state = *static_cast<Handle*>(data);
        state->readErrors();
        return state->errorWatch != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      });
  // Raised before the watch exists, so the count covers this process until its status is
  // collected.
  ++*unreaped;
  childWatch = g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      +[](GPid, int status, void* data) {
        const Handle state = *static_cast<Handle*>(data);
        // A child watch fires once, so its id is cleared before onExit runs.
        state->childWatch = 0;
        --*state->unreaped;
        state->onExit(status);
      },
      new Handle(handle()), &dropHandle);
}

void ProcessEngineChannel::State::send(std::string_view line) {
  // Nothing is queued after a failure or terminate, or once the input end has been closed.
  if (!open() || input < 0) return;
  unsent.append(line);
  unsent.push_back('\n');
  // While a watch waits for room, the new bytes just join unsent and go out on its next call,
  // after the older ones.
  if (inputWatch == 0) flush();
}

void ProcessEngineChannel::State::flush() {
  while (!unsent.empty()) {
    // MSG_NOSIGNAL keeps a closed engine end from raising SIGPIPE here. MSG_DONTWAIT keeps the
    // loop from blocking on a full socket.
    const ssize_t written = ::send(input, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written > 0) {
      unsent.erase(0, static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // The socket is full, so it waits for G_IO_OUT and keeps the rest in unsent. At most one watch
    // is added.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (inputWatch == 0) {
        inputWatch = watchFd(
            input, static_cast<GIOCondition>(G_IO_OUT | G_IO_HUP | G_IO_ERR),
            +[](int, GIOCondition, void* data) -> gboolean {
              const Handle state = *static_cast<Handle*>(data);
              state->flush();
              return state->inputWatch != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            });
      }
      return;
    }
    // The engine no longer reads (it is ending): what it would not take is dropped; its exit reports.
    unsent.clear();
    break;
  }
  // Reached when everything was sent or dropped: there is nothing left to wait for.
  removeSource(inputWatch);
}

void ProcessEngineChannel::State::readOutput() {
  std::array<char, kReadChunk> buffer;
  // With 64 KiB chunks this allows at most 16 reads per wake-up. Data left unread makes the watch
  // fire again on the next loop pass.
  std::size_t budget = kReadBudget;
  while (output >= 0 && budget > 0) {
    const ssize_t got = read(output, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // A read of 0 (end of file) or any other error counts as the end of output.
    if (got <= 0) {
      outputClosed = true;
      removeSource(outputWatch);
      closeFd(output);
      settle();
      return;
    }
    budget -= std::min(budget, static_cast<std::size_t>(got));
    // Returning open() stops the splitter once a failure or terminate has happened, so the rest of
    // the chunk yields no more lines.
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), [this](std::string line) {
      deliver(std::move(line));
      return open();
    });
  }
}

void ProcessEngineChannel::State::deliver(std::string line) {
  // The line runs later on the logic side. The captured handle keeps State alive until then, and
  // terminated is checked at that time.
  dispatch([state = handle(), line = std::move(line)]() mutable {
    if (!state->terminated && state->handlers.onLine) state->handlers.onLine(std::move(line));
  });
}

void ProcessEngineChannel::State::readErrors() {
  std::array<char, 4096> buffer;
  while (errors >= 0) {
    const ssize_t got = read(errors, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      removeSource(errorWatch);
      closeFd(errors);
      return;
    }
    errorTail.append(buffer.data(), static_cast<std::size_t>(got));
    // Trimmed only when it passes 2048 bytes, to the last 1024. Example: 1500 + 4096 = 5596, so
    // 1024 are kept.
    if (errorTail.size() > 2 * kErrorTailBytes) errorTail.erase(0, errorTail.size() - kErrorTailBytes);
  }
}

void ProcessEngineChannel::State::onExit(int status) {
  exited = true;
  exitStatus = status;
  g_spawn_close_pid(pid);
  // The process has been reaped, so a late SIGKILL could hit another process that got the same
  // pid.
  removeSource(killTimer);
  settle();
}

// A failure is reported once both the exit and the end of the output are known, so that every line the
// engine wrote before it ended is delivered first. Either one alone waits a little for the other.
void ProcessEngineChannel::State::settle() {
  if (!open()) {
    // After terminate or a failure there is nothing to report. An exit only closes whatever is
    // still open.
    if (exited) closeStreams();
    return;
  }
  if (exited && outputClosed) {
    // Stderr is drained first so that its last line reaches the message.
    if (errors >= 0) readErrors();
    fail(processFailure(describeExit(exitStatus, errorTail)));
    return;
  }
  // At most one settle timer runs at a time. Whichever of exit and end of output comes second
  // settles directly.
  if (settleTimer != 0) return;
  settleTimer = timer(
      limits.settleTime, +[](void* data) -> gboolean {
        const Handle state = *static_cast<Handle*>(data);
        state->settleTimer = 0;
        if (!state->open()) return G_SOURCE_REMOVE;
        if (state->exited) {
          state->fail(processFailure(describeExit(state->exitStatus, state->errorTail)));
        } else {
          // The output ended but the process did not: the failure is reported and the process
          // killed. Its later exit only cleans up, because open() is false by then.
          state->fail(processFailure("il processo ha chiuso la sua uscita"));
          kill(state->pid, SIGKILL);
        }
        return G_SOURCE_REMOVE;
      });
}

void ProcessEngineChannel::State::fail(engine::ChannelFailure failure) {
  // Only the first failure is reported. Any later call, or one after terminate, does nothing.
  if (!open()) return;
  failed = true;
  closeStreams();
  report(std::move(failure));
}

// For a start that failed: from the loop, never before `start` returns.
void ProcessEngineChannel::State::failLater(engine::ChannelFailure failure) {
  // Kept in a member because the idle callback carries only the handle.
  failed = true;
  startFailure = std::move(failure);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](void* data) -> gboolean {
        const Handle state = *static_cast<Handle*>(data);
        state->report(std::move(state->startFailure));
        return G_SOURCE_REMOVE;
      },
      new Handle(handle()), &dropHandle);
}

void ProcessEngineChannel::State::report(engine::ChannelFailure failure) {
  // Posted to the logic dispatch. onFailure is skipped if terminate happened before it runs.
  dispatch([state = handle(), failure = std::move(failure)]() mutable {
    if (!state->terminated && state->handlers.onFailure) state->handlers.onFailure(std::move(failure));
  });
}

void ProcessEngineChannel::State::closeStreams() {
  removeSource(inputWatch);
  removeSource(outputWatch);
  removeSource(errorWatch);
  // killTimer and childWatch are left running, so a terminated process can still be killed and
  // reaped.
  removeSource(settleTimer);
  closeFd(input);
  closeFd(output);
  closeFd(errors);
  unsent.clear();
}

void ProcessEngineChannel::State::terminate() {
  if (terminated) return;
  terminated = true;
  closeStreams();
  // pid 0 means the spawn failed. An exited process has been reaped, and signalling its pid could
  // reach another process.
  if (pid == 0 || exited) return;
  kill(pid, SIGTERM);
  // The child watch keeps this state until the process is reaped; SIGKILL follows if it lingers.
  killTimer = timer(
      limits.killGrace, +[](void* data) -> gboolean {
        const Handle state = *static_cast<Handle*>(data);
        state->killTimer = 0;
        if (!state->exited) kill(state->pid, SIGKILL);
        return G_SOURCE_REMOVE;
      });
}

ProcessEngineChannel::~ProcessEngineChannel() {
  // Destroying the channel stops the engine. State lives on through its sources until the child is
  // reaped.
  terminate();
}

void ProcessEngineChannel::send(std::string_view line) {
  state_->send(line);
}

void ProcessEngineChannel::terminate() {
  state_->terminate();
}

pid_t ProcessEngineChannel::processId() const {
  return state_->pid;
}

std::unique_ptr<core::EngineChannel> ProcessEngineChannelFactory::start(
    const std::vector<std::string>& arguments, core::EngineChannelHandlers handlers) {
  return startProcess(arguments, std::move(handlers));
}

std::unique_ptr<ProcessEngineChannel> ProcessEngineChannelFactory::startProcess(
    const std::vector<std::string>& arguments, core::EngineChannelHandlers handlers) {
  auto state = std::make_shared<ProcessEngineChannel::State>(dispatch_, limits_, std::move(handlers));
  // Must come before begin or failLater, whose sources take their handles from self.
  state->self = state;
  state->unreaped = unreaped_;
  auto spawned = spawnEngine(arguments);
  if (auto* engine = std::get_if<SpawnedEngine>(&spawned)) {
    state->begin(*engine);
  } else {
    // Reported from an idle callback, so onFailure never runs inside start, before the caller
    // holds the channel.
    state->failLater(engine::ChannelFailure{engine::ChannelFailure::Kind::StartFailed,
                                            std::get<SpawnFailure>(spawned).detail});
  }
  return std::make_unique<ProcessEngineChannel>(std::move(state));
}

}  // namespace quorvel::host
