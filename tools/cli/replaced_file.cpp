/*
 * Writes a file through a temporary one created beside it, then renames it over the target only on
 * commit, so the target is either replaced whole or left as it was. open creates the temporary
 * from the target name plus a unique suffix. write keeps a sticky failure flag. commit syncs,
 * closes and renames. The destructor closes the descriptor and deletes any temporary that was not
 * committed.
 */
#include "tools/cli/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace quorvel::cli {

std::optional<ReplacedFile> ReplacedFile::open(const std::string& target, std::string* error) {
  std::string pattern = target + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "Impossibile scrivere il file: " + target;
    return std::nullopt;
  }
  // mkostemp creates the file for its owner only; a written file gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return ReplacedFile(target, std::string(name.data()), fd);
}

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      failed_(other.failed_) {}

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacedFile::write(std::string_view text) {
  // After a failure, later writes do nothing and return false. A write that returns 0 counts as a
  // failure.
  while (!failed_ && !text.empty()) {
    const ssize_t wrote = ::write(fd_, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failed_ = true;
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return !failed_;
}

bool ReplacedFile::commit() {
  // This returns false after a move-from or an earlier commit, when the descriptor or temporary
  // name is gone.
  if (fd_ < 0 || temporary_.empty()) return false;
  const bool synced = !failed_ && ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  // On any failure the temporary keeps its name, and the destructor unlinks it.
  if (!synced || !closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

}  // namespace quorvel::cli
