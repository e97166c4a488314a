/*
 * Creates a fresh temporary folder, writes `input` to a file there and spawns the program directly
 * with posix_spawn, with standard input read from that file and standard output and error sent to
 * two more files in the folder. After waitpid returns, both output files are read back whole, and
 * then the three files and the folder are removed. The pointer array from argvPointers points into
 * the strings from argumentVector, so that string vector must stay alive until the spawn is done.
 */
#pragma once
// Runs a program with an argument vector (no shell) and collects its exit status and output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace quorvel::testing {

struct ProcessResult {
  // Stays -1 when posix_spawn does not start the child; otherwise it holds the exit code, or 128
  // plus the signal number when a signal ended the child.
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The program and its arguments, and the null-terminated pointer array posix_spawn takes over them.
inline std::vector<std::string> argumentVector(const std::string& program,
                                               const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}
inline std::vector<char*> argvPointers(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {}) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
  // literal.
  char folderTemplate[] = "/tmp/quorvel-test-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  const std::string inPath = folder + "/in", outPath = folder + "/out", errPath = folder + "/err";
  std::ofstream(inPath, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argvStrings = argumentVector(program, args);
  std::vector<char*> argv = argvPointers(argvStrings);

  ProcessResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that exits with 3 gives 3; a child ended by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  for (const auto& path : {inPath, outPath, errPath}) unlink(path.c_str());
  rmdir(folder.c_str());
  return result;
}

}  // namespace quorvel::testing
