/*
 * Keeps each value in its own file, named by the key, inside one folder, under a quota on the
 * total size of all values. A write checks the key, recreates the folder if needed and sums the
 * other stored values. It then writes a temporary file, syncs it, renames it over the key's file
 * and syncs the folder. Reads accept only regular files no larger than the quota. Temporary names
 * start with '.', which no valid key can, so the quota sum skips them and the constructor's sweep
 * removes them without touching any value.
 */
#include "host/storage/file_key_value_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "host/storage/unique_fd.h"

namespace quorvel::host {
namespace {

// Begins with '.', so isValidKey refuses every temporary name.
constexpr std::string_view kTemporaryPrefix = ".tmp-";
constexpr std::size_t kMaxKeyLength = 128;

bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// Zero means no errno was set, so Other comes without a message rather than with strerror's text
// for success; a full disk or quota becomes NoSpace, and permission or read-only errors become
// NotWritable.
core::WriteError errorFromErrno(int number) {
  switch (number) {
    case 0:
      return {core::WriteFailure::Other, {}};
    case ENOSPC:
    case EDQUOT:
      return {core::WriteFailure::NoSpace, std::strerror(number)};
    case EACCES:
    case EPERM:
    case EROFS:
      return {core::WriteFailure::NotWritable, std::strerror(number)};
    default:
      return {core::WriteFailure::Other, std::strerror(number)};
  }
}

// write may take only part of the bytes, or be interrupted by a signal, so it is repeated until
// every byte is written; any other error returns false with errno as the call left it.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The whole content of a regular file no larger than `limit` bytes.
std::optional<std::string> readAll(int fd, std::uint64_t limit) {
  // The size is checked before reading and again after each chunk, so a file that grows past
  // `limit` while it is read is refused too.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(info.st_size) > limit) return std::nullopt;
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) return std::nullopt;
  }
}

// mkdir -p where each folder created is private to the user.
bool makeFolders(const std::filesystem::path& folder) {
  // For a/b/c it creates a, then a/b, then a/b/c, each with mode 0700, and accepts any that
  // already exist; the final check refuses a path that exists but is not a folder.
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code error;
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

FileKeyValueStore::FileKeyValueStore(std::filesystem::path folder, std::uint64_t quotaBytes)
    : folder_(std::move(folder)), quotaBytes_(quotaBytes) {
  // The sweep runs only once the folder is known to exist.
  if (ensureFolder()) removeLeftoverTemporaries();
}

bool FileKeyValueStore::isValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength || key.front() == '.') return false;
  for (char c : key) {
    if (!isKeyCharacter(c)) return false;
  }
  return true;
}

