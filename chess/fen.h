#pragma once
// FEN validation: the rules' own screen (English messages) and the user-facing check that
// normalises a typed or imported FEN (Italian messages).

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::chess {

// None when the FEN passes, else the first failing check's message.
std::optional<std::string> screenFen(std::string_view fen);

struct FenCheckOptions {
  bool chess960 = false;
};
struct FenCheckResult {
  bool ok = false;
  std::string fen;        // normalised, when ok
  bool chess960 = false;  // the position needs Chess960 castling
  std::string error;      // the user's message, when not ok
};
// Never throws.
FenCheckResult checkFen(std::string_view text, FenCheckOptions options = {});

}  // namespace quorvel::chess
