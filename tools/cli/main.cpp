// quorvel: the program's rules, records and formats from the command line, without a window.

#include <iostream>
#include <string_view>

#include "tools/cli/commands.h"
#include "tools/cli/usage_text.h"

namespace {

// name is matched exactly against argv[1]. run receives the remaining arguments and returns the
// exit code.
struct Command {
  std::string_view name;
  int (*run)(const quorvel::cli::Args&, quorvel::cli::Streams);
};

// The table is searched in order, and the first matching name runs.
constexpr Command kCommands[] = {
    {"perft", quorvel::cli::perftCommand}, {"fen-check", quorvel::cli::fenCheckCommand},
    {"san", quorvel::cli::sanCommand},     {"pgn", quorvel::cli::pgnCommand},
    {"link", quorvel::cli::linkCommand},   {"image", quorvel::cli::imageCommand},
    {"gif", quorvel::cli::gifCommand},     {"review", quorvel::cli::reviewCommand}, {"db", quorvel::cli::dbCommand},
};

}  // namespace

int main(int argc, char** argv) {
  const quorvel::cli::Streams io{std::cin, std::cout, std::cerr};
  // With no command, the usage text goes to standard error with exit code 2. An explicit help
  // request prints it to standard output with exit code 0.
  if (argc < 2) {
    std::cerr << quorvel::cli::kUsage;
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << quorvel::cli::kUsage;
    return 0;
  }
  // The arguments start at argv[2], so the command name is not included.
  const quorvel::cli::Args args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (command.name == name) return command.run(args, io);
  }
  std::cerr << "quorvel: unknown command '" << name << "'\n" << quorvel::cli::kUsage;
  return 2;
}
