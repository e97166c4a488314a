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

  int input[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
    return SpawnFailure{std::string("canale non disponibile (") + std::strerror(errno) + ")"};
  }
  std::vector<const gchar*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  ChildSetup setup{getpid()};
  GPid pid = 0;
  int output = -1, errors = -1;
  GError* error = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH);
  const bool started =
      g_spawn_async_with_pipes_and_fds(nullptr, argv.data(), nullptr, flags, &prepareChild, &setup, input[1],
                                       -1, -1, nullptr, nullptr, 0, &pid, nullptr, &output, &errors, &error);
  close(input[1]);
  if (!started) {
    close(input[0]);
    SpawnFailure failure{describe(arguments.front(), error)};
    g_error_free(error);
    return failure;
  }
  makeNonBlocking(input[0]);
  makeNonBlocking(output);
  makeNonBlocking(errors);
  return SpawnedEngine{pid, input[0], output, errors};
}

}  // namespace quorvel::host
