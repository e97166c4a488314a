#pragma once
// Starts an engine process from an argument vector, without a shell. The child gets a socket as its
// standard input (writes to it never raise SIGPIPE in this program), pipes as its standard output and
// error, and is killed by the kernel when this program dies, however it dies.

#include <sys/types.h>

#include <string>
#include <variant>
#include <vector>

namespace quorvel::host {

struct SpawnedEngine {
  pid_t pid = 0;
  // Our ends, close-on-exec and non-blocking.
  int input = -1;
  int output = -1;
  int errors = -1;
};

// Why the process could not be started, in Italian, naming the file.
struct SpawnFailure {
  std::string detail;
};

// Must be called on a thread that lives as long as the child should: the kernel ties the child's
// death signal to the thread that started it (the program's main thread).
std::variant<SpawnedEngine, SpawnFailure> spawnEngine(const std::vector<std::string>& arguments);

}  // namespace quorvel::host
