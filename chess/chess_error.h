#pragma once
#include <stdexcept>
#include <string>

namespace quorvel::chess {

// Raised by the rules position for an invalid FEN or an illegal move. The message is English and
// never shown to the user as it stands.
class ChessError : public std::runtime_error {
 public:
  explicit ChessError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quorvel::chess
