#pragma once
// The user's words for a failed write: of the program's own data (naming its folder) and of a file the
// user saved.

#include <string>
#include <string_view>

#include "core/ports/write_failure.h"

namespace quorvel::core {

// Completes "Impostazioni non salvate: " and the like, e.g. "disco pieno (cartella ~/.local/share/x)".
std::string storageFailureText(const WriteError& error, std::string_view folder);
// Completes "Impossibile salvare partita.pgn: ", e.g. "permesso di scrittura negato".
std::string fileFailureText(const WriteError& error);

}  // namespace quorvel::core
