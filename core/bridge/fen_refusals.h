#pragma once
// The user's words for a position the rules refuse, chosen by the rules' codes.

#include <optional>
#include <string_view>

#include "chess/setup.h"

namespace quorvel::core {

// "FEN non valida: " followed by the reason, for each check of the FEN screen.
std::string_view fenRefusalText(chess::FenErrorCode code);
// A set-up position's refusal: the screen's reason, or none when the side not to move is in check.
std::string_view positionRefusalText(std::optional<chess::FenErrorCode> code);

}  // namespace quorvel::core
