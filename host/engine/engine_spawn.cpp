#include "host/engine/engine_spawn.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvel::host {
namespace {

struct ChildSetup {
  pid_t parent = 0;
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void prepareChild(gpointer data) {
  const auto* setup = static_cast<const ChildSetup*>(data);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the line above: the death signal would never come.
  if (getppid() != setup->parent) _exit(127);
  // Ignored signals and the signal mask survive exec; the engine starts with the defaults.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void makeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::string describe(const std::string& program, const GError* error) {
  struct stat info {};
  if (program.find('/') != std::string::npos && stat(program.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return program + " è una cartella, non un programma";
  }
  if (error->domain == G_SPAWN_ERROR) {
    switch (error->code) {
      case G_SPAWN_ERROR_NOENT:
        return program + " non esiste";
      case G_SPAWN_ERROR_ACCES:
      case G_SPAWN_ERROR_PERM:
        return program + " non è eseguibile";
      case G_SPAWN_ERROR_NOEXEC:
      case G_SPAWN_ERROR_INVAL:
        return program + " non è un programma valido";
      case G_SPAWN_ERROR_ISDIR:
        return program + " è una cartella, non un programma";
      default:
        break;
    }
  }
  return error->message;
}

}  // namespace

std::variant<SpawnedEngine, SpawnFailure> spawnEngine(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return SpawnFailure{"nessun programma indicato"};

  // Every end is made close-on-exec here rather than by GLib, whose own pipes (2.74) are not: a child
  // started meanwhile by anyone else (a web process) would keep a copy, and the engine's output would
  // never reach its end. The child's copies lose the flag when they become its standard streams.
  int input[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
    return SpawnFailure{std::string("canale non disponibile (") + std::strerror(errno) + ")"};
  }
  int output[2], errors[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    const int failed = errno;
    close(input[0]);
    close(input[1]);
    return SpawnFailure{std::string("canale non disponibile (") + std::strerror(failed) + ")"};
  }
  if (pipe2(errors, O_CLOEXEC) != 0) {
    const int failed = errno;
    for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    return SpawnFailure{std::string("canale non disponibile (") + std::strerror(failed) + ")"};
  }
  std::vector<const gchar*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  ChildSetup setup{getpid()};
  GPid pid = 0;
  GError* error = nullptr;
  // Without G_SPAWN_LEAVE_DESCRIPTORS_OPEN the child closes everything above its three streams.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH);
  const bool started = g_spawn_async_with_pipes_and_fds(nullptr, argv.data(), nullptr, flags, &prepareChild,
                                                        &setup, input[1], output[1], errors[1], nullptr,
                                                        nullptr, 0, &pid, nullptr, nullptr, nullptr, &error);
  for (const int fd : {input[1], output[1], errors[1]}) close(fd);
  if (!started) {
    for (const int fd : {input[0], output[0], errors[0]}) close(fd);
    SpawnFailure failure{describe(arguments.front(), error)};
    g_error_free(error);
    return failure;
  }
  makeNonBlocking(input[0]);
  makeNonBlocking(output[0]);
  makeNonBlocking(errors[0]);
  return SpawnedEngine{pid, input[0], output[0], errors[0]};
}

}  // namespace quorvel::host
