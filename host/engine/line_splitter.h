#pragma once
// Cuts a byte stream into lines. The line end is "\n" with an optional "\r" before it; bytes are passed
// through untouched (no encoding is assumed). A line longer than the cap is dropped up to its line end,
// so a stream without line ends never makes the buffer grow past the cap.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel::host {

class LineSplitter {
 public:
  explicit LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

  // Calls `onLine` for each line completed by `bytes`, in order. `onLine` returns false to stop: the
  // rest of `bytes` is then dropped.
  void feed(std::string_view bytes, const std::function<bool(std::string line)>& onLine);

  // Bytes held for the line not yet ended.
  std::size_t pending() const { return partial_.size(); }

 private:
  std::size_t maxLineBytes_;
  std::string partial_;
  bool dropping_ = false;
};

}  // namespace quorvel::host
