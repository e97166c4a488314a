#pragma once
#include <stdexcept>
#include <string>

namespace quorvel::chess {

// Raised by the chess tests' text position (text_position.h) for a refused FEN or an illegal move, with
// the rules' English message.
class ChessError : public std::runtime_error {
 public:
  explicit ChessError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quorvel::chess
