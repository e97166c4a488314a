#pragma once
// A native, modal chooser for one local file. While it is open the logic gate is held, as behind any
// modal question, so nothing else reaches the core meanwhile.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "host/app/logic_gate.h"

namespace quorvel::host {

struct FileChooserTexts {
  const char* title;
  const char* accept;
  // Named in the message on standard error when the answer's handler fails.
  const char* purpose;
};

// `done` hears the chosen path, or none when the user cancelled. `filter` (owned by the chooser from
// then on) may be null. The parent window and the gate must outlive the chooser.
void chooseFile(GtkWindow* parent, LogicGate& gate, FileChooserTexts texts, GtkFileFilter* filter,
                std::function<void(std::optional<std::string>)> done);

}  // namespace quorvel::host
