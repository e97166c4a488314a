#pragma once
// The headers a new game starts with: the defaults, then the event and player names of the mode, the
// variant and the planned time control.

#include <string_view>

#include "core/settings/settings.h"
#include "game/headers.h"

namespace quorvel::core {

// `humanColor` ('w' or 'b') places the user and the engine in mode `play`. `today` is YYYY.MM.DD.
game::Headers headersForMode(const Settings& settings, char humanColor, bool chess960,
                             std::string_view today);

}  // namespace quorvel::core
