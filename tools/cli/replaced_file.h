#pragma once
// A file written in full or not at all: the text goes to a new file beside the target, which replaces
// the target only on `commit`. An interrupted run therefore never leaves a half-written file, nor
// destroys the one it was reading from when both are the same.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cli {

class ReplacedFile {
 public:
  // None when the folder cannot take a new file; `error` then says why (Italian, naming the file).
  static std::optional<ReplacedFile> open(const std::string& target, std::string* error);
  ReplacedFile(ReplacedFile&& other) noexcept;
  ReplacedFile& operator=(ReplacedFile&&) = delete;
  ReplacedFile(const ReplacedFile&) = delete;
  // Removes the new file unless it was committed.
  ~ReplacedFile();

  // False once any write has failed.
  bool write(std::string_view text);
  // Flushes the new file to disk and puts it in the target's place; false (and the target untouched)
  // on any failure.
  bool commit();
  const std::string& target() const { return target_; }

 private:
  ReplacedFile(std::string target, std::string temporary, int fd)
      : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace quorvel::cli
