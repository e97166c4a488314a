#pragma once
// What a command line asks the running program to open: its share link, or the games of its PGN files.
// Used at start and when a second start hands its command line to the open window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/app/command_line.h"
#include "host/app/core_runtime.h"

namespace quorvel::host {

// More than this, all files together, is not a PGN file anybody means to open.
inline constexpr std::uintmax_t kMaxOpenedPgnBytes = std::uintmax_t{64} << 20;

// The texts of the files (relative paths are taken from `folder`), joined with an empty line between
// them; none when one of them cannot be read, is not a regular file or the whole is too large.
std::optional<std::string> readPgnFiles(const std::vector<std::string>& paths,
                                        const std::filesystem::path& folder);

// Reads the files now and opens the link or the files' games once a page is ready (at once when one is).
void openFromCommandLine(CoreRuntime& runtime, const CommandLine& options,
                         const std::filesystem::path& folder);

}  // namespace quorvel::host
