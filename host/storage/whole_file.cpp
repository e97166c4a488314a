/*
 * Reads a file through one descriptor in 64 KiB chunks until end of file, retrying reads that a
 * signal interrupts.
 */
#include "host/storage/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/storage/unique_fd.h"

namespace quorvel::host {

std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    // The check comes before the append, so a file of exactly `limit` bytes is accepted and one
    // byte more is refused.
    if (text.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace quorvel::host
