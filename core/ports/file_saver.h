#pragma once
// Port: saving a file the user exported (a PGN, a picture) where the user chooses. The real one asks with
// the desktop's save dialog and writes the file; the answer comes back on the logic thread, once.

#include <functional>
#include <string>

#include "core/ports/write_failure.h"

namespace quorvel::core {

struct ExportedFile {
  std::string name;  // the name suggested to the user
  std::string mediaType;
  std::string bytes;
};

struct SaveOutcome {
  enum class Kind { Saved, Cancelled, Failed };
  Kind kind = Kind::Cancelled;
  // The name the file was written under (Saved), or the name it was meant to have (Failed).
  std::string name;
  WriteError error;  // Failed only
};

class FileSaver {
 public:
  using Done = std::function<void(SaveOutcome)>;
  virtual ~FileSaver() = default;
  virtual void save(ExportedFile file, Done done) = 0;
};

}  // namespace quorvel::core
