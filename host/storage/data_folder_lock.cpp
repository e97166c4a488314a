#include "host/storage/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quorvel::host {

DataFolderLock::Taken DataFolderLock::take(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Failed{"cannot create " + folder.string() + ": " + error.message()};
  const std::filesystem::path file = folder / ".lock";
  UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid() && (errno == EROFS || errno == EACCES)) {
    // A folder this program cannot write to (mounted read-only, say) is still read: the stored games and
    // settings come back and every save reports its failure. The lock is taken when its file is there;
    // without it there is nothing to guard, since no program can write here either.
    fd = UniqueFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) return DataFolderLock(UniqueFd());
  }
  if (!fd.valid()) return Failed{"cannot open " + file.string() + ": " + std::strerror(errno)};
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return DataFolderLock(std::move(fd));
    if (errno == EWOULDBLOCK) return Busy{};
    if (errno != EINTR) return Failed{"cannot lock " + file.string() + ": " + std::strerror(errno)};
  }
}

}  // namespace quorvel::host
