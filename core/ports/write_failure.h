#pragma once
// Why a write to disk failed, as both the storage and the file saver report it. The core chooses the
// user's words; `detail` is the system's own reason, kept for `Other`.

#include <string>
#include <utility>

namespace quorvel::core {

enum class WriteFailure {
  QuotaExceeded,  // the program's own limit for its data folder
  NoSpace,        // the disk (or the user's disk quota) is full
  NotWritable,    // no permission, or a read-only file system
  Other,
};

struct WriteError {
  WriteFailure code = WriteFailure::Other;
  std::string detail;
  bool operator==(const WriteError&) const = default;
};

// The outcome of one write: success, or the error.
class WriteResult {
 public:
  WriteResult() = default;
  // Implicit, so that a failing writer can return its error as it is.
  WriteResult(WriteError error) : error_(std::move(error)), failed_(true) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Meaningful only when the write failed.
  const WriteError& error() const { return error_; }

 private:
  WriteError error_;
  bool failed_ = false;
};

}  // namespace quorvel::core
