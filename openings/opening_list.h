#pragma once
// The shipped opening list: tab-separated `eco`, `name`, `pgn` with a header line, CR LF or LF endings.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::openings {

inline constexpr std::string_view kNotAnOpeningList = "il file ricevuto non è il libro di aperture";

// None when the text looks like the list: its first non-blank line splits at tabs into exactly three
// non-blank fields and does not start with `<` (an error page delivered in its place). Otherwise
// `kNotAnOpeningList`.
std::optional<std::string> checkOpeningList(std::string_view text);

}  // namespace quorvel::openings
