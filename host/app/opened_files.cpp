/*
 * Turns a command line's share fragment or PGN file list into work queued on the core runtime. The
 * files are read and joined at once, and the controller is called only when the runtime runs the
 * queued task.
 */
#include "host/app/opened_files.h"

#include <system_error>

#include "core/controller/pgn_file_import.h"
#include "host/storage/whole_file.h"

namespace quorvel::host {

std::optional<std::string> readPgnFiles(const std::vector<std::string>& paths,
                                        const std::filesystem::path& folder) {
  std::string joined;
  for (const std::string& name : paths) {
    const std::filesystem::path path = folder / name;  // an absolute name replaces the folder
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so an oversized set fails without loading it. After a 40
    // MiB file, a second of 30 MiB gives 70 MiB, which is over the 64 MiB limit.
    if (error || joined.size() + size > kMaxOpenedPgnBytes) return std::nullopt;
    std::optional<std::string> text = readWholeFile(path.string(), kMaxOpenedPgnBytes);
    if (!text) return std::nullopt;
    if (!joined.empty()) joined += "\n\n";
    joined += *text;
    // This is checked again after reading, as a file may have grown since its size was taken.
    if (joined.size() > kMaxOpenedPgnBytes) return std::nullopt;
  }
  return joined;
}

void openFromCommandLine(CoreRuntime& runtime, const CommandLine& options,
                         const std::filesystem::path& folder) {
  // A share fragment wins, and any PGN files are then ignored.
  if (options.sharedFragment) {
    runtime.whenReady([fragment = *options.sharedFragment](core::AppController& controller) {
      controller.loadSharedHash(fragment);
    });
  } else if (!options.pgnFiles.empty()) {
    runtime.whenReady([text = readPgnFiles(options.pgnFiles, folder)](core::AppController& controller) {
      core::importPgnFile(controller, text);
    });
  }
}

}  // namespace quorvel::host
