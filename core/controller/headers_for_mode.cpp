/*
 * Builds a new game's headers by starting from the defaults for the given date and then overriding
 * Event by mode. In play mode it also names White and Black from the engine's strength settings.
 * Variant and TimeControl are added only when they apply.
 */
#include "core/controller/headers_for_mode.h"

#include <string>

#include "core/settings/time_control.h"
#include "game/game_state.h"

namespace quorvel::core {
namespace {

std::string engineName(const Settings& settings) {
  // With limitStrength set, the caption shows the Elo: an elo of 1500 gives "Quorvel (ELO 1500)".
  // Otherwise it shows the skill level.
  if (settings.limitStrength) return "Quorvel (ELO " + std::to_string(settings.elo) + ")";
  return "Quorvel (livello " + std::to_string(settings.skill) + ")";
}

}  // namespace

game::Headers headersForMode(const Settings& settings, char humanColor, bool chess960,
                             std::string_view today) {
  game::Headers headers = game::defaultHeaders(today);
  if (settings.mode == Mode::Play) {
    headers.set("Event", "Partita contro Quorvel");
    const std::string engine = engineName(settings);
    const std::string user = "Giocatore";
    // The user is White only when humanColor is 'w'. Any other value, 'b' included, puts the
    // engine on White and the user on Black.
    headers.set("White", humanColor == 'w' ? user : engine);
    headers.set("Black", humanColor == 'w' ? engine : user);
  } else if (settings.mode == Mode::Two) {
    headers.set("Event", "Partita a due giocatori");
  } else {
    headers.set("Event", "Analisi");
  }
  if (chess960) headers.set("Variant", "Chess960");
  // The header appears only when plannedControl yields a control, that is, when the clock is on
  // and the mode is not analysis.
  if (auto control = plannedControl(settings)) headers.set("TimeControl", timeControlText(*control));
  return headers;
}

}  // namespace quorvel::core
