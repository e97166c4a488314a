#pragma once
// Where a file the user exported goes: through the host's save dialog when there is one; otherwise back
// to the page, whose browser downloads it (serve mode), which then counts as saved under its own name.
// Success is reported only once the file is written, under the name it was written under.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/file_saver.h"

namespace quorvel::core {

struct Delivery {
  SaveOutcome outcome;
  // The file for the page to download (no saver).
  std::optional<ExportedFile> forPage;
};

// `done` hears the outcome once; `saver` may be null.
void deliverFile(FileSaver* saver, ExportedFile file, std::function<void(Delivery)> done);

// "Scaricato {name}{detail}." when saved, empty when cancelled, "Impossibile salvare {name}: {reason}."
// when the write failed.
std::string deliveryText(const SaveOutcome& outcome, std::string_view detail = {});

}  // namespace quorvel::core
