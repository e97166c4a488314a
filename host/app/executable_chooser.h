#pragma once
// The window's "Altro motore UCI…": a native file chooser for the engine's executable. While it is open
// the logic gate is held, as behind any modal question, so nothing else reaches the core meanwhile.

#include <gtk/gtk.h>

#include "core/engine/engine_setup.h"
#include "host/app/logic_gate.h"

namespace quorvel::host {

// The parent window and the gate must outlive every chooser opened through the result.
std::function<void(core::EngineSetup::PickedPath)> executableChooser(GtkWindow* parent, LogicGate& gate);

}  // namespace quorvel::host
