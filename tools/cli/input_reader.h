#pragma once
// Reads a file descriptor (standard input, a pipe, a file) on the GLib main loop a block at a time, so
// that the loop goes on while input is awaited: each block as it comes, a note when the input has
// nothing more for the moment, and its end. The descriptor is never made non-blocking (it may be shared
// with a shell): one read per wake-up, after the loop found it readable.

#include <functional>
#include <string_view>

namespace quorvel::cli {

class InputReader {
 public:
  struct Events {
    std::function<void(std::string_view bytes)> bytes;
    // Nothing more can be read at once (a pipe or a terminal whose writer is still to write more).
    std::function<void()> idle;
    // The end of the input; `failed` when a read failed (the input then ends there). Called once.
    std::function<void(bool failed)> ended;
  };

  // Starts watching `fd` (not owned, not closed). The events run on the main loop, never inside this
  // call, and must not destroy the reader.
  InputReader(int fd, Events events);
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Reading rests until `resume` (the work already read is enough for now).
  void pause();
  void resume();
  bool ended() const { return ended_; }

 private:
  // Reads once; false when the watch is to end (paused or ended meanwhile).
  bool readBlock();
  void watch();
  void unwatch();

  int fd_;
  Events events_;
  unsigned source_ = 0;
  bool paused_ = false;
  bool ended_ = false;
};

}  // namespace quorvel::cli
