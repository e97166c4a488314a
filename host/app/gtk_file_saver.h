#pragma once
// The file saver of the window: the desktop's save dialog, the exported file's name suggested, then the
// file written (replaced whole, never half). The outcome reaches the core through the logic gate, so it
// waits behind an open question like every other event.

#include <gtk/gtk.h>

#include "core/ports/file_saver.h"
#include "host/app/logic_gate.h"

namespace quorvel::host {

class GtkFileSaver final : public core::FileSaver {
 public:
  // `parent` is the dialogs' window; `gate` must outlive every save started.
  GtkFileSaver(GtkWindow* parent, LogicGate& gate) : parent_(parent), gate_(&gate) {}
  void save(core::ExportedFile file, Done done) override;

 private:
  GtkWindow* parent_;
  LogicGate* gate_;
};

// The core's code for a GIO write error.
core::WriteError writeErrorOf(const GError* error);

}  // namespace quorvel::host
