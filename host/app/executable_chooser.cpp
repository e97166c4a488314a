/*
 * Turns chooseFile into the engine setup's path picker: each call opens one file chooser over the
 * stored window and gate, passing the answer to `done`.
 */
#include "host/app/executable_chooser.h"

#include <utility>

#include "host/app/file_chooser.h"

namespace quorvel::host {

std::function<void(core::EngineSetup::PickedPath)> executableChooser(GtkWindow* parent, LogicGate& gate) {
  return [parent, gate = &gate](core::EngineSetup::PickedPath done) {
    chooseFile(parent, *gate, {"Scegli il motore UCI", "Scegli", "choosing the engine"}, nullptr,
               std::move(done));
  };
}

}  // namespace quorvel::host
