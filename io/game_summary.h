#pragma once
// The downloaded games as the import list shows them, and the splitting of a service's PGN answer into
// one text per game (the texts go unchanged to the PGN import).

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::io {

struct GameSummary {
  std::string pgn;     // the game's text, unchanged
  std::string white;   // White tag, else "?"
  std::string black;   // Black tag, else "?"
  std::string result;  // Result tag, else "*"
  std::string date;    // Date tag, else UTCDate tag, else empty
  std::string event;   // Event tag, else empty
};

// Line ends become LF; a tag line after a non-blank line that is not a tag line (blank lines between them
// do not matter) starts a new game; each
// piece is trimmed and kept only when it holds a tag line or a move number.
std::vector<std::string> splitPgnGames(std::string_view text);

// Tag values as they stand between the quotes, escapes included.
GameSummary summarizeGame(std::string pgn);

}  // namespace quorvel::io
