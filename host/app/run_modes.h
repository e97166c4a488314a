#pragma once
// The two ways the program runs: the desktop window, and serve mode for an ordinary browser.

#include <optional>

#include "host/app/command_line.h"
#include "host/app/startup_config.h"

namespace quorvel::host {

// Exit status 101 with "errore all'avvio di Quorvel GUI" when the window cannot be opened.
int runWindow(StartupConfig& config, const CommandLine& options);
// Exit status 2 when the address or port cannot be used.
int runServe(StartupConfig& config, const CommandLine& options);

inline constexpr int kStartFailureStatus = 101;

// Hands this start's command line (its link or PGN files, with its working folder) to the window already
// open on the session bus, which comes to the front; its answer is this program's exit status. None when
// there is no session bus or no such window.
std::optional<int> handToRunningWindow(int argc, char** argv);

}  // namespace quorvel::host
