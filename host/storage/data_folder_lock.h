#pragma once
// One program at a time owns a data folder: an advisory lock on a file inside it, held for the program's
// whole life. The kernel drops the lock when the holder ends in any way, so a killed program never blocks
// the next start.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "host/storage/unique_fd.h"

namespace quorvel::host {

inline constexpr const char* kDataFolderBusyText = "Quorvel GUI è già aperto su questa cartella dati.";

class DataFolderLock {
 public:
  struct Busy {};
  struct Failed {
    std::string message;
  };
  using Taken = std::variant<DataFolderLock, Busy, Failed>;

  // Creates the folder when it is missing. Never waits for another holder. A folder that cannot be written
  // to is still taken, so that the program can start and read it.
  static Taken take(const std::filesystem::path& folder);

 private:
  explicit DataFolderLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace quorvel::host
