#pragma once
// A PGN file the program is asked to open from outside the page (named on the command line, handed over
// by a second start, opened from the file manager): imported like the moves panel's "Da file…", with its
// messages shown as toasts, since no panel of the page asked for it.

#include <optional>
#include <string>

#include "core/seams/page_service_host.h"

namespace quorvel::core {

inline constexpr std::string_view kFileUnreadableText = "Impossibile leggere il file.";
inline constexpr std::string_view kNothingToImportText = "Incolla prima un PGN.";
inline constexpr std::string_view kPgnImportedText = "PGN importato.";

// `text` is the file's text, none when it could not be read.
void importPgnFile(PageServiceHost& host, std::optional<std::string> text);

}  // namespace quorvel::core