std::optional<std::string> FileKeyValueStore::read(std::string_view key) {
  if (!isValidKey(key)) return std::nullopt;
  try {
    const std::filesystem::path target = folder_ / key;
    // Non-blocking, so that a named pipe put in place of a value cannot hold the program up; such a
    // file is then refused as not regular. A value larger than the quota was not written by us.
    UniqueFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.valid()) return std::nullopt;
    return readAll(fd.get(), quotaBytes_);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

core::WriteResult FileKeyValueStore::write(std::string_view key, std::string_view value) {
  if (!isValidKey(key)) return core::WriteError{core::WriteFailure::Other, "invalid key"};
  try {
    // The folder may have been removed since construction, so it is recreated before each write,
    // and the errno of a failed mkdir becomes the reported failure.
    if (!ensureFolder()) return errorFromErrno(errno);
    const std::optional<std::uint64_t> others = sizeOfOtherValues(key);
    if (!others) return errorFromErrno(errno);
    // The test never adds the two sizes, so it cannot overflow, and its first part keeps the
    // subtraction from wrapping. With a 100-byte quota, 70 bytes under other keys and a 40-byte
    // value, 70 > 60, so the write is refused. The key's old value is left out of the sum because
    // it is being replaced.
    if (value.size() > quotaBytes_ || *others > quotaBytes_ - value.size()) {
      return core::WriteError{core::WriteFailure::QuotaExceeded, {}};
    }
    return replaceFile(folder_ / key, value);
  } catch (const std::exception& error) {
    return core::WriteError{core::WriteFailure::Other, error.what()};
  }
}

// A trailing slash on HOME is trimmed, and the added '/' keeps HOME=/home/u from matching
// /home/u2. HOME=/ stays as it is, so the prefix becomes '//', no folder matches it, and the full
// path is shown.
std::string FileKeyValueStore::location() const {
  const char* home = std::getenv("HOME");
  const std::string folder = folder_.native();
  if (home != nullptr && *home == '/') {
    std::string prefix = home;
    if (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (folder.starts_with(prefix + "/")) return "~" + folder.substr(prefix.size());
  }
  return folder;
}

bool FileKeyValueStore::remove(std::string_view key) {
  if (!isValidKey(key)) return false;
  try {
    const std::filesystem::path target = folder_ / key;
    // A key that was already absent counts as removed.
    if (::unlink(target.c_str()) != 0) return errno == ENOENT;
    syncFolder();  // as after a write: the key is gone either way
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool FileKeyValueStore::ensureFolder() const {
  try {
    return makeFolders(folder_);
  } catch (const std::exception&) {
    return false;
  }
}

// Names are collected first and unlinked after the listing, so the folder does not change while it
// is iterated; a listing error keeps the names found so far, and unlink failures are ignored.
void FileKeyValueStore::removeLeftoverTemporaries() const {
  std::error_code error;
  std::vector<std::filesystem::path> leftovers;
  for (auto entry = std::filesystem::directory_iterator(folder_, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->path().filename().native().starts_with(kTemporaryPrefix)) leftovers.push_back(entry->path());
  }
  for (const auto& leftover : leftovers) ::unlink(leftover.c_str());
}

std::optional<std::uint64_t> FileKeyValueStore::sizeOfOtherValues(std::string_view key) const {
  std::error_code error;
  std::uint64_t total = 0;
  auto entry = std::filesystem::directory_iterator(folder_, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().native();
    // The key being written, temporaries and other invalid names are not counted; lstat does not
    // follow links, and only regular files add to the total.
    if (name == key || !isValidKey(name)) continue;
    struct stat info {};
    if (::lstat(entry->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      total += static_cast<std::uint64_t>(info.st_size);
    }
  }
  // A listing error, at the start or midway, gives none rather than a partial total.
  if (error) return std::nullopt;
  return total;
}

core::WriteResult FileKeyValueStore::replaceFile(const std::filesystem::path& target,
                                                 std::string_view value) const {
  // mkostemp fills in the six X's and creates the file exclusively, in the target's own folder, so
  // that rename replaces the target within one file system.
  std::string temporaryName = (folder_ / kTemporaryPrefix).native() + "XXXXXX";
  UniqueFd fd(::mkostemp(temporaryName.data(), O_CLOEXEC));
  if (!fd.valid()) return errorFromErrno(errno);
  // The value reaches the disk before the rename makes it visible under the key; otherwise a power
  // loss could leave the new name pointing at an empty or partial file.
  const bool written = writeAll(fd.get(), value) && ::fsync(fd.get()) == 0 && fd.close();
  if (!written || ::rename(temporaryName.c_str(), target.c_str()) != 0) {
    // errno is kept before unlink can change it; on failure the key's old file is untouched and
    // the temporary is removed.
    const int number = errno;
    ::unlink(temporaryName.c_str());
    return errorFromErrno(number);
  }
  // The value is in place and readable even if the folder cannot be synced, so the write counts as
  // done; reporting failure would claim the old value was kept.
  syncFolder();
  return {};
}

bool FileKeyValueStore::syncFolder() const {
  UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.valid() && ::fsync(folder.get()) == 0;
}

std::optional<FileKeyValueStore> openDefaultFileStore() {
  auto folder = defaultStorageFolder();
  if (!folder) return std::nullopt;
  return FileKeyValueStore(std::move(*folder), storageQuotaFromEnvironment());
}

}  // namespace quorvel::host
