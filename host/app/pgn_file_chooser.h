#pragma once
// The window's "Apri database PGN…": a native file chooser for a PGN file. While it is open the logic
// gate is held, as behind any modal question, so nothing else reaches the core meanwhile.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "host/app/logic_gate.h"

namespace quorvel::host {

using PickedFile = std::function<void(std::optional<std::string>)>;

// The parent window and the gate must outlive every chooser opened through the result.
std::function<void(PickedFile)> pgnFileChooser(GtkWindow* parent, LogicGate& gate);

}  // namespace quorvel::host
