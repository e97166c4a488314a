// quorvel-gui: opens the window, or with --serve serves the same interface to a browser.

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/app/command_line.h"
#include "host/app/run_modes.h"
#include "host/app/startup_config.h"
#include "host/storage/data_folder_lock.h"

int main(int argc, char** argv) {
  using namespace quorvel::host;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto parsed = parseCommandLine(arguments);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    std::fprintf(stderr, "quorvel-gui: %s\n%s", error->message.c_str(), kUsageText);
    return 2;
  }
  const CommandLine& options = std::get<CommandLine>(parsed);
  // Under a file-size limit a save that would pass it fails like one on a full disk (the user is told and
  // the game stays in memory) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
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

  // Two programs on one data folder would overwrite each other's game: the second one hands over to the
  // running window where it can, and otherwise stops before writing anything.
  const DataFolderLock::Taken lock = DataFolderLock::take(config.storageFolder);
  if (const auto* failure = std::get_if<DataFolderLock::Failed>(&lock)) {
    std::fprintf(stderr, "errore all'avvio di Quorvel GUI: %s\n", failure->message.c_str());
    return kStartFailureStatus;
  }
  if (std::holds_alternative<DataFolderLock::Busy>(lock)) {
    if (!options.serve && !options.smoke) {
      if (const std::optional<int> status = handToRunningWindow(argc, argv)) return *status;
    }
    std::fprintf(stderr, "%s\n", kDataFolderBusyText);
    return 1;
  }
  return options.serve ? runServe(config, options) : runWindow(config, options);
}
