#pragma once
// The program's command line.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::host {

struct CommandLine {
  bool help = false;
  bool version = false;
  // Serve mode instead of the window.
  bool serve = false;
  int port = 0;
  std::string bind = "127.0.0.1";
  // Open the window, exit 0 once the page reports ready, 1 after the time-out.
  bool smoke = false;
  int smokeTimeoutMs = 30000;
  // A share link given as a plain argument: its fragment ("#g=…"), opened once the page is ready.
  std::optional<std::string> sharedFragment;
  // PGN files given as plain arguments (paths as given, or the paths of file:// addresses), imported
  // together once the page is ready. Either these or a share link, not both.
  std::vector<std::string> pgnFiles;
};

struct CommandLineError {
  std::string message;
};

std::variant<CommandLine, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsageText;

}  // namespace quorvel::host
