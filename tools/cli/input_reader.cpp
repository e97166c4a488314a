#include "tools/cli/input_reader.h"

#include <glib-unix.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace quorvel::cli {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

bool readableNow(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return poll(&probe, 1, 0) > 0;
}

}  // namespace

InputReader::InputReader(int fd, Events events) : fd_(fd), events_(std::move(events)) {
  watch();
}

InputReader::~InputReader() {
  unwatch();
}

void InputReader::pause() {
  paused_ = true;
  unwatch();
}

void InputReader::resume() {
  paused_ = false;
  if (!ended_) watch();
}

void InputReader::watch() {
  if (source_ != 0) return;
  source_ = g_unix_fd_add(
      fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      +[](int, GIOCondition, void* data) -> gboolean {
        return static_cast<InputReader*>(data)->readBlock() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      this);
}

void InputReader::unwatch() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

bool InputReader::readBlock() {
  const unsigned source = source_;
  std::array<char, kBlockBytes> buffer;
  ssize_t got = 0;
  do {
    got = read(fd_, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (got <= 0) {
    ended_ = true;
    source_ = 0;
    if (events_.ended) events_.ended(got < 0);
    return false;
  }
  if (events_.bytes) events_.bytes(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  // Also when the bytes paused the reading: a resumed watch wakes only for new bytes.
  if (events_.idle && !readableNow(fd_)) events_.idle();
  // The events may have paused the reading, which removed this watch (and maybe added another).
  return source_ == source;
}

}  // namespace quorvel::cli
