#pragma once
// Subcommands of the `quorvel` command-line tool. Each takes its own arguments (after the
// subcommand name) and returns the process exit status: 0 success, 1 failure, 2 usage error.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};
using Args = std::vector<std::string>;

// The whole content of a file, or of standard input for "-"; none after the reason went to `io.err`.
std::optional<std::string> readInput(const std::string& path, Streams io);

int perftCommand(const Args& args, Streams io);
int fenCheckCommand(const Args& args, Streams io);
int sanCommand(const Args& args, Streams io);
int pgnCommand(const Args& args, Streams io);
int linkCommand(const Args& args, Streams io);
int imageCommand(const Args& args, Streams io);
int gifCommand(const Args& args, Streams io);
int reviewCommand(const Args& args, Streams io);
int dbCommand(const Args& args, Streams io);

// Reports a usage error for `command` and returns 2.
int usageError(Streams io, const std::string& command, const std::string& problem);

}  // namespace quorvel::cli
