// quorvel-gui: opens the window, or with --serve serves the same interface to a browser.

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "host/app/command_line.h"
#include "host/app/run_modes.h"
#include "host/app/startup_config.h"

int main(int argc, char** argv) {
  using namespace quorvel::host;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto parsed = parseCommandLine(arguments);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    std::fprintf(stderr, "quorvel-gui: %s\n%s", error->message.c_str(), kUsageText);
    return 2;
  }
  const CommandLine& options = std::get<CommandLine>(parsed);
  if (options.help) {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("Quorvel GUI 1.0.0");
    return 0;
  }

  auto built = buildStartupConfigOnThread();
  if (auto* failure = std::get_if<StartupFailure>(&built)) {
    std::fprintf(stderr, "%s\n", failure->message.c_str());
    return kStartFailureStatus;
  }
  StartupConfig& config = std::get<StartupConfig>(built);
  return options.serve ? runServe(config, options) : runWindow(config, options);
}
