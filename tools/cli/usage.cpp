/*
 * Prints a command's problem and the whole usage to the error stream, returning status 2.
 */
#include <ostream>

#include "tools/cli/commands.h"
#include "tools/cli/usage_text.h"

namespace quorvel::cli {

int usageError(Streams io, const std::string& command, const std::string& problem) {
  io.err << "quorvel " << command << ": " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace quorvel::cli
