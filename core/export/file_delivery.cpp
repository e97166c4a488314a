/*
 * Sends an exported file either through a FileSaver or back to the page, and turns the resulting
 * SaveOutcome into the status line shown to the user.
 */
#include "core/export/file_delivery.h"

#include <utility>

#include "core/storage/write_failure_text.h"

namespace quorvel::core {

void deliverFile(FileSaver* saver, ExportedFile file, std::function<void(Delivery)> done) {
  if (saver == nullptr) {
    // Without a saver the file counts as saved under its own name, and it travels back in
    // `forPage` for the browser to download.
    SaveOutcome handed{SaveOutcome::Kind::Saved, file.name, {}};
    if (done) done(Delivery{std::move(handed), std::move(file)});
    return;
  }
  saver->save(std::move(file), [done = std::move(done)](SaveOutcome outcome) {
    if (done) done(Delivery{std::move(outcome), std::nullopt});
  });
}

std::string deliveryText(const SaveOutcome& outcome, std::string_view detail) {
  switch (outcome.kind) {
    case SaveOutcome::Kind::Saved:
      return "Scaricato " + outcome.name + std::string(detail) + ".";
    case SaveOutcome::Kind::Cancelled:
      return {};
    case SaveOutcome::Kind::Failed:
      break;
  }
  // Reached by Failed, which breaks out of the switch.
  return "Impossibile salvare " + outcome.name + ": " + fileFailureText(outcome.error) + ".";
}

}  // namespace quorvel::core
